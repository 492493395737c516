// The field file: a laid-out page saved with its images and loaded back,
// read by an independent reader, truncated at every offset, and loaded with
// memory failing at every allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "testing/history_state_fixture.h"
#include "ostrane.h"

using ostrane::libraryState;
using ostrane::LibraryState;
namespace fs = std::filesystem;

namespace {

// Builds a page in the library's global state, saves it and checks what a load brings back or
// leaves alone. buildPage fills both that shared state and the caller's own list of areas, and
// savePage writes the two into one file. The tests then compare text dumps, image bytes and return
// codes taken before and after a load. Since buildPage expects its history saves to answer 1 and
// 2, it has to start from an empty history.
constexpr int kAllImageFlags = 1 | 2 | 4 | 8;

// A file that cannot be opened gives an empty vector, so a comparison with the bytes of a written
// file fails instead of throwing.
std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes only the first length bytes, which is how the truncation test cuts a file; length must
// not exceed bytes.size().
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::size_t length) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(length));
}

// Output lines "name=value" of a command.
std::map<std::string, std::string> runLines(const std::string& command) {
    std::map<std::string, std::string> values;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return values;
    char line[512];
    // The buffer takes 511 characters at a time, so a longer line would arrive in pieces. A line
    // splits at its first '=': "history=2,1" gives the key "history" and the value "2,1".
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const auto eq = text.find('=');
        if (eq != std::string::npos) values[text.substr(0, eq)] = text.substr(eq + 1);
        else values[text] = "";
    }
    // A non-zero exit status fails the test, but the lines read so far are still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return values;
}

// Joins two lines of the tiffinfo output into one string to compare. The resolution is assigned
// and the bits are appended, so the resolution has to be printed first. If the tool or the file is
// missing the result is empty and the comparison fails.
std::string tiffResolution(const fs::path& file) {
    FILE* pipe = popen(("tiffinfo " + file.string() + " 2>/dev/null").c_str(), "r");
    std::string found;
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        const auto at = text.find("Resolution: ");
        // "Resolution: " is 12 characters long, so the text kept runs from just behind it to the
        // line end.
        if (at != std::string::npos) found = text.substr(at + 12, text.find('\n') - at - 12);
        const auto bits = text.find("Bits/Sample");
        if (bits != std::string::npos) found += " | " + text.substr(bits, text.find('\n') - bits);
    }
    if (pipe != nullptr) pclose(pipe);
    return found;
}

// The size, depth and resolution must be set before CreateNewImageToCPictInfo, which makes the
// bitmap from them. An ASSERT in here ends only this helper, not the test that called it.
void makeImage(CPICT_INFO& image, int bitsPerPixel, int dpi, int seed) {
    image.width = 64;
    image.height = 32;
    image.bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel);
    image.xDpi = image.yDpi = static_cast<std::int16_t>(dpi);
    ASSERT_EQ(CreateNewImageToCPictInfo(&image), 1);
    // Each seventh byte gets its offset plus the seed, cut to 8 bits, so images with different
    // seeds differ: byte 7 is 8 with seed 1 and 9 with seed 2.
    for (int i = 0; i < image.bytesPerRow * image.height; i += 7) image.bits[i] = static_cast<std::uint8_t>(i + seed);
}

// Makes a record with two candidates: the given code and the one after it, so 0x82a0 is followed
// by 0x82a1.
Recg* addCandidate(Recg** list, Box b, int code) {
    Recg* r = addRecg(list, b, code);
    r->codes[1] = static_cast<std::uint16_t>(code + 1);
    r->scores[0] = 800;
    r->scores[1] = 1200;
    r->candBytes[0] = 2;
    r->candCount = 2;
    r->segValue = 3;
    r->charFlags = 0x101;
    return r;
}

