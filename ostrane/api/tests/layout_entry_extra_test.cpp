// Noise removal on the library's page and in the caller's bitmap, the first
// sentence without a readable page, the ruled-line counts and the device
// context, read back independently of the library.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "api/library_init.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"
#include "api/page_image_state.h"
#include "fld_attr.h"
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "testing/page_image_fixture.h"
#include "recognition/horz_seg_params.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kGlyph = 24;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

struct Point {
    int x, y;
};

// One-pixel specks in the top margin, left and right of x = 200.
const Point kLeftSpeck{20, 12};
const Point kRightSpeck{300, 20};
// The top-left corner of the first glyph.
const Point kGlyphCorner{2 * kGlyph, 2 * kGlyph};

bool inkAt(int x, int y) {
    // The two specks are tested before the glyph pattern, so both bitmap builders draw the same
    // picture: text plus one black pixel on each side of the half-page boundary.
    for (const Point& s : {kLeftSpeck, kRightSpeck})
        if (x == s.x && y == s.y) return true;
    return page_fixture::textPagePixel(x, y, kGlyph);
}

// A 1-bit DIB of the page with black at palette index blackIndex.
HGLOBAL onePage(int blackIndex) {
    // The palette order and the pixel index are switched together, so the picture looks the same
    // for either blackIndex and only its encoding differs. With blackIndex 0 an ink pixel is
    // stored as 0 and entry 0 is black.
    const std::vector<std::uint32_t> palette =
        blackIndex == 1 ? std::vector<std::uint32_t>{kWhite, kBlack} : std::vector<std::uint32_t>{kBlack, kWhite};
    return page_fixture::makeDib(1, kWidth, kHeight, palette, [blackIndex](int x, int y) {
        return static_cast<std::uint32_t>(inkAt(x, y) ? blackIndex : 1 - blackIndex);
    });
}

HGLOBAL grayPage() {
    return page_fixture::makeDib(8, kWidth, kHeight, page_fixture::grayRamp(256),
                                 [](int x, int y) { return inkAt(x, y) ? 0u : 255u; });
}

// Setting the page measures its resolution, which may already erase specks:
// they are painted into the library's images where a test needs them.
void paintSpeck(CPICT_INFO& image, Point p) {
    // One bit per pixel, leftmost pixel in the top bit, and a set bit is black. The left speck
    // (20, 12) goes to byte 20 / 8 = 2 of row 12 with mask 0x80 >> 4 = 0x08. The OR keeps the
    // seven neighbouring pixels.
    std::uint8_t& byte = image.bits[static_cast<std::size_t>(p.y) * image.bytesPerRow + p.x / 8];
    byte |= static_cast<std::uint8_t>(0x80 >> p.x % 8);
}

// Reads the same bit that paintSpeck sets: for x = 20 the shift is 7 - 4 = 3. The library's image
// is top-down, so y needs no flip here.
bool pageBlack(const CPICT_INFO& image, Point p) {
    return (image.bits[static_cast<std::size_t>(p.y) * image.bytesPerRow + p.x / 8] >> (7 - p.x % 8)) & 1;
}

// Black in the caller's 1-bit bottom-up DIB, read through its own palette.
bool dibBlack(HGLOBAL dib, Point p) {
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(dib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const std::uint8_t* palette = bytes + sizeof header;
    // DIB rows are padded to four bytes: 400 pixels give (400 + 31) / 32 * 4 = 52 bytes, not 50.
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 31) / 32 * 4;
    // The pixels follow a palette of two four-byte entries, hence the 8. Rows are stored
    // bottom-up, so y = 12 of a 300-row page is stored row 287.
    const std::uint8_t* row = palette + 8 + stride * static_cast<std::size_t>(header.biHeight - 1 - p.y);
    const int index = (row[p.x / 8] >> (7 - p.x % 8)) & 1;
    // Testing one byte of the entry is enough, because the palettes used here hold pure black and
    // pure white only.
    const bool black = palette[4 * index] == 0;
    GlobalUnlock(dib);
    return black;
}

