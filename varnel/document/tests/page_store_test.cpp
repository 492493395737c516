/*
 * Runs the page store, CDrawListDlg, over a scratch folder and a recording layout engine. A page
 * is an entry with an id that may have an image and a recognition result; the tests add, step
 * through, sort and delete pages and check return codes and files. Recovery blocks are written,
 * read into a second store and damaged, to see that a failed read leaves the old list alone.
 * Duplex naming uses the global DuplexPageCounter, which outlives a test, so tests that set it put
 * it back to 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <QString>

#include "document/page_paths.h"
#include "document/page_store.h"
#include "document/tests/document_fixture.h"

namespace varnel::document {
namespace {

using testing::RecordingLayoutEngine;
using testing::ScratchFolder;

class PageStoreTest : public ::testing::Test {
protected:
    // The 300 makes the entry count as a page with an image even when dib is empty; a page without
    // one is added with 0 in that place.
    int addPage(const std::string& source, const PackedDib& dib = {}) {
        return store.AddPage(dib, 100, 50, 300, source, 0, kSourceImageFile, 0);
    }

    ScratchFolder folder;
    RecordingLayoutEngine engine;
    // Declared last because its initialiser uses the folder and the engine; it is also destroyed
    // before them.
    CDrawListDlg store{folder.path(), engine};
};

TEST_F(PageStoreTest, DeletedIdIsReusedLowestFirst) {
    ASSERT_EQ(addPage("a.bmp"), 1);
    ASSERT_EQ(addPage("b.bmp"), 2);
    ASSERT_EQ(addPage("c.bmp"), 3);
    // Page 2 has no result, so deleting its image erases the entry. Page 3 keeps its id but moves
    // up to place 2. The next page takes the free id 2, the one after it 4.
    EXPECT_EQ(store.DeletePageImage(2), 1);
    EXPECT_EQ(store.GetPageNumber(3, false), 2);
    EXPECT_EQ(addPage("d.bmp"), 2);
    EXPECT_EQ(addPage("e.bmp"), 4);
    EXPECT_EQ(store.GetCurrentPageId(), 4);
}

// A source path longer than the stored field keeps its end: two pages of
// one deep folder keep their own names, and the field holds whole UTF-8
// characters only.
TEST_F(PageStoreTest, LongSourcePathsKeepTheirFileNames) {
    std::string deep;
    while (deep.size() < 300) deep += "/folder" + std::to_string(deep.size());
    std::string longName = "/";
    // With slash and extension this makes 305 bytes, and a cut at an arbitrary byte could fall
    // inside a character.
    for (int i = 0; i < 100; ++i) longName += "頁";  // 3 bytes each, no folder boundary in the kept part
    const struct {
        const char* name;
        std::string source;
        std::string stored;  // empty: its end behind ".../"
        bool wholeName;      // the file name fits the field (any real one does)
    } rows[] = {
        {"a path that fits is kept whole", "/in/page1.tif", "/in/page1.tif", true},
        {"a deep path keeps its end from a folder boundary", deep + "/page1.tif", "", true},
        {"the next page of that folder keeps its own name", deep + "/page2.tif", "", true},
        {"a name longer than the field keeps whole characters", longName + ".tif", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int id = addPage("page.tif");
        ASSERT_GT(id, 0);
        ASSERT_EQ(store.SetPageSourceName(id, row.source.c_str()), 1);
        std::string stored;
        ASSERT_EQ(store.GetPageSourceName(id, stored), 1);
        EXPECT_LT(stored.size(), kPathBytes);
        if (!row.stored.empty()) {
            EXPECT_EQ(stored, row.stored);
            continue;
        }
        EXPECT_EQ(stored.substr(0, 4), ".../");
        // Skips the four bytes of the ".../" mark and compares the rest with as many bytes from
        // the end of the source.
        EXPECT_EQ(row.source.substr(row.source.size() - (stored.size() - 4)), stored.substr(4)) << "the end is kept";
        if (row.wholeName) EXPECT_EQ(fileNamePart(stored), fileNamePart(row.source));
        // QString turns a broken sequence into the replacement character, so a split character
        // would not come back as the same bytes.
        EXPECT_EQ(QString::fromUtf8(stored.c_str()).toUtf8().toStdString(), stored) << "whole characters";
    }
    // A page added from a deep folder is stored by the same rule.
    const int added = addPage(deep + "/page3.tif");
    ASSERT_GT(added, 0);
    std::string stored;
    store.GetPageSourceName(added, stored);
    EXPECT_EQ(fileNamePart(stored), "page3.tif");
    EXPECT_EQ(stored.substr(0, 4), ".../");
}

TEST_F(PageStoreTest, FullStoreRefusesThePageBeforeWritingItsImage) {
    for (int i = 0; i < kMaxPages; ++i) ASSERT_EQ(addPage("p" + std::to_string(i) + ".bmp"), i + 1);
    const PackedDib dib = testing::makeDib(16, 8, 1, 300);
    // The refusal has to come before the image is written, or over.tif would stay in the folder
    // with no entry owning it.
    EXPECT_EQ(addPage("over.bmp", dib), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("over.tif")));
    EXPECT_EQ(store.AddPageEntryCopy(store.entryAt(0)), -1);
}

TEST_F(PageStoreTest, AddPageWritesTheImageAndSelectPageReadsItBack) {
    const PackedDib dib = testing::makeDib(40, 20, 8, 300);
    const int id = addPage("/somewhere/scan.png", dib);
    ASSERT_EQ(id, 1);
    std::string path;
    // Success is 0 here, unlike the 1 that SelectPage returns. The image takes the source's base
    // name with .tif and lies in the store's folder, wherever the source was.
    ASSERT_EQ(store.GetPageImagePath(id, path), 0);
    EXPECT_EQ(path, folder.file("scan.tif"));
    EXPECT_TRUE(std::filesystem::exists(path));
    char name[kPathBytes] = {};
    PageRecord record;
    // SelectPage writes the source name through this pointer, so the buffer has to outlive the
    // call.
    record.name = name;
    ASSERT_EQ(store.SelectPage(id, record), 1);
    EXPECT_STREQ(name, "/somewhere/scan.png");
    EXPECT_FALSE(record.dib.empty());
    EXPECT_EQ(engine.loadedFieldFiles.back(), folder.file("FLD/scan.fld"));
}

TEST_F(PageStoreTest, UnwritableImageAddsNoEntry) {
    // The folder does not exist, so the image cannot be saved. The answer is then 0, distinct from
    // the -1 of a full store.
    CDrawListDlg elsewhere(folder.file("missing/folder"), engine);
    const PackedDib dib = testing::makeDib(16, 8, 1, 300);
    EXPECT_EQ(elsewhere.AddPage(dib, 16, 8, 300, "x.bmp", 0, kSourceImageFile, 0), 0);
    EXPECT_EQ(elsewhere.entryCount(), 0);
}

TEST_F(PageStoreTest, RecognisedPageKeepsItsEntryAfterItsImageIsDeleted) {
    const PackedDib dib = testing::makeDib(16, 8, 1, 300);
    ASSERT_EQ(addPage("one.bmp", dib), 1);
    ASSERT_EQ(addPage("two.bmp", dib), 2);
    ASSERT_EQ(store.AddPageResult(2), 1);
    // Pages with results are numbered on their own: page 2 is the first of them, so its number is
    // 1.
    EXPECT_EQ(store.GetResultPageNumber(2), 1);
    EXPECT_EQ(store.DeletePageImage(2), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.file("two.tif")));
    EXPECT_EQ(store.PageHasImage(2), 0);
    EXPECT_EQ(store.GetPageContentState(2), 1);
    EXPECT_EQ(store.GetPageProcessState(2), 3);
    EXPECT_EQ(store.GetResultPageNumber(2), 1);
    EXPECT_EQ(store.RemovePageResult(2), 1);
    EXPECT_EQ(store.FindPageIndex(2), -1);
}

// A page lives while it has an image or a result: each state, then its
// image deleted, then its result removed.
TEST_F(PageStoreTest, APageLivesWhileItHasAnImageOrAResult) {
    const PackedDib dib = testing::makeDib(16, 8, 1, 300);
    const struct {
        const char* what;
        bool image;
        bool result;
        int state;             // GetPageProcessState before anything is deleted
        int afterImageDeleted; // the same after DeletePageImage, -1 when erased
        int removeResult;      // RemovePageResult after that
    } cases[] = {
        {"image only", true, false, kProcessUnrecognised, kProcessMissing, -1},
        {"image and result", true, true, kProcessResultWithImage, kProcessResultWithoutImage, 1},
        {"result only", false, true, kProcessResultWithoutImage, kProcessResultWithoutImage, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = store.AddPage(c.image ? dib : PackedDib{}, 16, 8, c.image ? 300 : 0, "page.bmp", 0,
                                     kSourceImageFile, 0);
        ASSERT_GT(id, 0);
        if (c.result) store.AddPageResult(id);
        EXPECT_EQ(store.GetPageProcessState(id), c.state);
        EXPECT_EQ(store.DeletePageImage(id), 1);
        EXPECT_EQ(store.GetPageProcessState(id), c.afterImageDeleted);
        EXPECT_EQ(store.PageHasImage(id), 0);
        EXPECT_FALSE(std::filesystem::exists(folder.file("page.tif")));
        EXPECT_EQ(store.GetCurrentPageId(), c.result ? id : 0);
        // The answer is -1 for a page already gone and 1 when the removal erases the entry; a page
        // that still has its image gives 0, as the next test shows.
        EXPECT_EQ(store.RemovePageResult(id), c.removeResult);
        EXPECT_EQ(store.FindPageIndex(id), -1);
        EXPECT_EQ(store.entryCount(), 0);
    }
    EXPECT_EQ(store.DeletePageImage(7), 0);
}

TEST_F(PageStoreTest, RemovingTheResultOfAPageWithImageKeepsIt) {
    ASSERT_EQ(addPage("one.bmp"), 1);
    store.AddPageResult(1);
    store.SetPageStatus(1, kPageDone);
    EXPECT_EQ(store.RemovePageResult(1), 0);
    EXPECT_EQ(store.GetPageTextId(1), 0);
    EXPECT_EQ(store.GetPageStatus(1), kPageNotProcessed);
}

TEST_F(PageStoreTest, DuplexNamesSortIntoReadingOrder) {
    std::vector<std::string> names;
    // From an odd start the number climbs by two: 1, 3, 5 for the fronts. From an even one it
    // falls by two: 6, 4, 2, as the backs of a turned stack come last sheet first.
    DuplexPageCounter = 1;
    for (int sheet = 0; sheet < 3; ++sheet) {
        std::string base = "scan";
        EXPECT_EQ(MakeScannedImageFileName(base), 1);
        names.push_back(base);
    }
    DuplexPageCounter = 6;
    for (int sheet = 0; sheet < 3; ++sheet) {
        std::string base = "scan";
        MakeScannedImageFileName(base);
        names.push_back(base);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"scan00001.tif", "scan00003.tif", "scan00005.tif", "scan00006.tif",
                                               "scan00004.tif", "scan00002.tif"}));
    std::string fourthBack = "scan";
    // After 2 no back is left: the call reports 0, yet it has still put the number 00000 into the
    // name.
    EXPECT_EQ(MakeScannedImageFileName(fourthBack), 0);
    EXPECT_EQ(fourthBack, "scan00000.tif");

    // Added in scanning order 1, 3, 5, 6, 4, 2, so the sort has to move every page but the first.
    for (const std::string& name : names) store.AddPage({}, 10, 10, 300, "/in/" + name, 0, kSourceScanner, 0);
    int rebuilt = 0;
    store.setPageListRebuilder([&] { ++rebuilt; });
    store.SortPagesBySourceName();
    EXPECT_EQ(rebuilt, 1);
    for (int i = 0; i < 6; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "/in/scan%05d.tif", i + 1);
        EXPECT_STREQ(store.entryAt(i).sourceName, expected);
    }
    DuplexPageCounter = 0;
}

TEST_F(PageStoreTest, SortIsByBytesNotNumbers) {
    addPage("page9.bmp");
    addPage("page10.bmp");
    store.SortPagesBySourceName();
    // The names first differ at '1' against '9', and '1' is the smaller byte. Leading zeros, as in
    // scan00001, make byte order and number order agree.
    EXPECT_STREQ(store.entryAt(0).sourceName, "page10.bmp");
}

TEST_F(PageStoreTest, LongBaseLeavesBothNameBuildersUnchanged) {
    // A base of exactly this length is already too long. A refusal must neither touch the name nor
    // use up a duplex number.
    std::string base(kMaxImageBaseBytes, 'a');
    const std::string before = base;
    DuplexPageCounter = 3;
    EXPECT_EQ(store.MakeNewImageFileName(base), 0);
    EXPECT_EQ(MakeScannedImageFileName(base), 0);
    EXPECT_EQ(base, before);
    EXPECT_EQ(DuplexPageCounter, 3);
    DuplexPageCounter = 0;
    std::string shortBase = "img";
    EXPECT_EQ(store.MakeNewImageFileName(shortBase), 1);
    EXPECT_EQ(shortBase, "img001.tif");
}

TEST_F(PageStoreTest, StepWalksPagesWithTheirFlags) {
    addPage("a.bmp");
    store.AddPage({}, 1, 1, 0, "b.bmp", 0, kSourceImageFile, 0);  // no image
    addPage("c.bmp");
    store.AddPageResult(3);
    int position = 0;
    std::string path;
    // The position counts from 1 and keeps the last page found; 0 starts before the first. The
    // first flag skips page 2, which has no image, and the second asks for a result, which only
    // page 3 has. When nothing follows, the call returns 0 and the position stays at 3.
    EXPECT_EQ(store.StepToAdjacentPage(&path, position, 1, true, false), 1);
    EXPECT_EQ(store.StepToAdjacentPage(&path, position, 1, true, false), 3);
    EXPECT_EQ(path, folder.file("c.tif"));
    EXPECT_EQ(store.StepToAdjacentPage(&path, position, 1, true, false), 0);
    EXPECT_EQ(position, 3);
    position = -1;  // from the current page (3) backwards
    EXPECT_EQ(store.StepToAdjacentPage(nullptr, position, -1, false, false), 2);
    position = 0;
    EXPECT_EQ(store.StepToAdjacentPage(nullptr, position, 1, false, true), 3);
}

TEST_F(PageStoreTest, IdListsOfAnEmptyAndAFilledStore) {
    std::vector<std::int16_t> ids;
    // An empty store answers -1, a store with no matching page 0, so a caller can tell the two
    // apart.
    EXPECT_EQ(store.GetAllPageIds(ids), -1);
    addPage("a.bmp");
    EXPECT_EQ(store.GetResultPageIds(ids), 0);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(store.GetUnprocessedPageIds(ids), 1);
    std::vector<PageSelectItem> names;
    EXPECT_EQ(store.GetAllPageNameList(names), 1);
    EXPECT_STREQ(names[0].name, "a.bmp");
    EXPECT_EQ(store.FindPageByImageName("/x/A.BMP"), 1);
}

TEST_F(PageStoreTest, RecoveryBlockRoundTripsByteForByte) {
    addPage("a.bmp");
    addPage("b.bmp");
    store.AddPageResult(2);
    store.SetPageSourceName(1, "名前.bmp");
    Bytes first;
    store.WriteTo(first);
    // Four leading bytes hold the count and the current id; then comes one entry of fixed size per
    // page.
    ASSERT_EQ(first.size(), 4 + 2 * kPageEntryBytes);
    // Reserved bytes carried by an entry survive the round trip.
    first[4 + 14] = 0x5A;
    first[4 + 540] = 0x11;

    CDrawListDlg other(folder.path(), engine);
    std::size_t consumed = 0;
    ASSERT_EQ(other.ReadFrom(first, consumed), RecoveryResult::kOk);
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(other.GetCurrentPageId(), 2);
    Bytes second;
    other.WriteTo(second);
    EXPECT_EQ(first, second);
}

TEST_F(PageStoreTest, IndependentReaderParsesTheRecoveryBlock) {
    addPage("/scans/a.bmp");
    store.AddPage({}, 640, 480, 0, "b.bmp", 1, kSourceCamera, 90);
    store.SetPageBinarizeMode(2, kBinarizeCamera);
    store.AddPageResult(2);
    Bytes block;
    store.WriteTo(block);
    const std::string path = folder.file("recovery.bin");
    testing::writeBytes(path, block);
    // A round trip would also pass if writer and reader shared a mistake, so a separate reader
    // checks the bytes. The expected values are plain numbers, such as 4 for the camera source and
    // 99 for camera binarisation: changing a constant or moving a field would alter the stored
    // form and fail here.
    const auto values = testing::readStoredForm("recovery", path);
    EXPECT_EQ(values.at("count"), "2");
    EXPECT_EQ(values.at("current"), "2");
    EXPECT_EQ(values.at("entry0"), "1 0 0 100x50 300 0 kind 2 rot 0 multi 0 bin 0");
    EXPECT_EQ(values.at("entry1"), "2 1 2 640x480 0 0 kind 4 rot 90 multi 1 bin 99");
    EXPECT_EQ(values.at("image0"), folder.file("a.tif"));
    EXPECT_EQ(values.at("source0"), "/scans/a.bmp");
    EXPECT_EQ(values.at("trailing"), "0");
}

TEST_F(PageStoreTest, EmptyRecoveryBlockEmptiesTheStore) {
    Bytes block;
    store.WriteTo(block);
    EXPECT_EQ(block, (Bytes{0, 0, 0, 0}));
    CDrawListDlg other(folder.path(), engine);
    // Gives the store a page first, so the empty block has to replace the list, not just add
    // nothing.
    other.AddPage({}, 1, 1, 300, "x.bmp", 0, kSourceImageFile, 0);
    std::size_t consumed = 0;
    ASSERT_EQ(other.ReadFrom(block, consumed), RecoveryResult::kOk);
    EXPECT_EQ(other.entryCount(), 0);
    EXPECT_EQ(other.GetCurrentPageId(), 0);
}

TEST_F(PageStoreTest, DamagedRecoveryBlockKeepsWhatTheStoreHad) {
    addPage("a.bmp");
    addPage("b.bmp");
    Bytes valid;
    store.WriteTo(valid);

    struct Case {
        const char* name;
        Bytes block;
        RecoveryResult expected;
    };
    Bytes tooMany = valid;
    // Low byte first: 0x01F5 is 501. The block still holds two entries, so the count must be
    // judged before the length, or the result would be kTruncated.
    tooMany[0] = 0xF5, tooMany[1] = 0x01;  // 501 entries
    Bytes repeated = valid;
    std::memcpy(repeated.data() + 4 + kPageEntryBytes, repeated.data() + 4, 2);  // two entries with id 1
    Bytes dead = valid;
    // The first entry begins behind the four leading bytes with its two-byte id, and 0 is not a
    // valid one.
    dead[4] = 0, dead[5] = 0;
    const Case cases[] = {
        {"count beyond capacity", tooMany, RecoveryResult::kTooManyPages},
        {"repeated id", repeated, RecoveryResult::kBadEntry},
        {"entry without id", dead, RecoveryResult::kBadEntry},
    };
    CDrawListDlg other(folder.path(), engine);
    // A page of its own makes a partial read visible: clearing or filling the list before all
    // entries are checked would lose it.
    other.AddPage({}, 1, 1, 300, "kept.bmp", 0, kSourceImageFile, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t consumed = 0;
        EXPECT_EQ(other.ReadFrom(c.block, consumed), c.expected);
        ASSERT_EQ(other.entryCount(), 1);
        EXPECT_STREQ(other.entryAt(0).sourceName, "kept.bmp");
    }
    // Every prefix of a valid block is refused and changes nothing.
    for (std::size_t n = 0; n < valid.size(); ++n) {
        std::size_t consumed = 0;
        // The cuts also fall exactly between the entries, where one whole entry is present but the
        // count still asks for two.
        ASSERT_EQ(other.ReadFrom(std::span(valid.data(), n), consumed), RecoveryResult::kTruncated) << n;
        ASSERT_EQ(other.entryCount(), 1);
    }
}

}  // namespace
}  // namespace varnel::document