// A laid-out page: a text field with lines and character records, a table
// group with cells (one with exclusions), separators, an erased line, two
// saved states with the position on the older one, and images.
void buildPage(Fld** areas) {
    LayoutResult& result = libraryState().layoutResult;
    Fld* text = addFld(&result.blockFlds, {10, 10, 300, 80}, 1);
    text->attr.classCode = kClassText;
    text->attr.language = 1;
    text->attr.lineFeedMode = 2;
    text->charHeight = 24;
    text->meanScore = 900;
    text->laidOut = 1;
    FldLine* line = addLine(&text->lines, {10, 10, 300, 40}, 5);
    line->lastLine = 1;
    line->flag = 3;
    addCandidate(&line->text, {10, 10, 30, 40}, 0x82a0);
    addCandidate(&line->text, {32, 10, 52, 40}, 0x82a2);
    addCandidate(&line->chars, {10, 10, 30, 40}, 0x82a0);
    addLine(&text->lines, {10, 44, 300, 80}, 6);
    addCandidate(&text->recgs, {11, 11, 29, 39}, 0x8250);
    addFld(&text->exclusions, {20, 20, 30, 30}, 1);

    Fld* group = addFld(&result.blockFlds, {10, 100, 300, 200}, 2);
    group->attr.classCode = kClassGroup;
    group->attr.areaType = kAreaTable;
    addFld(&group->exclusions, {15, 105, 20, 110}, 1);
    for (int c = 1; c <= 3; ++c) {
        // The cells lie side by side without overlap: 10 to 99, 100 to 189 and 190 to 279.
        Fld* cell = addFld(&group->cells, {10 + 90 * (c - 1), 100, 9 + 90 * c, 200}, 1);
        cell->column = c;
        cell->cellLeft = c;
        cell->borderTop = 0x11;
        cell->attr.classCode = kClassLineOrCell;
        addLine(&cell->lines, {cell->left, 100, cell->right, 120}, c);
    }
    addFld(&result.horzSeparators, {10, 90, 300, 91}, 7);
    addFld(&result.vertSeparators, {150, 100, 151, 200}, 8);
    addFld(&result.erasedLines, {10, 95, 300, 96}, 9);

    // The first state is saved with the table group and the second without it. The newest state
    // takes slot 0, so the one with the group moves to slot 1, where historyPosition is then set.
    ASSERT_EQ(SaveHistory(), 1);
    ostrane::removeFld(group);
    ASSERT_EQ(SaveHistory(), 2);
    libraryState().historyPosition = 1;

    Fld* area = create_userfld(areas);
    area->left = 5;
    area->right = 310;
    area->bottom = 210;
    area->laidOut = 1;
    area->attr.areaType = kAreaText;
    addFld(&area->exclusions, {20, 20, 30, 30}, 1);
    addFld(&area->exclusions, {40, 40, 50, 50}, 2);
    // Only the left and right edges are set here; top and bottom stay 0, which the independent
    // reader confirms as 400,0,500,0.
    Fld* figure = create_userfld(areas);
    figure->left = 400;
    figure->right = 500;
    figure->attr.areaType = kAreaFigure;

    LibraryState& state = libraryState();
    makeImage(state.binaryImage[0], 1, 300, 1);
    makeImage(state.recognisedMask[0], 1, 300, 2);
    // Set apart from the 300 dpi of the image, so that the tests can tell which of the two values
    // was written and which was read back.
    state.recognisedMask[0].effectiveDpi = 280;
    makeImage(state.grayImage[0], 8, 200, 3);
}

std::string dumpAreas(const Fld* areas) {
    std::ostringstream out;
    dumpFlds(out, areas);
    return out.str();
}