// Copies header, palette and pixels alike, so comparing two copies also catches a changed header.
std::vector<std::uint8_t> blockBytes(HGLOBAL block) {
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> copy(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    return copy;
}

// RECT edges are inclusive in these tests: x runs from 0 to 199, which leaves the right speck at x
// = 300 outside.
RECT leftHalf() { return {0, 0, kWidth / 2 - 1, kHeight - 1}; }

class LayoutEntryExtraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    // Also called by hand between the cases of one test, so it must leave a state in which it can
    // run again.
    void TearDown() override {
        ostrane::LibraryState& state = ostrane::libraryState();
        for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                                state.recognisedMask})
            ostrane::releaseImageSet(set);
        ostrane::freeLayoutResult(state.layoutResult);
        ostrane::freeRuledLineList(&state.ruledLineSet.horizontal);
        ostrane::freeRuledLineList(&state.ruledLineSet.vertical);
        for (HGLOBAL block : blocks_) GlobalFree(block);
        // Without this the next TearDown would free the same handles a second time.
        blocks_.clear();
    }
    // The fixture takes over the block and frees it in TearDown, so a test must not free a bitmap
    // it passed here. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    HGLOBAL setPage(HGLOBAL bitmap) {
        blocks_.push_back(bitmap);
        EXPECT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0), 0);
        return bitmap;
    }
    ostrane::LibraryState& state() { return ostrane::libraryState(); }

private:
    std::vector<HGLOBAL> blocks_;
};

// One call of RemoveNoise and what should be left. In the table a size of -1 selects speckle
// removal and a positive size selects erasing of small components.
struct NoiseCase {
    const char* name;
    int blackIndex;  // palette index of black in the caller's 1-bit bitmap
    std::int16_t size;
    int extra;
    bool leftHalfOnly;
    bool rightSpeckStays;
};

TEST_F(LayoutEntryExtraTest, NoiseLeavesThePageTheClosedPageAndTheCallersBitmap) {
    const std::vector<NoiseCase> cases = {
        {"speckle, whole page", 1, -1, 0, false, false},
        {"speckle, black first in the palette", 0, -1, 0, false, false},
        {"speckle in the left half", 1, -1, 0, true, true},
        {"small components, whole page", 1, 50, 50, false, false},
        {"small components in the left half", 0, 50, 50, true, true},
    };
    for (const NoiseCase& row : cases) {
        SCOPED_TRACE(row.name);
        HGLOBAL bitmap = setPage(onePage(row.blackIndex));
        // Shows that the speck is in the caller's bitmap before the call, so that its absence
        // afterwards means something.
        ASSERT_TRUE(dibBlack(bitmap, kLeftSpeck));
        ASSERT_NE(state().closedImage[0].bits, nullptr);
        paintSpeck(state().closedImage[0], kLeftSpeck);
        const RECT rect = leftHalf();
        // A null rectangle stands for the whole page.
        EXPECT_EQ(RemoveNoise(bitmap, row.size, row.extra, row.leftHalfOnly ? &rect : nullptr), 1);

        EXPECT_FALSE(pageBlack(state().binaryImage[0], kLeftSpeck));
        EXPECT_FALSE(pageBlack(state().closedImage[0], kLeftSpeck));
        EXPECT_FALSE(dibBlack(bitmap, kLeftSpeck));
        // The right speck survives exactly when the call was limited to x <= 199.
        EXPECT_EQ(pageBlack(state().binaryImage[0], kRightSpeck), row.rightSpeckStays);
        EXPECT_EQ(dibBlack(bitmap, kRightSpeck), row.rightSpeckStays);
        // Guards against a removal that clears too much: the corner pixel of the first glyph at
        // (48, 48) must stay black.
        EXPECT_TRUE(pageBlack(state().binaryImage[0], kGlyphCorner));
        EXPECT_TRUE(dibBlack(bitmap, kGlyphCorner));
        // Releases this case's page and bitmap before the next one is set. The fixture's own
        // TearDown then finds an empty block list.
        TearDown();
    }
}

