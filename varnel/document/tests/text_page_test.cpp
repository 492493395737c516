/*
 * Exercises storing recognised text pages on disk through CTextPage: saving, reloading, rewriting,
 * refusing damaged input, deleting pages and changing fonts. The fixture wires a scratch folder,
 * page store, host and text store together by reference. A page is first added to the page store
 * and then given a text page, which becomes the current one. SaveTextPage and SaveCurrentTextPage
 * write the current page, while LoadTextPage reads a page by number. Text page numbers count from
 * 1 and shift when pages go, but file names carry the page id, which stays.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>

#include "document/document_host.h"
#include "document/page_store.h"
#include "document/table_file.h"
#include "document/table_model.h"
#include "document/tests/document_fixture.h"
#include "document/text_page_store.h"
#include "fld.h"

namespace varnel::document {
namespace {

using testing::ScratchFolder;

// Passes additions and removals of page results on to the page store the test owns, and collects
// messages instead of displaying them, so a test can count the failures reported. The store is
// held by reference and must outlive the host.
class StoreHost : public DocumentHost {
public:
    explicit StoreHost(CDrawListDlg& pages) : pages_(pages) {}
    void showMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    void addPageResult(int id) override { pages_.AddPageResult(id); }
    void removePageResult(int id) override { pages_.RemovePageResult(id); }
    std::vector<std::string> messages;

private:
    CDrawListDlg& pages_;
};

// A lead byte of 0 marks a single-byte character; otherwise both bytes form one double-byte code,
// as 0x88 and 0x9F do. rect is an index into the page's rectangle list and may be negative, as for
// the Z further down.
TextChar character(std::uint8_t lead, std::uint8_t code, std::int16_t rect) {
    TextChar c{};
    c.leadByte = lead;
    c.codeByte = code;
    c.rectIndex = rect;
    return c;
}

// The control code goes into the code byte; a lead byte and rectangle index of 0 tie it to no
// character box.
TextChar control(std::uint8_t code) { return character(0, code, 0); }

class TextPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Text, table and area files each go to a subfolder of their own. The stores are already
        // constructed at this point, since members are built before SetUp runs, but no test has
        // saved anything yet.
        std::filesystem::create_directories(folder.file("TEXT"));
        std::filesystem::create_directories(folder.file("FLT"));
        std::filesystem::create_directories(folder.file("FLA"));
    }
    // A page with an image and a text page of its own, made current.
    int addRecognisedPage(const std::string& name) {
        // The id returned from here is not the text page number. The two differ as soon as an
        // earlier page has no text page.
        const int id = pages.AddPage({}, 100, 100, 300, name, 0, kSourceImageFile, 0);
        text.AddTextPage(id);
        return id;
    }

    // Declaration order matters: pages takes the folder's path and the engine, host refers to
    // pages, and text refers to both. Members are built top down and destroyed bottom up, so none
    // of them outlives what it refers to.
    ScratchFolder folder;
    testing::RecordingLayoutEngine engine;
    CDrawListDlg pages{folder.path(), engine};
    StoreHost host{pages};
    CTextPage text{pages, host};
};

TEST_F(TextPageTest, PathsAreNamedByPageId) {
    // This page takes id 1 but gets no text page, so b.bmp is page id 2 and text page number 1.
    // File names ending in 0002 then prove that they follow the id.
    pages.AddPage({}, 1, 1, 300, "a.bmp", 0, kSourceImageFile, 0);
    const int id = addRecognisedPage("b.bmp");
    ASSERT_EQ(id, 2);
    EXPECT_EQ(text.GetCurrentTextPage(), 1);
    std::string path;
    // Number 0 gives the file of the current text page, the same one that number 1 would give.
    // Number 2 fails at the end because only one text page exists.
    ASSERT_EQ(text.GetTextFilePath(path, 0), 1);
    EXPECT_EQ(path, folder.file("TEXT/TEXT.0002"));
    ASSERT_EQ(text.GetTableFilePath(path, 1), 1);
    EXPECT_EQ(path, folder.file("FLT/TEXT.0002.flt"));
    ASSERT_EQ(text.GetAreaFilePath(path, 1), 1);
    EXPECT_EQ(path, folder.file("FLA/TEXT.0002.fla"));
    EXPECT_EQ(text.GetTextFilePath(path, 2), 0);
}

TEST_F(TextPageTest, LongWorkFolderFailsEveryPath) {
    // 250 characters plus /TEXT/TEXT.0001 come to 265, and the table and area names are 3 longer
    // still. Only paths are asked for, and the folder itself is not created.
    CDrawListDlg deep(std::string(250, 'w'), engine);
    StoreHost deepHost(deep);
    CTextPage deepText(deep, deepHost);
    deep.AddPage({}, 1, 1, 300, "a.bmp", 0, kSourceImageFile, 0);
    deepText.AddTextPage(1);
    std::string path;
    EXPECT_EQ(deepText.GetTextFilePath(path, 1), 0);
    EXPECT_EQ(deepText.GetTableFilePath(path, 1), 0);
    EXPECT_EQ(deepText.GetAreaFilePath(path, 1), 0);
}

TEST_F(TextPageTest, EmptyPageHasTheHeadTwoCountsHeaderAndEndRecord) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    header.inputMode = kInputModeJapanese;
    // The end mark needs a name because the span passed to the save only points at it.
    const TextChar end = control(kTextEnd);
    ASSERT_EQ(text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr), 1);
    std::string path;
    text.GetTextFilePath(path, 1);
    const Bytes file = testing::readBytes(path);
    // After the 260-byte head come three 16-bit counts, all 0 here, then the page header and one
    // 18-byte record.
    EXPECT_EQ(file.size(), 260u + 2 + 2 + 2 + kTextPageHeaderBytes + 18);
    EXPECT_EQ(file[260 + 6], 1);        // header record count
    EXPECT_EQ(file[260 + 6 + 173], 0);  // input mode 256, low byte
    // 256 is 0x0100 and is stored low byte first, so the byte before this one is 0 and this one is
    // 1.
    EXPECT_EQ(file[260 + 6 + 174], 1);
    EXPECT_EQ(file[260 + 6 + kTextPageHeaderBytes + 1], kTextEnd);
}

TEST_F(TextPageTest, RewrittenShorterPageReloadsExactly) {
    const int id = addRecognisedPage("a.bmp");
    TextPageHeader header{};
    header.pageId = static_cast<std::uint16_t>(id);
    std::strcpy(header.fonts[0].face, "IPAexGothic");
    header.fonts[0].charset = 128;
    header.pointSize = 12;
    header.reserved175 = 0xAB;
    // The right edge of -50 makes the second zone an automatic one: GetAutomaticZones below
    // returns just that zone and gives the edge back as 50.
    const std::vector<ZoneRectRecord> zones = {{0, 10, 20, 300, 400}, {1, 5, 5, -50, 60}};
    // Entry 0 is blank. The characters point at entries 1 to 3, and the end mark's index 0 falls
    // on the blank one.
    std::vector<TextRect> rects = {{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const std::vector<std::int16_t> values = {8, 7, 6, 5};
    std::vector<TextChar> records = {character(0x88, 0x9F, 1), character(0, 'A', 2), character(0, 'B', 3),
                                     control(kTextEnd)};
    ASSERT_EQ(text.SaveTextPage(header, records, zones, rects, &values), 1);
    std::string path;
    text.GetTextFilePath(path, 1);
    const auto longLength = std::filesystem::file_size(path);

    // Two rectangles of 16 bytes and two records of 18 go away, 68 bytes in all, yet the file
    // keeps its length. Old bytes stay behind the new end, so a reader has to go by the counts and
    // not by the file size.
    rects.resize(2);
    records = {character(0x88, 0x9F, 1), control(kTextEnd)};
    header.caret = 1;
    // This call takes neither zones nor values. Those already in the file have to carry over,
    // which the checks after the reload confirm.
    ASSERT_EQ(text.SaveCurrentTextPage(header, records, rects), 1);
    EXPECT_EQ(std::filesystem::file_size(path), longLength);

    TextPageHeader loaded{};
    std::vector<TextChar> loadedRecords;
    std::vector<TextRect> loadedRects;
    std::vector<std::int16_t> loadedValues;
    ASSERT_EQ(text.LoadTextPage(loaded, loadedRecords, 1, &loadedRects, &loadedValues), 2);
    ASSERT_EQ(loadedRecords.size(), 2u);
    EXPECT_EQ(loadedRecords[0].leadByte, 0x88);
    EXPECT_EQ(loadedRecords[1].codeByte, kTextEnd);
    EXPECT_EQ(loadedRects[1].bottom, 4);
    EXPECT_EQ(loadedValues, values);  // kept from the first save
    EXPECT_EQ(loaded.caret, 1);
    EXPECT_EQ(loaded.reserved175, 0xAB);
    EXPECT_STREQ(loaded.fonts[0].face, "IPAexGothic");
    EXPECT_EQ(loaded.pageId, id);
    EXPECT_EQ(text.GetZoneCount(1), 2);
    std::vector<TextRect> automatic;
    ASSERT_EQ(text.GetAutomaticZones(automatic, 1), 1);
    EXPECT_EQ(automatic[0].right, 50);
    std::vector<ZoneRectRecord> figures;
    EXPECT_EQ(text.GetFigureZones(figures, 1), 1);
}

TEST_F(TextPageTest, IndependentReaderParsesARewrittenPage) {
    const int id = addRecognisedPage("a.bmp");
    TextPageHeader header{};
    header.pageId = static_cast<std::uint16_t>(id);
    header.inputMode = kInputModeJapanese;
    header.engineNumber = 3;
    std::strcpy(header.fonts[0].face, "IPAMincho");
    const std::vector<ZoneRectRecord> zones = {{0, 1, 2, -3, 4}};
    std::vector<TextRect> rects = {{0, 0, 0, 0}, {1, 1, 9, 9}, {10, 1, 19, 9}};
    std::vector<TextChar> records = {character(0x88, 0x9F, 1), character(0, 'Z', -2), control(kTextEnd)};
    ASSERT_EQ(text.SaveTextPage(header, records, zones, rects, nullptr), 1);
    // Dropping the Z and the last rectangle makes the content 18 + 16 = 34 bytes shorter, which is
    // the number expected as trailing below.
    records.erase(records.begin() + 1);
    rects.pop_back();
    ASSERT_EQ(text.SaveCurrentTextPage(header, records, rects), 1);
    std::string path;
    text.GetTextFilePath(path, 1);
    // Reads the file without CTextPage, so a mistake made the same way in saving and in loading
    // would still show.
    const auto values = testing::readStoredForm("text", path);
    EXPECT_EQ(values.at("zone0"), "0,1,2,-3,4");
    EXPECT_EQ(values.at("rects"), "2");
    EXPECT_EQ(values.at("values"), "0");
    EXPECT_EQ(values.at("records"), "2");
    EXPECT_EQ(values.at("face1"), "IPAMincho");
    EXPECT_EQ(values.at("input_mode"), "256");
    EXPECT_EQ(values.at("page_id"), std::to_string(id));
    EXPECT_EQ(values.at("engine"), "3");
    EXPECT_EQ(values.at("text"), "889f:1 001a:0");
    EXPECT_EQ(values.at("trailing"), "34");  // the rectangle and record the shorter text no longer needs
}

TEST_F(TextPageTest, LoadKeepsTheCallersBufferAddresses) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    const TextChar end = control(kTextEnd);
    text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    TextChar buffer[4];
    TextPageHeader loaded{};
    // records is an address in memory and means nothing in a file. The header was saved without
    // one, so copying the stored header whole over loaded would lose the caller's buffer.
    loaded.records = buffer;
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    ASSERT_EQ(text.LoadTextPageForView(loaded, records, 1, rects, nullptr), 1);
    EXPECT_EQ(loaded.records, buffer);
}

TEST_F(TextPageTest, DamagedPageIsRefusedAndLoadsNothing) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    const std::vector<TextChar> records = {character(0, 'x', 0), control(kTextEnd)};
    const std::vector<TextRect> rects = {{0, 0, 0, 0}, {1, 1, 2, 2}};
    const std::vector<ZoneRectRecord> zones = {{0, 1, 1, 5, 5}};
    text.SaveTextPage(header, records, zones, rects, nullptr);
    std::string path;
    text.GetTextFilePath(path, 1);
    const Bytes valid = testing::readBytes(path);

    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t lo, hi;
    };
    // The offsets follow from the one zone and two rectangles saved above. The zone count ends at
    // 262, the 18-byte zone puts the rectangle count at 280, and two 16-byte rectangles plus the
    // next count put the header at 316. Changing the saved lists means changing these too.
    const std::size_t rectCount = 262 + 18;
    const std::size_t header0 = rectCount + 2 + 32 + 2;
    // Bytes are given low first: 0xFFFF is -1 as a signed count, 0x0040 asks for 64 zones or 1152
    // bytes, 0x7530 is 30000 rectangles and 0x1000 is 4096 records.
    const Case cases[] = {
        {"negative zone count", 260, 0xFF, 0xFF},
        {"zone count beyond the file", 260, 0x40, 0x00},
        {"rectangle count beyond capacity", rectCount, 0x30, 0x75},
        {"record count beyond the file", header0, 0x00, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the intact bytes each time keeps exactly one count wrong per case.
        Bytes damaged = valid;
        damaged[c.offset] = c.lo;
        damaged[c.offset + 1] = c.hi;
        testing::writeBytes(path, damaged);
        TextPageHeader loaded{};
        // One record is put in beforehand, so a size that is still 1 afterwards shows that the
        // failed load left the vector alone.
        std::vector<TextChar> loadedRecords = {control(kTextEnd)};
        EXPECT_EQ(text.LoadTextPage(loaded, loadedRecords, 1, nullptr, nullptr), -1);
        EXPECT_EQ(loadedRecords.size(), 1u);
    }
    EXPECT_FALSE(host.messages.empty());
}

TEST_F(TextPageTest, EveryPrefixOfAPageFileIsRefusedOrRead) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    const std::vector<TextChar> records = {character(0x82, 0xA0, 1), control(kTextLineFeed), control(kTextEnd)};
    const std::vector<TextRect> rects = {{0, 0, 0, 0}, {1, 1, 2, 2}};
    const std::vector<ZoneRectRecord> zones = {{0, 1, 1, 5, 5}};
    const std::vector<std::int16_t> values = {1, 2};
    text.SaveTextPage(header, records, zones, rects, &values);
    std::string path;
    text.GetTextFilePath(path, 1);
    const Bytes valid = testing::readBytes(path);
    // A first save leaves no spare bytes at the end, so cutting even one byte removes part of the
    // last record. n runs from an empty file to one byte short, and the whole file is decoded
    // after the loop.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        TextPageContent page;
        ASSERT_NE(decodeTextPage(std::span(valid.data(), n), page), TextPageError::kNone) << n;
    }
    TextPageContent page;
    EXPECT_EQ(decodeTextPage(valid, page), TextPageError::kNone);
    EXPECT_EQ(page.records.size(), 3u);
}

TEST_F(TextPageTest, FailedWriteReportsAndKeepsTheOldFile) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    const TextChar end = control(kTextEnd);
    ASSERT_EQ(text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr), 1);
    std::string path;
    text.GetTextFilePath(path, 1);
    const Bytes before = testing::readBytes(path);
    // 200 records of 18 bytes need 3600 bytes where the old file spends 18, far more than the 100
    // extra bytes the limit allows.
    const std::vector<TextChar> longer(200, character(0, 'a', 0));
    {
        // The inner block ends the limit before the file is read back and checked.
        testing::FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(text.SaveTextPage(header, longer, {}, {}, nullptr), 0);
        EXPECT_EQ(text.SaveCurrentTextPage(header, longer, {}), 0);
    }
    EXPECT_EQ(testing::readBytes(path), before);
    // One message for each of the two failed saves.
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("TEXT")),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
}

TEST_F(TextPageTest, DeletingPagesByIdFollowsTheCurrentPage) {
    const TextChar end = control(kTextEnd);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        const int id = addRecognisedPage(name);
        TextPageHeader header{};
        header.pageId = static_cast<std::uint16_t>(id);
        text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    }
    ASSERT_EQ(text.GetCurrentTextPage(), 3);
    // The list holds page ids, not text page numbers. Removing page 1 turns text page 3 into
    // number 2, so the current number drops by one while still meaning page id 3.
    const std::int16_t first[] = {1};
    text.DeleteTextPagesOfPages(first);
    EXPECT_EQ(text.GetTextPageCount(), 2);
    EXPECT_EQ(text.GetCurrentTextPage(), 2);  // the same page, one number up
    EXPECT_EQ(pages.GetPageTextId(1), 0);
    // This is still id 3, although its text page is now number 2. It is the current page, so
    // afterwards none is current, even though page 2 keeps its text.
    const std::int16_t last[] = {3};
    text.DeleteTextPagesOfPages(last);
    EXPECT_EQ(text.GetCurrentTextPage(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("TEXT/TEXT.0003")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("TEXT/TEXT.0002")));
}

// A page text file whose header names another page (damaged or planted):
// deleting it takes only its own page's result.
TEST_F(TextPageTest, DeletingAPageTrustsTheStoreNotTheFilesHeader) {
    const TextChar end = control(kTextEnd);
    for (const char* name : {"a.bmp", "b.bmp"}) {
        const int id = addRecognisedPage(name);
        TextPageHeader header{};
        header.pageId = static_cast<std::uint16_t>(id);
        text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    }
    // Replaces the file just saved for page 1, while the store still ties text page 1 to page id
    // 1. A deletion that took the id from the file would strip the wrong page of its result.
    std::filesystem::copy_file(testing::hostileFile("text_header_names_other_page/TEXT/TEXT.0001"),
                               folder.file("TEXT/TEXT.0001"), std::filesystem::copy_options::overwrite_existing);
    const std::int16_t first[] = {1};
    text.DeleteTextPagesOfPages(first);
    EXPECT_EQ(pages.GetPageTextId(1), 0);
    EXPECT_NE(pages.GetPageTextId(2), 0) << "the other page keeps its result";
    EXPECT_TRUE(std::filesystem::exists(folder.file("TEXT/TEXT.0002")));
    EXPECT_EQ(text.GetTextPageCount(), 1);
}

TEST_F(TextPageTest, TableFileOfTheCurrentPageFromTheLayout) {
    std::deque<Fld> fields(3);
    Fld& head = fields[0];
    Fld& table = fields[1];
    Fld& cellHead = fields[2];
    // The fields form a circular list: head and table link to each other in both directions. A
    // cellHead linked only to itself is an empty cell list.
    head.prev = head.next = &table;
    table.prev = table.next = &head;
    table.attr.classCode = 'f';
    cellHead.prev = cellHead.next = &cellHead;
    table.cells = &cellHead;
    engine.fields = &head;
    EXPECT_EQ(text.WriteTableFile(engine, false, 0, 300), 1);  // no current page: nothing to do
    addRecognisedPage("a.bmp");
    ASSERT_EQ(text.WriteTableFile(engine, false, 0, 300), 1);
    std::string path;
    text.GetTableFilePath(path, 1);
    // One area record and six further bytes; a table without cells adds nothing more.
    EXPECT_EQ(testing::readBytes(path).size(), 2 + 2 + kAreaRecordBytes + 2);
    CTableFld model;
    EXPECT_EQ(model.BuildFromLayout(engine, 0, 300, true), kFltOk);
    EXPECT_TRUE(model.cells().empty());
    // Without a layout the write returns 0. The engine belongs to the fixture and outlives fields,
    // so this also drops its pointer to the local list before that list goes.
    engine.fields = nullptr;
    EXPECT_EQ(text.WriteTableFile(engine, false, 0, 300), 0);
}

TEST_F(TextPageTest, ChangingToTheCurrentPageDoesNothing) {
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    // Page 1 is already current, so the call succeeds although the test saved no text for it.
    // Number 2 does not exist and gives 0, and neither call shows a message.
    EXPECT_EQ(text.ChangeCurrentTextPage(header, records, rects, 1), 1);
    EXPECT_EQ(text.ChangeCurrentTextPage(header, records, rects, 2), 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(TextPageTest, FontsApplyToEveryPageHeader) {
    const TextChar end = control(kTextEnd);
    for (const char* name : {"a.bmp", "b.bmp"}) {
        addRecognisedPage(name);
        TextPageHeader header{};
        header.fonts[0].charset = 134;
        std::strcpy(header.fonts[1].face, "Second");
        text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    }
    TextPageFontChoice fonts[3];
    // The height of -32 is in pixels; points are 32 times 72 divided by 96, which is 24. The
    // second entry has no face, so the headers keep Second in that slot.
    fonts[0] = {-32, 700, 1, 128, "IPAGothic"};
    ASSERT_EQ(text.ApplyFontsToAllPages(fonts, 0, 96), 1);
    for (int number : {1, 2}) {
        TextPageHeader loaded{};
        std::vector<TextChar> records;
        // 0 is a success here, for a page with no zones and no rectangles. A refused page gives
        // -1.
        ASSERT_EQ(text.LoadTextPage(loaded, records, number, nullptr, nullptr), 0);
        EXPECT_STREQ(loaded.fonts[0].face, "IPAGothic");
        EXPECT_EQ(loaded.fonts[0].weight, 700);
        EXPECT_EQ(loaded.pointSize, 24);  // 32 pixels at 96 dpi
        EXPECT_STREQ(loaded.fonts[1].face, "Second");
    }
    TextPageFontChoice none;
    TextPageFontChoice korean{-20, 400, 0, 129, "Noto Sans CJK KR"};
    // The call still returns 1 although the Korean choice, charset 129, matches no page.
    ASSERT_EQ(text.ApplyAsianFontsToAllPages(none, none, korean, 10, 96), 1);  // pages are now charset 128
    TextPageHeader loaded{};
    std::vector<TextChar> records;
    text.LoadTextPage(loaded, records, 1, nullptr, nullptr);
    EXPECT_STREQ(loaded.fonts[0].face, "IPAGothic");
}

// Each Asian page takes the font of its script into font 1 and the font
// slot its script uses (3 for simplified Chinese and Korean, 2 for
// traditional Chinese); Japanese and Western pages keep theirs.
TEST_F(TextPageTest, AsianFontsApplyByThePagesCharacterSet) {
    // This table hides the fixture's pages member inside the test. second counts from 0, so 2
    // means font 3 and 1 means font 2.
    const struct {
        std::int16_t charset;
        const char* face;  // font 1's face afterwards
        int second;        // the other slot that takes the face; -1 none
    } pages[] = {{134, "Simplified", 2}, {136, "Traditional", 1}, {129, "Hangul", 2}, {128, "Old", -1},
                 {0, "Old", -1}};
    const TextChar end = control(kTextEnd);
    for (const auto& page : pages) {
        addRecognisedPage("p" + std::to_string(page.charset) + ".bmp");
        TextPageHeader header{};
        for (TextPageFont& font : header.fonts) {
            font.charset = page.charset;
            std::strcpy(font.face, "Old");
        }
        text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    }
    const TextPageFontChoice simplified{-24, 400, 0, 134, "Simplified"};
    const TextPageFontChoice traditional{-24, 700, 0, 136, "Traditional"};
    const TextPageFontChoice hangul{-24, 400, 1, 129, "Hangul"};
    ASSERT_EQ(text.ApplyAsianFontsToAllPages(simplified, traditional, hangul, 0, 96), 1);
    // Text page numbers follow the order of the loop that saved them, so number n belongs to table
    // entry n - 1.
    for (int number = 1; number <= static_cast<int>(std::size(pages)); ++number) {
        const auto& page = pages[number - 1];
        SCOPED_TRACE(page.charset);
        TextPageHeader loaded{};
        std::vector<TextChar> records;
        ASSERT_EQ(text.LoadTextPage(loaded, records, number, nullptr, nullptr), 0);
        EXPECT_STREQ(loaded.fonts[0].face, page.face);
        // Checks both directions: the slot named by second must hold the new face and the other
        // must still hold Old. With second at -1, both must hold Old.
        for (int slot = 1; slot < 3; ++slot)
            EXPECT_STREQ(loaded.fonts[slot].face, slot == page.second ? page.face : "Old") << "slot " << slot;
        if (page.second >= 0) EXPECT_EQ(loaded.pointSize, 18);  // 24 pixels at 96 dpi
    }
}

// A face name longer than the header's field is cut between two characters,
// never inside a double-byte one.
TEST_F(TextPageTest, ALongDoubleByteFaceIsCutBetweenCharacters) {
    const TextChar end = control(kTextEnd);
    addRecognisedPage("a.bmp");
    TextPageHeader header{};
    text.SaveTextPage(header, std::span(&end, 1), {}, {}, nullptr);
    std::string face;
    for (int i = 0; i < kFaceNameBytes / 2; ++i) face += "\x82\xa0";  // "あ", 16 times: 32 bytes
    TextPageFontChoice fonts[3];
    fonts[0] = {-32, 400, 0, 128, face};
    ASSERT_EQ(text.ApplyFontsToAllPages(fonts, 0, 96), 1);
    TextPageHeader loaded{};
    std::vector<TextChar> records;
    ASSERT_EQ(text.LoadTextPage(loaded, records, 1, nullptr, nullptr), 0);
    // The 32-byte field also holds the closing zero, which leaves 31 bytes. That odd length would
    // split the sixteenth character, so 15 characters, 30 bytes, remain.
    EXPECT_EQ(std::string(loaded.fonts[0].face), face.substr(0, kFaceNameBytes - 2));
}

}  // namespace
}  // namespace varnel::document
