// Hostile inputs through the exported interface: field files whose page
// images or stored rectangles do not fit the page, and the call sequences
// that once read past a page image or took minutes. Each file gives its
// clear error, or loads, and every call after it stays within the page.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_attr.h"
#include "getrecg_param.h"
#include "globalmem.h"
#include "idrava_file.h"   // for LookImageInfo
#include "idrava_image.h"
#include "ostrane/ostrane.h"
#include "page_input.h"  // for fuzz::makeBilevelPage, fuzz::setPage
#include "textchar.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLoaded = 1;
constexpr int kDamagedFile = -123;
constexpr int kOutOfMemory = -111;

fs::path hostile(const std::string& name) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    return fs::path(source ? source : VARNEL_SOURCE_TREE) / "fuzz" / "hostile" / name;
}

// Lines of character-sized boxes, as a page of text looks to the layout,
// in a ruled frame.
void drawTextLines(CPICT_INFO& image) {
    constexpr int kCharWidth = 14, kCharHeight = 18, kCharGap = 6, kLinePitch = 36, kMargin = 20, kFrame = 8;
    const auto black = [&](int x, int y) {
        image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    };
    if (image.width > 2 * kFrame && image.height > 2 * kFrame) {
        for (int x = kFrame; x < image.width - kFrame; ++x)
            for (int t = 0; t < 2; ++t) {
                black(x, kFrame + t);
                black(x, image.height - kFrame - 1 - t);
            }
        for (int y = kFrame; y < image.height - kFrame; ++y)
            for (int t = 0; t < 2; ++t) {
                black(kFrame + t, y);
                black(image.width - kFrame - 1 - t, y);
            }
    }
    for (int top = kMargin; top + kCharHeight < image.height - kMargin; top += kLinePitch)
        for (int left = kMargin; left + kCharWidth < image.width - kMargin; left += kCharWidth + kCharGap)
            for (int y = top; y < top + kCharHeight; ++y)
                for (int x = left; x < left + kCharWidth; ++x)
                    if (y == top || x == left || y == top + kCharHeight - 1 || (x - left) % 5 == 0) black(x, y);
}

// A 1-bit page of the given size: white, text lines, or the generator's noise.
int setPage(int width, int height, int type, std::mt19937* noise = nullptr, bool text = false) {
    CPICT_INFO image{};
    if (!fuzz::makeBilevelPage(width, height, image)) return kOutOfMemory;
    const std::size_t bytes = static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(height);
    if (noise != nullptr)
        for (std::size_t i = 0; i < bytes; ++i) image.bits[i] = static_cast<std::uint8_t>((*noise)());
    if (text) drawTextLines(image);
    const int result = fuzz::setPage(image, type);
    ClearCPictInfo(&image);
    return result;
}

class HostileInput : public testing::Test {
protected:
    void SetUp() override { ShowMessage(0); }
    void TearDown() override { free_Sfld_all(&areas_, 0); }

    // The calls that read the page images and size work from the stored
    // rectangles, as the program makes them after opening a page.
    void useTheLoadedPage() {
        FldAttr attributes{};
        attributes.direction = 4;
        ReorderLayout(1, &areas_);
        const RECT drawn{0, 0, 400, 300};
        ImmediateLayout(nullptr, &attributes, &areas_, &drawn, 1, 1, 0, 0);
        UndoLayout(&areas_);
        RedoLayout(&areas_);
        char text[256];
        int length = sizeof text;
        FirstSentence(text, &length, 1, &attributes);
        HGLOBAL columns = nullptr, borders = nullptr;
        int columnCount = 0, rowCount = 0;
        if (GetCellRowColInfo(&columns, &columnCount, &rowCount, &borders, 0, 0) == 0) {
            GlobalFree(columns);
            GlobalFree(borders);
        }
        std::vector<TextChar> records(2000);
        std::vector<TextRect> rects(2000);
        GetRecgParam request{};
        request.records = records.data();
        request.recordCapacity = static_cast<std::int16_t>(records.size());
        request.rects = rects.data();
        request.rectCapacity = static_cast<std::int16_t>(rects.size());
        GetRecg(nullptr, 0, nullptr, 0, 1, &request, 0, 0, 0);
        free_Sfld_all(&areas_, 0);
        GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0);
    }

    Fld* areas_ = nullptr;
};