TEST_F(LayoutEntryExtraTest, NoiseSizeIsRememberedForComponentErasingOnly) {
    setPage(onePage(1));
    // A known start value, so that the unchanged 0 after the speckle call is proof that nothing
    // was stored.
    ostrane::pageImageState().noiseSize = 0;
    EXPECT_EQ(RemoveNoise(nullptr, -1, 7, nullptr), 1);
    EXPECT_EQ(ostrane::pageImageState().noiseSize, 0);
    // The remembered value is the sum of both arguments, 3 + 2 = 5. A null bitmap is accepted:
    // only the library's page is worked on.
    EXPECT_EQ(RemoveNoise(nullptr, 3, 2, nullptr), 1);
    EXPECT_EQ(ostrane::pageImageState().noiseSize, 5);
}

TEST_F(LayoutEntryExtraTest, NoiseOfAGrayPageIsRemovedFromThePageOnly) {
    HGLOBAL bitmap = setPage(grayPage());
    const std::vector<std::uint8_t> before = blockBytes(bitmap);
    paintSpeck(state().binaryImage[0], kLeftSpeck);
    EXPECT_EQ(RemoveNoise(bitmap, -1, 0, nullptr), 1);
    EXPECT_FALSE(pageBlack(state().binaryImage[0], kLeftSpeck));
    EXPECT_TRUE(pageBlack(state().binaryImage[0], kGlyphCorner));
    EXPECT_EQ(blockBytes(bitmap), before);
}

TEST_F(LayoutEntryExtraTest, WithoutAPageNothingIsCleanedOrRead) {
    // Not handed to setPage, so the library has no page and the test itself must free the block.
    HGLOBAL bitmap = onePage(1);
    EXPECT_EQ(RemoveNoise(bitmap, -1, 0, nullptr), -1);
    EXPECT_TRUE(dibBlack(bitmap, kLeftSpeck));
    GlobalFree(bitmap);

    // Starts as "x" so that an empty string afterwards shows that the call wrote the terminator.
    // The length goes in as the buffer size and comes back as the number of characters.
    char text[8] = "x";
    int length = sizeof text;
    EXPECT_EQ(FirstSentence(text, &length, 5, nullptr), 1);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(LayoutEntryExtraTest, BlankPageHasNoFirstSentenceAndNoRuledLines) {
    setPage(page_fixture::makeDib(1, kWidth, kHeight, {kWhite, kBlack}, [](int, int) { return 0u; }));
    char text[8] = "x";
    int length = sizeof text;
    // A blank page returns 0, whereas the call without any page returns 1. Both leave an empty
    // text and length 0.
    EXPECT_EQ(FirstSentence(text, &length, 5, nullptr), 0);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(text, "");

    // Starting at -1 makes a count that was never written differ from a count of zero.
    std::int16_t horizontal = -1;
    std::int16_t vertical = -1;
    // A blank page has no ruled lines.
    EXPECT_EQ(GetLines(nullptr, &horizontal, &vertical), 1);
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(vertical, 0);
    // Either count may be omitted by passing null.
    EXPECT_EQ(GetLines(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(state().callerWindow, nullptr);
}

TEST_F(LayoutEntryExtraTest, DeviceContextIsKeptUntilReplaced) {
    // Any distinct non-null address will do, since the functions are only expected to store the
    // pointer and give it back.
    auto* dc = reinterpret_cast<CDC*>(&state());  // never dereferenced
    SetghDCImage(dc);
    EXPECT_EQ(GetghDCImage(), dc);
    SetghDCImage(nullptr);
    EXPECT_EQ(GetghDCImage(), nullptr);
}

}  // namespace