class FieldFileTest : public HistoryStateTest {
protected:
    void SetUp() override {
        HistoryStateTest::SetUp();
        // The process id and the test name keep the folders of tests running at the same time
        // apart; anything left under the same name is removed first.
        folder_ = fs::path(::testing::TempDir()) /
                  ("field_file_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        free_userfld_all(&areas_);
        HistoryStateTest::TearDown();
        fs::remove_all(folder_);
    }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    // Saves the built page as page.fld and answers its bytes.
    std::vector<std::uint8_t> savePage() {
        buildPage(&areas_);
        EXPECT_EQ(SaveFldToFile(path("page.fld").c_str(), areas_, "Page one", 42), 1);
        return fileBytes(path("page.fld"));
    }

    fs::path folder_;
    // Passed to the load by address, because a load may replace the list, append to it or set it
    // to null.
    Fld* areas_ = nullptr;
};

TEST_F(FieldFileTest, PageComesBackAsItWasSaved) {
    savePage();
    const std::string layoutBefore = dumpLibraryLayout();
    const std::string areasBefore = dumpAreas(areas_);
    // 64 pixels of one bit make 8 bytes a row, times 32 rows: 256 bytes.
    const std::vector<std::uint8_t> binaryBefore(libraryState().binaryImage[0].bits,
                                                 libraryState().binaryImage[0].bits + 8 * 32);

    free_userfld_all(&areas_);
    releaseLibraryPage();
    // A list with one other area shows that a load with the result replaces the caller's areas;
    // had it appended, the dump below would differ.
    create_userfld(&areas_);  // replaced by the load

    char name[32] = "x";
    std::int16_t value = 0;
    int flags = -1;
    ASSERT_EQ(LoadFldFromFile(path("page.fld").c_str(), &areas_, 1, name, sizeof name, &value, &flags), 1);
    EXPECT_STREQ(name, "Page one");
    EXPECT_EQ(value, 42);
    EXPECT_EQ(flags, 8);  // no colour and no closed image
    EXPECT_EQ(dumpLibraryLayout(), layoutBefore);
    EXPECT_EQ(dumpAreas(areas_), areasBefore);
    EXPECT_EQ(libraryState().layoutResult.blockFlds->next->attr.userPatterns, libraryState().userPatterns);

    const LibraryState& state = libraryState();
    ASSERT_NE(state.binaryImage[0].bits, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(state.binaryImage[0].bits, state.binaryImage[0].bits + 8 * 32),
              binaryBefore);
    EXPECT_EQ(state.recognisedMask[0].effectiveDpi, 280);
    // buildPage gave 280 to the mask alone, so the binary image got it from the mask during the
    // load.
    EXPECT_EQ(state.binaryImage[0].effectiveDpi, 280);
    EXPECT_EQ(state.grayImage[0].bitsPerPixel, 8);

    // Saving the loaded page again writes the same bytes.
    ASSERT_EQ(SaveFldToFile(path("again.fld").c_str(), areas_, "Page one", 42), 1);
    EXPECT_EQ(fileBytes(path("again.fld")), fileBytes(path("page.fld")));
}

TEST_F(FieldFileTest, IndependentReaderParsesTheWholeFile) {
    savePage();
    const char* dir = std::getenv("VARNEL_OSTRANE_TESTS");
    // The reader script lies in the folder this variable names; without it the test fails rather
    // than skips.
    ASSERT_NE(dir, nullptr);
    auto values = runLines("/usr/bin/python3 " + std::string(dir) + "/field_file_reader.py " + path("page.fld"));
    // The text field and its exclusion make 2 fields, with 2 lines and 4 records (2 + 1 on the
    // first line, 1 on the field): 1/2/2/4. Slot 1 still has the group, its exclusion and 3 cells
    // with a line each: 2 + 5 = 7 fields and 2 + 3 = 5 lines, so 2/7/5/4.
    const std::map<std::string, std::string> expected{
        {"name", "Page one"},
        {"value", "42"},
        {"areas", "2"},
        {"area0", "5,0,310,210 exclusions 2"},
        {"area1", "400,0,500,0 exclusions 0"},
        // sections: top-level fields / all fields / lines / recognition records
        {"result.block", "1/2/2/4"},
        {"result.horz", "1/1/0/0"},
        {"result.vert", "1/1/0/0"},
        {"result.input", "0/0/0/0"},
        {"result.erased", "1/1/0/0"},
        {"history", "2,1"},
        {"slot0.block", "1/2/2/4"},
        {"slot1.block", "2/7/5/4"},
        {"slot2.block", "0/0/0/0"},
        {"slot9.erased", "0/0/0/0"},
        {"bytes.left", "0"},
    };
    // Looking up a key the reader did not print gives an empty string, so a missing line fails
    // here; lines beyond the expected ones are not compared.
    for (const auto& [key, value] : expected) EXPECT_EQ(values[key], value) << key;
}

TEST_F(FieldFileTest, ImagesAreWrittenWithTheirResolutions) {
    fs::create_directories(folder_ / "Image");
    // The page has no closed image, so the save must remove this one instead of leaving it beside
    // the new field file.
    writeBytes(folder_ / "Image" / "page.mpc", {1, 2, 3}, 3);  // stale closed image
    writeBytes(folder_ / "Image" / "page.cpc", {1, 2, 3}, 3);
    savePage();
    EXPECT_EQ(tiffResolution(folder_ / "Image" / "page.bpc"), "300, 300 pixels/inch | Bits/Sample: 1");
    EXPECT_EQ(tiffResolution(folder_ / "Image" / "page.gpc"), "200, 200 pixels/inch | Bits/Sample: 8");
    // The mask carries its effective resolution as the vertical one.
    EXPECT_EQ(tiffResolution(folder_ / "page.fld.rcg"), "300, 280 pixels/inch | Bits/Sample: 1");
    EXPECT_FALSE(fs::exists(folder_ / "Image" / "page.mpc"));
}

// Every cut of the file fails with -123 and leaves the library's page and
// the caller's areas exactly as they were, with and without the result.
TEST_F(FieldFileTest, EveryTruncationFailsAndChangesNothing) {
    const std::vector<std::uint8_t> bytes = savePage();
    const std::string layoutBefore = dumpLibraryLayout();
    const std::string areasBefore = dumpAreas(areas_);
    const std::uint8_t* binaryBits = libraryState().binaryImage[0].bits;
    // Cut in place: a load without the result that succeeds reloads the same images.
    const std::string cut = path("page.fld");
    // Stops one byte short of the full length, so each file tried lacks at least its last byte.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        writeBytes(cut, bytes, length);
        for (int withResult : {1, 0}) {
            char name[16] = "keep";
            std::int16_t value = 7;
            Fld* appended = nullptr;  // the areas a load without the result appends to
            Fld** target = withResult ? &areas_ : &appended;
            const int result = LoadFldFromFile(cut.c_str(), target, withResult, name, sizeof name, &value, nullptr);
            free_userfld_all(&appended);
            if (!withResult && result == 1) {  // the cut lies after the areas, which were read
                // That load replaced the images, so the new address becomes the one later failures
                // must leave alone. The name and value checks are skipped because a load that
                // succeeds fills both; the layout is still compared after the inner loop.
                binaryBits = libraryState().binaryImage[0].bits;
                continue;
            }
            ASSERT_EQ(result, -123) << "cut at " << length << " withResult " << withResult;
            ASSERT_STREQ(name, "keep");
            ASSERT_EQ(value, 7);
            ASSERT_EQ(dumpAreas(areas_), areasBefore) << length;
            ASSERT_EQ(libraryState().binaryImage[0].bits, binaryBits);
        }
        ASSERT_EQ(dumpLibraryLayout(), layoutBefore) << length;
    }
}