// Every field file of the hostile set. Files whose images do not fit the
// page, and files with rectangles beyond any page, are refused whole:
// nothing of them is installed, so the calls after them work on the page set
// before.
TEST_F(HostileInput, FieldFilesGiveTheirErrorAndTheCallsAfterStayInThePage) {
    struct Row {
        const char* file;
        int load;
        const char* why;
    };
    const Row rows[] = {
        {"field_images_mask_1x1/page.fld", kDamagedFile, "the mask beside it is 1 x 1"},
        {"field_images_closed_5x5/page.fld", kDamagedFile, "the closed image beside it is 5 x 5"},
        {"field_recg_overflow/page.fld", kDamagedFile, "its history holds coordinates near the integer range"},
        {"field_block_right_1e9.fld", kDamagedFile, "a block reaches 10^9 pixels to the right"},
        {"field_block_full_int_range.fld", kDamagedFile, "a block spans the whole integer range"},
        {"field_huge_extents_reorder.fld", kDamagedFile, "blocks far beyond any page"},
        {"field_huge_extents_immediate.fld", kDamagedFile, "blocks far beyond any page"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + ": " + row.why);
        ASSERT_EQ(setPage(400, 300, 1, nullptr, true), 0);
        const fs::path path = hostile(row.file);
        ASSERT_TRUE(fs::exists(path));
        const int before = numberOfFlds(areas_);
        int flags = -1;
        EXPECT_EQ(LoadFldFromFile(path.c_str(), &areas_, 1, nullptr, 0, nullptr, &flags), row.load);
        if (row.load != kLoaded) EXPECT_EQ(numberOfFlds(areas_), before);
        useTheLoadedPage();
    }
}

// A field file saved with its images loads back whole; the same file beside
// page images of another page is refused and changes nothing.
TEST_F(HostileInput, FieldFileImagesMustFitThePage) {
    const fs::path folder = fs::temp_directory_path() / ("hostile_field_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "page.fld").string();
    ASSERT_EQ(setPage(200, 120, 1, nullptr, true), 0);
    FldAttr attributes{};
    attributes.direction = 4;
    GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0);
    ASSERT_EQ(SaveFldToFile(file.c_str(), areas_, "page", 1), 1);
    ASSERT_EQ(LoadFldFromFile(file.c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr), kLoaded);

    // A mask of another size beside the same file.
    const fs::path mask = folder / "page.fld.rcg";
    fs::copy_file(hostile("field_images_mask_1x1/page.fld.rcg"), mask, fs::copy_options::overwrite_existing);
    fs::permissions(mask, fs::perms::owner_read | fs::perms::owner_write);
    const int before = numberOfFlds(areas_);
    EXPECT_EQ(LoadFldFromFile(file.c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr), kDamagedFile);
    EXPECT_EQ(numberOfFlds(areas_), before);
    useTheLoadedPage();
    fs::remove_all(folder);
}

// A rectangle drawn far past the page is laid out as its part on the page,
// without overflowing the sides' arithmetic.
TEST_F(HostileInput, DrawnRectangleFarOffThePageIsCutToIt) {
    ASSERT_EQ(setPage(400, 300, 1, nullptr, true), 0);
    FldAttr attributes{};
    attributes.direction = 4;
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    const RECT drawn{-2000000000, -2000000000, 2000000000, 2000000000};
    EXPECT_EQ(ImmediateLayout(nullptr, &attributes, &areas_, &drawn, 1, 1, 0, 0), 0);
    EXPECT_GT(numberOfFlds(areas_), 0);
}

// Keeping the recognition marks of a smaller page would leave a mask the
// layout reads past: the marks are dropped when the page size changes.
TEST_F(HostileInput, KeepingMarksAfterASmallerPageMakesANewMask) {
    ASSERT_EQ(setPage(8, 1, 1), 0);
    ASSERT_EQ(setPage(400, 200, 3, nullptr, true), 0);
    FldAttr attributes{};
    attributes.direction = 4;
    EXPECT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    EXPECT_GT(numberOfFlds(areas_), 0);
    // The same size again keeps them.
    ASSERT_EQ(setPage(400, 200, 3, nullptr, true), 0);
    EXPECT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);

    // The mask saved beside a field file is the page's size, and loads back.
    const fs::path folder = fs::temp_directory_path() / ("hostile_marks_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "page.fld").string();
    ASSERT_EQ(SaveFldToFile(file.c_str(), areas_, "page", 1), 1);
    std::string mask = file + ".rcg";
    CPICT_INFO look{};
    look.fileName = mask.data();
    ASSERT_EQ(LookImageInfo(&look), 1);
    EXPECT_EQ(look.width, 400);
    EXPECT_EQ(look.height, 200);
    EXPECT_EQ(LoadFldFromFile(file.c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr), kLoaded);
    fs::remove_all(folder);
}

// The widest noisy page: its runs per row no longer make the set quadratic
// (this did not finish in ten minutes at 32767 rows).
TEST_F(HostileInput, WideNoisyPageSetsInLinearTime) {
    std::mt19937 noise(30);
    EXPECT_EQ(setPage(65535, 48, 1, &noise), 0);
}

}  // namespace