TEST_F(FieldFileTest, ImpossibleCountsAndDeepNestingAreRejected) {
    std::vector<std::uint8_t> bytes = savePage();
    const std::string layoutBefore = dumpLibraryLayout();
    // The first result section's count follows the name (2 + 8), the value
    // (2) and the areas (2 + 158 + 2 + 2 x 158 + 158 + 2).
    const std::size_t blockCount = 2 + 8 + 2 + 2 + 158 + 2 + 2 * 158 + 158 + 2;
    // The sum is 650. The section holds one top-level field, so a 1 here confirms the offset
    // before the bytes are overwritten; if the layout of the file changed, the test would stop
    // instead of damaging some other value.
    ASSERT_EQ(bytes[blockCount], 1);
    struct Row {
        const char* name;
        std::uint8_t b0, b1, b2, b3;
    };
    // The count is stored lowest byte first: ff ff ff 7f reads as 2147483647, and four ff bytes
    // read as -1.
    for (const Row& row : {Row{"huge count", 0xff, 0xff, 0xff, 0x7f}, Row{"negative count", 0xff, 0xff, 0xff, 0xff}}) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> bad = bytes;
        bad[blockCount] = row.b0;
        bad[blockCount + 1] = row.b1;
        bad[blockCount + 2] = row.b2;
        bad[blockCount + 3] = row.b3;
        writeBytes(path("bad.fld"), bad, bad.size());
        EXPECT_EQ(LoadFldFromFile(path("bad.fld").c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr), -123);
        EXPECT_EQ(dumpLibraryLayout(), layoutBefore);
    }

    // Cells nested nine deep.
    Fld** cells = &libraryState().layoutResult.blockFlds->next->cells;
    // Each round adds a field to the cells of the one before, starting at the text field, the only
    // one left after the group was removed. Saving such a chain works; loading it is refused.
    for (int depth = 0; depth < 9; ++depth) cells = &addFld(cells, {0, 0, 1, 1}, depth)->cells;
    ASSERT_EQ(SaveFldToFile(path("deep.fld").c_str(), areas_, "", 0), 1);
    // Taken again because the added cells changed the layout since the first dump.
    const std::string deepLayout = dumpLibraryLayout();
    EXPECT_EQ(LoadFldFromFile(path("deep.fld").c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr), -123);
    EXPECT_EQ(dumpLibraryLayout(), deepLayout);
}

TEST_F(FieldFileTest, MemoryShortageAtEveryAllocationChangesNothing) {
    savePage();
    const std::string layoutBefore = dumpLibraryLayout();
    const std::string areasBefore = dumpAreas(areas_);
    std::size_t n = 1;
    // Fails the first allocation of a load, then the second, and so on, until n lies beyond the
    // last one and the load succeeds. Any failure other than -111 ends the test, so the loop
    // cannot run on.
    for (;; ++n) {
        morvash::failAllocationAt(n);
        const int result = LoadFldFromFile(path("page.fld").c_str(), &areas_, 1, nullptr, 0, nullptr, nullptr);
        // Switched off before the checks, since the dumps and the test framework allocate too.
        morvash::failAllocationAt(0);
        if (result == 1) break;
        ASSERT_EQ(result, -111) << n;
        ASSERT_EQ(dumpLibraryLayout(), layoutBefore) << n;
        ASSERT_EQ(dumpAreas(areas_), areasBefore) << n;
    }
    // Guards the test itself: if the failures did not reach the loader, the first round would
    // succeed and nothing would have been tried.
    EXPECT_GT(n, 30u);
    EXPECT_EQ(dumpLibraryLayout(), layoutBefore);
}

TEST_F(FieldFileTest, LoadWithoutResultAppendsAreasAndKeepsTheLayout) {
    savePage();
    const std::string layoutBefore = dumpLibraryLayout();
    ASSERT_EQ(LoadFldFromFile(path("page.fld").c_str(), &areas_, 0, nullptr, 0, nullptr, nullptr), 1);
    // The two areas of the page plus the same two read from the file.
    EXPECT_EQ(ostrane::countFlds(areas_), 4);
    EXPECT_EQ(dumpLibraryLayout(), layoutBefore);
}

TEST_F(FieldFileTest, MissingFileClearsThePageAndReportsIt) {
    buildPage(&areas_);
    int flags = 0;
    EXPECT_EQ(LoadFldFromFile(path("none.fld").c_str(), &areas_, 1, nullptr, 0, nullptr, &flags), -121);
    // A bit stands for an image that was not loaded; here all four are set, 1 + 2 + 4 + 8 = 15.
    // Unlike a damaged file, a missing one empties the page and the areas.
    EXPECT_EQ(flags, kAllImageFlags);
    EXPECT_EQ(areas_, nullptr);
    EXPECT_EQ(libraryState().layoutResult.blockFlds, nullptr);
    EXPECT_EQ(libraryState().historyCount, 0);
    EXPECT_EQ(libraryState().history[0].blockFlds, nullptr);
}

TEST_F(FieldFileTest, NamesAreCutToTheBufferAndEmptyNamesStayEmpty) {
    buildPage(&areas_);
    struct Row {
        const char* saved;
        int capacity;
        const char* loaded;
    };
    // The capacity counts the closing zero: 4 leaves room for "abc", and 1 only for the empty
    // string.
    for (const Row& row : {Row{"abcdef", 4, "abc"}, Row{"", 8, ""}, Row{"abc", 1, ""}}) {
        SCOPED_TRACE(row.saved);
        ASSERT_EQ(SaveFldToFile(path("n.fld").c_str(), areas_, row.saved, 1), 1);
        // Filled beforehand, so a name the load left unwritten or unterminated would show.
        char name[8] = "zzzzzzz";
        ASSERT_EQ(LoadFldFromFile(path("n.fld").c_str(), &areas_, 1, name, row.capacity, nullptr, nullptr), 1);
        EXPECT_STREQ(name, row.loaded);
    }
    // The file starts with the length of the name, and the last row saved "abc".
    EXPECT_EQ(fileBytes(path("n.fld"))[0], 3);
}

TEST_F(FieldFileTest, SaveReportsAFileThatCannotBeMade) {
    const std::string unreachable = (folder_ / "missing" / "page.fld").string();
    EXPECT_EQ(SaveFldToFile(unreachable.c_str(), nullptr, "", 0), -121);  // no images to write
    // Built only after the first call, which needs a state without images to get as far as the
    // field file itself.
    buildPage(&areas_);
    EXPECT_EQ(SaveFldToFile(unreachable.c_str(), areas_, "", 0), 0);  // an image fails first
}

// A save that cannot complete keeps the old file: a folder that takes no new
// file (permissions do not bind the superuser, who is not asked).
TEST_F(FieldFileTest, FailedSaveKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    ASSERT_EQ(SaveFldToFile(path("page.fld").c_str(), nullptr, "old", 0), 1);
    const auto old = fileBytes(path("page.fld"));
    // Without write permission the folder takes no new file, yet page.fld itself stays writable. A
    // save that wrote straight into it would succeed and lose the old contents.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    const int result = SaveFldToFile(path("page.fld").c_str(), nullptr, "new", 0);
    // Given back before the checks, so that TearDown can delete the folder whatever they find.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(result, -121);
    EXPECT_EQ(fileBytes(path("page.fld")), old);
}

}  // namespace
