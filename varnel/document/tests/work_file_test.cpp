/*
 * Checks that pages saved into a work file come back whole from it, and that cut, altered or
 * cancelled files leave nothing behind. Most tests fill a source Workspace, write it with
 * WriteWorkFile, then either let readStoredForm take the bytes apart or pass the file to readInto,
 * which indexes it and restores its pages into another Workspace. Indexing comes before any
 * restore, so a refused file adds no page. Files of versions 3 to 8 are built byte by byte by the
 * old* functions, and the tests compare the converted records with the values planted there.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "document/document_host.h"
#include "document/page_store.h"
#include "document/table_file.h"
#include "document/tests/document_fixture.h"
#include "document/text_page_store.h"
#include "document/work_file.h"

namespace varnel::document {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Passes page result changes from the text pages on to the page store, so that both stay in step
// as they do behind a real host. Messages are dropped. It keeps a reference, so the store must
// outlive it.
class StoreHost : public DocumentHost {
public:
    explicit StoreHost(CDrawListDlg& pages) : pages_(pages) {}
    void showMessage(const std::string&, MessageIcon) override {}
    void addPageResult(int id) override { pages_.AddPageResult(id); }
    void removePageResult(int id) override { pages_.RemovePageResult(id); }

private:
    CDrawListDlg& pages_;
};

// Builds one text record; fields not named here stay zero. The fixed size of 7 is a nonzero value
// that is easy to recognise, and rect may be -1, as in SetUp, for a letter without a rectangle.
TextChar letter(std::uint8_t lead, std::uint8_t code, std::int16_t rect) {
    TextChar c{};
    c.leadByte = lead;
    c.codeByte = code;
    c.rectIndex = rect;
    c.charSize = 7;
    return c;
}

// A work folder with its page store and text pages.
struct Workspace {
    // The subfolders are made after the members below are constructed, so the page store is built
    // while its folder may not exist yet. Creating FLD/Image also creates FLD, which the field
    // files need.
    explicit Workspace(const std::string& path) : folder(path) {
        for (const char* sub : {"TEXT", "FLT", "FLA", "FLD/Image"}) fs::create_directories(folder + "/" + sub);
    }
    std::string file(const std::string& name) const { return folder + "/" + name; }

    // The declaration order matters: members are initialised from top to bottom, pages takes
    // folder and engine, host takes pages, and texts takes both pages and host. Moving one up
    // would hand it an object that is not yet constructed.
    std::string folder;
    testing::RecordingLayoutEngine engine;
    CDrawListDlg pages{folder, engine};
    StoreHost host{pages};
    CTextPage texts{pages, host};
};

// Reads a work file (or volume) into the workspace: the ids added, or the
// index error.
WorkFileError readInto(const std::string& path, Workspace& into, std::vector<int>* ids = nullptr) {
    // Ids are appended to the vector, never cleared, so a caller can read several volumes in turn
    // and get one running list. When the index fails, the loop is skipped and the workspace stays
    // as it was.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return WorkFileError::kCannotOpen;
    WorkFileIndex index;
    const WorkFileError error = IndexWorkFile(file, index);
    if (error == WorkFileError::kNone)
        for (const WorkFilePage& page : index.pages) {
            // The same open file is used for indexing and restoring, because the index holds only
            // offsets and sizes and the part bytes are still to be read from it.
            const int id = RestoreWorkFilePage(file, page, into.pages, into.texts);
            EXPECT_GT(id, 0);
            if (ids) ids->push_back(id);
        }
    std::fclose(file);
    return error;
}

WorkFileError indexBytes(const Bytes& bytes, WorkFileIndex& index) {
    // An empty buffer is answered here because fmemopen may fail for a size of 0, and the null
    // handle would then be passed on. The truncation test relies on this for its first cut, at
    // length 0.
    if (bytes.empty()) return WorkFileError::kNotWorkFile;
    // Dropping const is harmless because the stream is opened for reading only. The stream does
    // not copy the buffer, so the bytes must live until fclose.
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
    const WorkFileError error = IndexWorkFile(file, index);
    std::fclose(file);
    return error;
}

std::vector<PageSelectItem> selectAll(const CDrawListDlg& pages) {
    std::vector<PageSelectItem> items;
    pages.GetAllPageNameList(items);
    // The list comes back with nothing selected, and WriteWorkFile saves just the selected pages;
    // NothingSelectedLeavesNoFile uses the list without this step.
    for (PageSelectItem& item : items) item.selected = 1;
    return items;
}

// Gives each test a fresh source workspace with three different pages. GoogleTest builds a new
// fixture object per test, so a test may change or reload the source without touching the others.
class WorkFileTest : public ::testing::Test {
protected:
    // Three pages: a colour page with its text, table, areas and layout
    // files; a 1-bit page without a result; a page whose image was deleted
    // but whose text stays.
    void SetUp() override {
        // A 24-bit image with the multi-level argument 1, so that the colour reduction test has
        // something to reduce. In a new store this page gets id 1, and the next two get 2 and 3.
        first = source.pages.AddPage(testing::makeDib(40, 30, 24, 300), 40, 30, 300, "/scans/p1.png", 1,
                                     kSourceImageFile, 0);
        addText(first, {letter(0x82, 0xa0, 1), letter(0, 'A', -1), letter(0, 26, 0)});
        TableFileContent table;
        table.cells.push_back(TableCellRecord{1, 1, 1, 10, 10, 0, 0, 0x01010101, 0, 0, 20, 20, 0, 0, 0, 0, 0, 10, 10,
                                              kWhiteCellColour, 0});
        table.areas.push_back(FltAreaRecord{1, 'f', 0, 12, 0, 0, 20, 20, 0, 0});
        std::string path;
        // Number 0 is used while the first page's text is the only one. The tests later find the
        // same files under text number 1, so this must stay before the third page's text is added.
        source.texts.GetTableFilePath(path, 0);
        testing::writeBytes(path, encodeTableFile(table));
        FlaRecord area{1, {}};
        // Bytes count up from 0, so a shifted or reordered copy would differ from the source when
        // the area files are compared.
        for (std::size_t i = 0; i < kFlaFieldBytes; ++i) area.field[i] = static_cast<std::uint8_t>(i);
        source.texts.GetAreaFilePath(path, 0);
        testing::writeBytes(path, encodeFlaFile(std::span(&area, 1)));
        // The small files have known lengths: 4 bytes for the fields, 3 for the companion, 100 for
        // the field image and 4 for the ruled lines. The size list in the layout test is built
        // from these numbers, so changing a length here means changing it there.
        testing::writeBytes(source.file("FLD/p1.fld"), Bytes{'F', 'L', 'D', 1});
        testing::writeBytes(source.file("FLD/p1.fld.rcg"), Bytes{'R', 'C', 'G'});
        testing::writeBytes(source.file("FLD/Image/p1.bpc"), Bytes(100, 0x5a));
        testing::writeBytes(source.file("p1.drw"), Bytes{1, 2, 3, 4});

        second = source.pages.AddPage(testing::makeDib(16, 16, 1, 200), 16, 16, 200, "/scans/p2.png", 0,
                                      kSourceImageFile, 0);
        third = source.pages.AddPage(testing::makeDib(16, 16, 1, 200), 16, 16, 200, "/scans/p3.png", 0,
                                     kSourceImageFile, 0);
        addText(third, {letter(0, 'Z', -1), letter(0, 26, 0)});
        // Deleting the image keeps the page entry and its text, so the saved record has an image
        // size of 0 but a text part. The text has to be added first for this case to arise.
        source.pages.DeletePageImage(third);
    }

    // Registers a text page for the page id, then stores its records with one zone and two
    // rectangles, so rectangle indexes 0 and 1 are valid. A failed ASSERT here leaves this
    // function only; SetUp would run on.
    void addText(int id, std::vector<TextChar> records) {
        source.texts.AddTextPage(id);
        TextPageHeader header{};
        header.pageId = static_cast<std::uint16_t>(id);
        header.engineNumber = 5;
        std::strcpy(header.fonts[0].face, "Face1");
        const std::vector<TextRect> rects = {{0, 0, 0, 0}, {1, 2, 3, 4}};
        const std::vector<ZoneRectRecord> zones = {{0, 5, 6, 7, 8}};
        ASSERT_EQ(source.texts.SaveTextPage(header, records, zones, rects, nullptr), 1);
    }

    WorkFileWriteOutcome save(const std::string& path, WorkFileWriteOptions options = {}) {
        const auto items = selectAll(source.pages);
        return WriteWorkFile(path, source.pages, source.texts, items, options);
    }

    // scratch must come before source, whose folder lies inside it. Destruction runs in reverse,
    // so the workspace is gone before the scratch folder is.
    ScratchFolder scratch;
    Workspace source{scratch.file("work")};
    int first = 0, second = 0, third = 0;
};

TEST_F(WorkFileTest, IndependentReaderFindsEveryPartAtItsOffset) {
    const std::string path = scratch.file("book.vln");
    const WorkFileWriteOutcome outcome = save(path);
    ASSERT_EQ(outcome.result, WorkFileWriteResult::kWritten);
    EXPECT_EQ(outcome.files, std::vector<std::string>{path});
    // The temporary name has the extension vl$ in place of vln. Its absence shows that the
    // finished file was renamed or the temporary removed, not just copied.
    EXPECT_FALSE(fs::exists(scratch.file("book.vl$")));

    auto form = testing::readStoredForm("work", path);
    EXPECT_EQ(form["magic"], "VLN");
    EXPECT_EQ(form["version"], "10");
    EXPECT_EQ(form["zero"], "0");
    EXPECT_EQ(form["pages"], "3");
    EXPECT_EQ(form["trailing"], "0");
    EXPECT_EQ(form["name0"], "p1.tif") << "stored without this machine's work folder";
    // Image, ruled lines, text, table, fields, XML, areas, recognition, field image.
    const Bytes image = testing::readBytes(source.file("p1.tif"));
    std::string text, table, areas;
    source.texts.GetTableFilePath(table, 1);
    source.texts.GetAreaFilePath(areas, 1);
    // The parts are listed in their stored order. The word TEXT stands in for the text size, which
    // is checked separately below and then replaced in the string that was read, so one comparison
    // covers the other eight sizes.
    const std::string expectedSizes = std::to_string(image.size()) + ",4,TEXT," +
                                      std::to_string(fs::file_size(table)) + ",4,0," +
                                      std::to_string(fs::file_size(areas)) + ",3,100";
    std::string sizes = form["sizes0"];
    // Finds the character after the second comma, which is where the third size, that of the text
    // part, begins.
    const std::size_t textAt = sizes.find(',', sizes.find(',') + 1) + 1;
    const std::size_t textEnd = sizes.find(',', textAt);
    const int textSize = std::stoi(sizes.substr(textAt, textEnd - textAt));
    // The text part is the page text file less its value count: 2 bytes shorter.
    source.texts.GetTextFilePath(text, 1);
    EXPECT_EQ(textSize + 2, static_cast<int>(fs::file_size(text)));
    sizes.replace(textAt, textEnd - textAt, "TEXT");
    EXPECT_EQ(sizes, expectedSizes);
    // Each record prints as lead byte and code byte in hex: 0x82 0xa0 gives 82a0, the letter A
    // gives 0041, and code 26 gives 001a.
    EXPECT_EQ(form["text0"], "82a0 0041 001a");
    EXPECT_EQ(form["text_trailing0"], "0");
    // The first number is the fixed bytes of the record and the second adds the parts to it. The
    // XML part is empty here, so it does not appear in the sum.
    EXPECT_EQ(form["record0"], "624 " + std::to_string(624 + image.size() + 4 + textSize + fs::file_size(table) + 4 +
                                                       fs::file_size(areas) + 3 + 100));
    EXPECT_EQ(form["entry0"], "1 1 1 40x30 300 multi 1");
    // No image and no result: only the layout parts, here none.
    EXPECT_EQ(form["sizes1"].substr(form["sizes1"].find(',', form["sizes1"].find(',') + 1)), ",0,0,0,0,0,0,0");
    EXPECT_EQ(form["text2"], "005a 001a");
    EXPECT_EQ(form["sizes2"].substr(0, 4), "0,0,");
}

TEST_F(WorkFileTest, PagesComeBackWithTheirFilesInAnotherWorkFolder) {
    const std::string path = scratch.file("book.vln");
    ASSERT_EQ(save(path).result, WorkFileWriteResult::kWritten);
    Workspace target(scratch.file("other"));
    std::vector<int> ids;
    ASSERT_EQ(readInto(path, target, &ids), WorkFileError::kNone);
    // Ids are given out anew in the target. The third page gets one as well, although it has no
    // image to restore.
    ASSERT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(testing::readBytes(target.file("p1.tif")), testing::readBytes(source.file("p1.tif")));
    EXPECT_EQ(testing::readBytes(target.file("p2.tif")), testing::readBytes(source.file("p2.tif")));
    for (const char* name : {"p1.drw", "FLD/p1.fld", "FLD/p1.fld.rcg", "FLD/Image/p1.bpc", "FLT/TEXT.0001.flt",
                             "FLA/TEXT.0001.fla"})
        EXPECT_EQ(testing::readBytes(target.file(name)), testing::readBytes(source.file(name))) << name;
    EXPECT_FALSE(fs::exists(target.file("p3.tif")));
    EXPECT_EQ(target.texts.GetTextPageCount(), 2);
    TextPageHeader header{};
    std::vector<TextChar> records;
    ASSERT_GE(target.texts.LoadTextPage(header, records, 1, nullptr, nullptr), 0);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].leadByte, 0x82);
    EXPECT_EQ(records[1].codeByte, 'A');
    EXPECT_EQ(header.pageId, 1);
    EXPECT_STREQ(header.fonts[0].face, "Face1");
    // Text numbers count text pages, not pages: the second page has no text, so number 2 belongs
    // to page 3, as the page id in the header confirms.
    ASSERT_GE(target.texts.LoadTextPage(header, records, 2, nullptr, nullptr), 0);
    EXPECT_EQ(records[0].codeByte, 'Z');
    EXPECT_EQ(header.pageId, 3);
    PageEntry entry{};
    ASSERT_EQ(target.pages.CopyPageEntry(1, entry), 1);
    // The stored name carries no folder, so the path must have been put together from the target's
    // own work folder.
    EXPECT_EQ(std::string(entry.imagePath), target.file("p1.tif"));
    EXPECT_EQ(entry.width, 40);
    EXPECT_EQ(entry.multiLevel, 1);
    EXPECT_EQ(target.pages.GetPageTextId(1), 1);
    EXPECT_EQ(target.pages.GetPageTextId(2), 0);
    EXPECT_EQ(target.pages.PageHasImage(3), 0);
}

TEST_F(WorkFileTest, ColourReductionStoresABlackAndWhitePage) {
    const std::string path = scratch.file("mono.vln");
    WorkFileWriteOptions options;
    options.reduceColour = true;
    // The reduction writes an intermediate p1.tif.tmp beside the source image, which must be gone
    // after the save. Both the stored entry and the restored bitmap are checked, because the
    // multi-level flag and the image depth could disagree.
    ASSERT_EQ(save(path, options).result, WorkFileWriteResult::kWritten);
    EXPECT_EQ(testing::readStoredForm("work", path)["entry0"], "1 1 1 40x30 300 multi 0");
    EXPECT_FALSE(fs::exists(source.file("p1.tif.tmp")));
    Workspace target(scratch.file("other"));
    ASSERT_EQ(readInto(path, target), WorkFileError::kNone);
    PageRecord record;
    ASSERT_EQ(target.pages.GetPageImageInfo(1, record, true), 1);
    EXPECT_EQ(record.dib.bitCount(), 1);
}

TEST_F(WorkFileTest, NothingSelectedLeavesNoFile) {
    std::vector<PageSelectItem> items;
    source.pages.GetAllPageNameList(items);
    const std::string path = scratch.file("none.vln");
    EXPECT_EQ(WriteWorkFile(path, source.pages, source.texts, items, {}).result, WorkFileWriteResult::kNothingToSave);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(scratch.file("none.vl$")));
}

TEST_F(WorkFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string path = scratch.file("book.vln");
    testing::writeBytes(path, Bytes{'o', 'l', 'd'});
    {
        // The limit is far below the size of the three pages: their fixed records alone take 3 x
        // 624 bytes, and with the 7-byte header that is 1879, before any part is counted. The
        // inner block ends the limit before the folder is inspected.
        testing::FileSizeLimit limit(2000);
        EXPECT_EQ(save(path).result, WorkFileWriteResult::kFileError);
    }
    // The old contents survive because the save writes to the temporary name and would replace the
    // target only at the end.
    EXPECT_EQ(testing::readBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(fs::exists(scratch.file("book.vl$")));
}

TEST_F(WorkFileTest, CancelStopsTheSaveWithoutAFile) {
    const std::string path = scratch.file("book.vln");
    int steps = 0;
    WorkFileWriteOptions options;
    // Returns true for calls 1 and 2 and false for call 3, so the save is stopped after it has
    // begun and has a temporary file to clear up.
    options.step = [&steps] { return ++steps < 3; };
    EXPECT_EQ(save(path, options).result, WorkFileWriteResult::kCancelled);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(scratch.file("book.vl$")));
}

TEST_F(WorkFileTest, VolumesSplitAtTheLimitAndReadBackAsOne) {
    struct Case {
        std::int64_t limit;
        std::vector<std::string> counts;  // page count in each volume's header
    };
    // Size of a volume that holds just the first page: the 7-byte file header plus the record
    // total. The form reads "624 total", so substr(4) skips the three digits and the space.
    const std::int64_t firstPage = [&] {
        const std::string probe = scratch.file("probe.vln");
        save(probe);
        auto form = testing::readStoredForm("work", probe);
        return 7 + std::stoll(form["record0"].substr(4));
    }();
    // The limit is tested after a page has been written, and a volume closes once its size is
    // equal to or above it. Pages are therefore never split, and a volume may be larger than the
    // limit; a limit of 1 still gives one whole page per volume.
    const Case cases[] = {
        {1, {"1", "1", "1"}},                // every page fills a volume
        {firstPage, {"1", "2"}},             // the first page reaches the limit exactly
        {firstPage + 1, {"2", "1"}},         // the second page crosses it
        {kWorkFileVolumeBytes, {"3"}},       // no split: the name as asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::string path = scratch.file("split" + std::to_string(c.limit) + ".vln");
        WorkFileWriteOptions options;
        options.volumeBytes = c.limit;
        const WorkFileWriteOutcome outcome = save(path, options);
        ASSERT_EQ(outcome.result, WorkFileWriteResult::kWritten);
        ASSERT_EQ(outcome.files.size(), c.counts.size());
        Workspace target(scratch.file("from" + std::to_string(c.limit)));
        std::vector<int> ids;
        for (std::size_t v = 0; v < c.counts.size(); ++v) {
            // Several volumes are numbered from 1 before the extension, such as split1_1.vln and
            // split1_2.vln. A single volume keeps the name that was asked for.
            const std::string expected =
                c.counts.size() == 1 ? path : scratch.file("split" + std::to_string(c.limit) + "_" + std::to_string(v + 1) + ".vln");
            EXPECT_EQ(outcome.files[v], expected);
            EXPECT_EQ(testing::readStoredForm("work", expected)["pages"], c.counts[v]);
            ASSERT_EQ(readInto(expected, target, &ids), WorkFileError::kNone);
        }
        // The volumes are read one after another into the same workspace, so the ids must run on
        // across them in the original page order.
        EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(testing::readBytes(target.file("p2.tif")), testing::readBytes(source.file("p2.tif")));
        EXPECT_EQ(target.texts.GetTextPageCount(), 2);
        if (c.counts.size() > 1) {
            EXPECT_FALSE(fs::exists(path));
        }
        EXPECT_FALSE(fs::exists(WorkFileTemporaryName(path)));
    }
}

TEST_F(WorkFileTest, EveryTruncationAndSampledBitFlipIsRefusedOrReadWhole) {
    const std::string path = scratch.file("small.vln");
    ASSERT_EQ(save(path).result, WorkFileWriteResult::kWritten);
    const Bytes whole = testing::readBytes(path);
    WorkFileIndex index;
    ASSERT_EQ(indexBytes(whole, index), WorkFileError::kNone);
    // Goes through each shorter length from 0 to one byte less than the file. None may be
    // accepted, because the index checks that the parts it lists lie inside the file.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        WorkFileIndex partial;
        ASSERT_NE(indexBytes(cut, partial), WorkFileError::kNone) << "cut at " << length;
    }
    // The fixed seed repeats the same flips on each run with a given standard library, so a
    // reported bit can be tried again. The distribution's upper bound is inclusive, hence the
    // minus 1.
    std::mt19937 random(60);
    std::uniform_int_distribution<std::size_t> at(0, whole.size() * 8 - 1);
    int readWhole = 0;
    for (int flip = 0; flip < 400; ++flip) {
        Bytes damaged = whole;
        const std::size_t bit = at(random);
        // Bit 19, for example, is byte 2 with mask 0x08, since 19 / 8 is 2 and 19 % 8 is 3.
        damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        const std::string flipped = scratch.file("flipped.vln");
        testing::writeBytes(flipped, damaged);
        Workspace target(scratch.file("flip"));
        std::FILE* file = std::fopen(flipped.c_str(), "rb");
        WorkFileIndex read;
        if (IndexWorkFile(file, read) == WorkFileError::kNone) {
            // Read whole: every page restores, inside the work folder.
            ++readWhole;
            for (const WorkFilePage& page : read.pages) {
                // A flip that names a page twice meets the duplicate check first.
                if (target.pages.FindPageByImageName(page.stem) != 0) continue;
                EXPECT_EQ(page.stem.find('/'), std::string::npos);
                // Only a flip in the page image can refuse the page: its
                // header no longer names an image within the limits.
                const std::size_t imageAt = static_cast<std::size_t>(page.offsets[kPartImage]);
                // Half-open range: the byte at imageAt belongs to the image, the one at imageAt
                // plus its size to the next part. For a page without an image the range is empty,
                // so no flip counts as being in it.
                const bool inImage = bit / 8 >= imageAt && bit / 8 < imageAt + page.sizes[kPartImage];
                // A positive result is the new page id and 0 is a refusal of the page. A negative
                // result would fail the test in both branches.
                const int id = RestoreWorkFilePage(file, page, target.pages, target.texts);
                if (inImage)
                    EXPECT_GE(id, 0) << "bit " << bit;
                else
                    EXPECT_GT(id, 0) << "bit " << bit;
            }
        }
        std::fclose(file);
        // The folder name is the same in each round, so it is removed to keep images and layout
        // files of one flip from being found in the next.
        fs::remove_all(target.folder);
    }
    // Layout bytes and most image bytes carry no checks of their own: some flips read.
    EXPECT_GT(readWhole, 0);
    // Makes sure the folder is not empty, since the loop below would pass without checking
    // anything. That loop then allows just the source folder and the .vln files, so a restore that
    // wrote elsewhere in the scratch folder is noticed.
    EXPECT_EQ(fs::directory_iterator(scratch.path()) == fs::directory_iterator(), false);
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        EXPECT_TRUE(entry.path().filename() == "work" || entry.path().extension() == ".vln") << entry.path();
}

TEST(WorkFileNames, StoredImageNamesStayInTheWorkFolder) {
    // A backslash path is cut down to its last name, so C:\Documents\Work\scan007.tif gives
    // scan007, and just the last extension goes, so page.1.tif gives page.1. A forward slash, a
    // ".." component at any place, a control character or an empty last name refuses the whole
    // name instead of being trimmed.
    const struct {
        const char* stored;
        const char* stem;  // empty: refused
    } cases[] = {
        {"p1.tif", "p1"},
        {"C:\\Documents\\Work\\scan007.tif", "scan007"},
        {"page.1.tif", "page.1"},
        {"../../x", ""},
        {"/etc/passwd", ""},
        {"sub/p1.tif", ""},
        {"..\\x.tif", ""},
        {"C:\\Work\\..\\..\\x.tif", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"C:\\Work\\", ""},
        {"a\tb.tif", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeStoredImageStem(c.stored), c.stem) << c.stored;
}

TEST_F(WorkFileTest, NameLeadingOutOfTheWorkFolderMakesTheFileDamaged) {
    const std::string path = scratch.file("book.vln");
    ASSERT_EQ(save(path).result, WorkFileWriteResult::kWritten);
    const Bytes good = testing::readBytes(path);
    for (const char* name : {"../../x", "/etc/passwd", "../x.tif"}) {
        Bytes evil = good;
        // Adds up to 31, the offset of the image name in the first page's entry. It holds for the
        // first record only, because later ones start after parts of varying size.
        constexpr std::size_t kNameAt = 7 + 8 + 16;  // header, record sizes, entry fields
        // The name field is cleared first, so the bytes copied next are followed by zeros and no
        // rest of the old name remains.
        std::memset(evil.data() + kNameAt, 0, kPathBytes);
        std::memcpy(evil.data() + kNameAt, name, std::strlen(name));
        const std::string evilPath = scratch.file("evil/deep/evil.vln");
        // The workspace lies two folders down so that the names resolve inside the scratch folder:
        // from evil/deep/work, "../../x" would be evil/x and "../x.tif" would be evil/deep/x.tif.
        // The checks below look at just those places.
        fs::create_directories(scratch.file("evil/deep"));
        testing::writeBytes(evilPath, evil);
        Workspace target(scratch.file("evil/deep/work"));
        EXPECT_EQ(readInto(evilPath, target), WorkFileError::kDamaged) << name;
        // The second and third pages still have good names, yet they are not added either: one bad
        // name refuses the file as a whole.
        EXPECT_EQ(target.pages.entryCount(), 0);
        EXPECT_FALSE(fs::exists(scratch.file("evil/x"))) << name;
        EXPECT_FALSE(fs::exists(scratch.file("evil/x.tif"))) << name;
        EXPECT_FALSE(fs::exists(scratch.file("evil/deep/x.tif"))) << name;
        EXPECT_FALSE(fs::exists(target.file("passwd.tif"))) << name;
    }
}

TEST_F(WorkFileTest, DamagedFileAddsNoPageAndKeepsThePagesThere) {
    const std::string path = scratch.file("book.vln");
    ASSERT_EQ(save(path).result, WorkFileWriteResult::kWritten);
    Bytes damaged = testing::readBytes(path);
    damaged.pop_back();  // the last page's last part is short
    testing::writeBytes(path, damaged);
    const int before = source.pages.entryCount();
    // Reads into the source workspace itself, which already holds three pages. The first two
    // records of the file are complete, so an unchanged count shows that nothing is restored until
    // the whole file has been indexed.
    EXPECT_EQ(readInto(path, source), WorkFileError::kDamaged);
    EXPECT_EQ(source.pages.entryCount(), before);
    EXPECT_EQ(source.texts.GetTextPageCount(), 2);
}

TEST(WorkFileHeader, MagicAndVersionAreChecked) {
    // The seven header bytes are three of magic, the version, a byte that must be 0, and the page
    // count with its low byte first. Magic is judged first, so two wrong bytes are kNotWorkFile,
    // while a right magic and version with the count missing is kDamaged.
    const struct {
        Bytes bytes;
        WorkFileError expected;
    } cases[] = {
        {{'V', 'L', 'N', 10, 0, 0, 0}, WorkFileError::kNone},
        {{'V', 'L', 'P', 10, 0, 0, 0}, WorkFileError::kNone},
        {{'V', 'L', 'X', 10, 0, 0, 0}, WorkFileError::kNotWorkFile},
        {{'V', 'L', 'N', 9, 0, 0, 0}, WorkFileError::kWrongVersion},
        {{'V', 'L', 'N', 2, 0, 0, 0}, WorkFileError::kWrongVersion},
        {{'V', 'L', 'N', 10, 1, 0, 0}, WorkFileError::kWrongVersion},
        {{'V', 'L', 'N', 10, 0, 1, 0}, WorkFileError::kDamaged},        // a page the file does not hold
        {{'V', 'L', 'N', 10, 0, 0xff, 0xff}, WorkFileError::kDamaged},  // 65535 pages in 7 bytes
        {{'V', 'L', 'N', 10}, WorkFileError::kDamaged},
        {{'B', 'M'}, WorkFileError::kNotWorkFile},
    };
    for (const auto& c : cases) {
        WorkFileIndex index;
        EXPECT_EQ(indexBytes(c.bytes, index), c.expected) << c.bytes.size();
    }
}

// ---- Older versions, made from the tables of their forms ----

struct OldWriter {
    // The calls append to this buffer in order, and integers go in with the low byte first. i16
    // keeps the low 16 bits of its argument.
    Bytes out;
    void i16(int v) { ByteWriter(out).i16(static_cast<std::int16_t>(v)); }
    void i32(std::int32_t v) { ByteWriter(out).i32(v); }
    void bytes(const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
    void zeros(std::size_t n) { out.insert(out.end(), n, 0); }
};

// An entry of the version's size with a recognisable name and values.
Bytes oldEntry(std::size_t size) {
    // Multi-byte fields are set through their low byte, as the values are below 256 and the rest
    // is zero. The id 4 and the foreign folder in the name are there to be replaced: the version
    // test expects id 1 and a path in the target folder.
    Bytes e(size, 0);
    ByteWriter w(e);
    e[0] = 4;        // page id 4
    e[2] = 1;        // one result
    e[4] = 4;        // text id
    e[6] = 20;       // width
    e[8] = 10;       // height
    e[10] = 200;     // resolution
    e[12] = 1;       // done
    const char name[] = "C:\\OLD\\WORK\\old007.tif";
    std::memcpy(e.data() + 16, name, sizeof name);
    e[560] = 1;      // multi-level
    // The entry grew over the versions, so later fields are written only if the size has room for
    // them. The version test expects the mode 7 from version 5 on and the inverted flag from
    // version 7 on, with defaults before that.
    if (size >= 568) e[564] = 7;   // binarisation mode
    if (size >= 576) e[572] = 1;   // extract inverted
    return e;
}

// A text part of the version: zone, rectangles, header and two records.
Bytes oldTextPart(int version) {
    OldWriter w;
    w.zeros(260);
    w.i16(1);
    // One zone: a 16-bit number followed by four 32-bit edges. The two rectangles after it have no
    // number, just eight 32-bit values.
    w.i16(0), w.i32(1), w.i32(2), w.i32(3), w.i32(4);
    w.i16(2);
    for (int i = 0; i < 8; ++i) w.i32(i);
    const std::size_t headerBytes = version == 3 ? 2116 : version == 4 ? 2100 : 182;
    Bytes header(headerBytes, 0);
    header[0] = 2;  // records
    if (version <= 4) {
        // The version 3 header is 16 bytes longer than that of version 4 (2116 against 2100), and
        // the font fields sit that much further back: the face is at 2062 instead of 2046.
        const std::size_t shift = version == 3 ? 16 : 0;
        std::memcpy(header.data() + 2046 + shift, "FixedSys", 8);
        header[2082 + shift] = 12;   // point size
        header[2086 + shift] = 0x90; // weight 400
        header[2086 + shift + 1] = 0x01;
        header[2090 + shift] = 1;    // italic
        header[2098 + shift] = 9;    // page id at 180
    } else {
        std::memcpy(header.data() + 50, "Gothic", 6);
        header[154] = 11;            // point size
        // The weight is stored low byte first: 0xbc + 0x02 x 256 = 188 + 512 = 700. In the older
        // branch 0x90 + 0x01 x 256 gives 400.
        header[158] = 0xbc;          // weight 700
        header[159] = 0x02;
        header[180] = 9;
    }
    w.bytes(header);
    const std::size_t recordBytes = version == 3 ? 6 : version == 4 ? 18 : version == 8 ? 14 : 12;
    for (const std::uint8_t code : {std::uint8_t{'Q'}, std::uint8_t{26}}) {
        // Bytes not set below hold 0xee, so the version test can tell a field copied from the
        // file, which reads 0xeeee, from one that the conversion filled with its own value.
        Bytes record(recordBytes, 0xee);
        record[0] = 0;
        record[1] = code;
        record[2] = 1;
        record[3] = 0;
        w.bytes(record);
    }
    return w.out;
}

Bytes oldTablePart(int version) {
    OldWriter w;
    // Cells grew from 44 to 48 to 54 bytes. The shorter ones have no colour, and the version test
    // expects white for versions 4 and 5 but the stored 0 from version 6 on.
    const std::size_t cellBytes = version == 3 ? 44 : version <= 5 ? 48 : 54;
    w.i16(1);
    Bytes cell(cellBytes, 0);
    cell[0] = 1, cell[2] = 1, cell[4] = 1;  // table, row, column
    cell[6] = 10, cell[8] = 10;            // display size
    cell[14] = 0x11 | 0x40;                // border word: top level 2, bottom level 1
    cell[26] = 30, cell[30] = 30;          // table right and bottom
    w.bytes(cell);
    // Version 3 ends after the cells, without even the counts of areas and separators, so the
    // reader must not expect them.
    if (version == 3) return w.out;
    // The size does not simply grow: version 6 has the longest area record, 32 bytes, and later
    // versions go back to 28. The filler 0x11 would show up in the heading mark or language if old
    // bytes were taken for them.
    const std::size_t areaBytes = version <= 5 ? 24 : version == 6 ? 32 : 28;
    w.i16(1);
    Bytes area(areaBytes, 0x11);
    area[0] = 1, area[1] = 0;
    w.bytes(area);
    w.i16(1);
    w.bytes(Bytes(24, 0x22));
    return w.out;
}

Bytes oldAreaPart(int version) {
    OldWriter w;
    w.i16(1);
    // From version 6 on the record is the area number followed by the field bytes in the current
    // size, so it needs no conversion. The older records below have a layout of their own.
    if (version >= 6) {
        w.i16(1);
        w.bytes(Bytes(kFlaFieldBytes, 0x33));
        return w.out;
    }
    const bool oldest = version <= 4;
    Bytes r(oldest ? 86 : 94, 0);
    r[0] = 1;                         // area number
    // 0xfffe is -2 in 16 bits. The converted field is 32 bits wide, so a copy without sign
    // extension would read 65534.
    r[2] = 0xfe, r[3] = 0xff;         // left -2
    r[6] = 50;                        // right
    r[10] = 2;                        // order
    // Up to version 4 the border sides are packed as bits into the value at 28; version 5 stores a
    // separate number for each side. The attributes therefore start at 42 in one and at 46 in the
    // other.
    if (oldest) {
        r[28] = 0x01 | 0x20 | 0x40;   // top level 1, right level 2, bottom level 2? (0x40 >= 16)
    } else {
        r[28] = 1, r[30] = 9, r[32] = 4, r[34] = 1;
    }
    const std::size_t attrAt = oldest ? 42 : 46;
    // Each attribute byte is 100 plus its old position, so a converted byte tells where it came
    // from: 103 was old attribute byte 3. Values below 100 in the result were not copied from
    // here.
    for (std::size_t i = attrAt; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i - attrAt + 100);
    w.bytes(r);
    return w.out;
}

// A 1 x 1 gray TIFF, the least image part a page can have.
Bytes tinyTiff() {
    OldWriter w;
    w.out = {'I', 'I', 42, 0};
    w.i32(8);
    // The pixel lies at 110: 8 header bytes, 2 for the entry count, 8 entries of 12 bytes and 4
    // for the next-directory offset. Adding a tag moves it by 12, so the value of tag 273 must
    // change too. TIFF wants the tags in ascending order.
    const std::uint16_t tags[][2] = {{256, 1}, {257, 1}, {258, 8}, {259, 1}, {262, 1}, {273, 110}, {278, 1}, {279, 1}};
    w.i16(8);
    for (const auto& [tag, value] : tags) {
        w.i16(static_cast<std::int16_t>(tag));
        w.i16(tag == 273 ? 4 : 3);  // strip offset LONG, the others SHORT
        w.i32(1);
        w.i32(value);
    }
    w.i32(0);
    w.bytes(Bytes{0x80});
    return w.out;
}

// The XML part older writers could carry.
Bytes oldXmlPart() { return {'<', 'x', '/', '>'}; }

Bytes oldWorkFile(int version) {
    std::size_t recordBytes = 0, entryBytes = 0;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns Bytes.
    EXPECT_TRUE(WorkFileRecordSizes(version, recordBytes, entryBytes));
    const Bytes image = tinyTiff();  // copied; only its header is read
    const Bytes text = oldTextPart(version), table = oldTablePart(version), areas = oldAreaPart(version);
    const Bytes fields{'o', 'l', 'd'}, xml = oldXmlPart();
    OldWriter w;
    w.out = {'V', 'L', 'N', static_cast<std::uint8_t>(version), 0, 1, 0};
    const bool oldest = version <= 4;
    // Versions 3 and 4 keep the areas one slot later and have no field image.
    const std::vector<Bytes> slots =
        oldest ? std::vector<Bytes>{image, {}, text, table, fields, xml, {}, areas, {'r'}}
               : std::vector<Bytes>{image, {}, text, table, fields, xml, areas, {'r'}, {'b'}};
    // The total starts with the fixed record bytes and adds the nine parts, the same sum that the
    // layout test checks for a new file. A wrong total would make the index refuse the file before
    // any conversion is tested.
    std::int32_t total = static_cast<std::int32_t>(recordBytes);
    for (const Bytes& s : slots) total += static_cast<std::int32_t>(s.size());
    w.i32(static_cast<std::int32_t>(recordBytes));
    w.i32(total);
    w.bytes(oldEntry(entryBytes));
    // The sizes of the parts come as one table before the first part, and the two loops must run
    // over the slots in the same order.
    for (const Bytes& s : slots) w.i32(static_cast<std::int32_t>(s.size()));
    for (const Bytes& s : slots) w.bytes(s);
    return w.out;
}

TEST(WorkFileVersions, OlderVersionsAreReadWithTheirRecordsConverted) {
    for (const int version : {3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(version);
        ScratchFolder scratch;
        const std::string path = scratch.file("old.vln");
        testing::writeBytes(path, oldWorkFile(version));
        Workspace target(scratch.file("work"));
        std::vector<int> ids;
        ASSERT_EQ(readInto(path, target, &ids), WorkFileError::kNone);
        ASSERT_EQ(ids, std::vector<int>{1});
        PageEntry entry{};
        ASSERT_EQ(target.pages.CopyPageEntry(1, entry), 1);
        EXPECT_EQ(std::string(entry.imagePath), target.file("old007.tif"));
        EXPECT_EQ(entry.width, 20);
        EXPECT_EQ(entry.binarizeMode, version <= 4 ? kBinarizeOrdinary : 7);
        EXPECT_EQ(entry.multiLevel, version == 3 ? 0 : 1);
        EXPECT_EQ(entry.extractInverted, version >= 7 ? 1 : 0);
        EXPECT_TRUE(fs::exists(target.file("old007.tif")));
        // The field file of older versions is not taken; its companion is.
        EXPECT_EQ(fs::exists(target.file("FLD/old007.fld")), false);
        EXPECT_EQ(testing::readBytes(target.file("FLD/old007.fld.rcg")), Bytes{'r'});
        EXPECT_EQ(fs::exists(target.file("FLD/Image/old007.bpc")), version >= 5);
        // The XML part is put aside in the work folder, not used.
        EXPECT_EQ(testing::readBytes(target.file("XML/$xmlfile.tmp")), oldXmlPart());

        TextPageHeader header{};
        std::vector<TextChar> records;
        std::vector<TextRect> rects;
        ASSERT_EQ(target.texts.LoadTextPage(header, records, 1, &rects, nullptr), 2);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].codeByte, 'Q');
        EXPECT_EQ(records[0].rectIndex, 1);
        EXPECT_EQ(records[1].codeByte, 26);
        // Version 4 records are long enough to bring their own size and class, so the filler comes
        // through. The other versions get the defaults 10 and 0.
        EXPECT_EQ(records[0].charSize, version == 4 ? static_cast<std::int16_t>(0xeeee) : 10);
        EXPECT_EQ(records[0].charClass, version == 4 ? static_cast<std::int16_t>(0xeeee) : 0);
        const struct {
            bool applies;
            std::int32_t value, expected;
        } kept[] = {
            {version == 3, records[0].areaNo, 0},
            {version >= 5 && version <= 7, records[0].typeface, 0},
            {version == 8, records[0].letterColor, static_cast<std::int32_t>(0xeeeeeeee)},
        };
        // Only the rows that fit the version are compared. The filler must not reach areaNo or
        // typeface in the versions named, whereas in version 8 the letter colour is copied as
        // stored.
        for (const auto& k : kept)
            if (k.applies) {
                EXPECT_EQ(k.value, k.expected);
            }
        // No field of the old header was set to 3, so this number is supplied by the conversion.
        // The stored page id 9 is likewise replaced by the id that the page got on restoring.
        EXPECT_EQ(header.engineNumber, 3);
        EXPECT_EQ(header.pageId, 1) << "the page's new id";
        if (version <= 4) {
            EXPECT_STREQ(header.fonts[0].face, "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9") << "FixedSys becomes Mincho";
            // The old header holds one font, while the new one has several slots. Weight and
            // italic are checked on a later slot to show that they were spread beyond the first.
            EXPECT_STREQ(header.fonts[2].face, "Century");
            EXPECT_EQ(header.fonts[1].charset, 128);
            EXPECT_EQ(header.pointSize, 12);
            EXPECT_EQ(header.fonts[2].weight, 400);
            EXPECT_EQ(header.fonts[2].italic, 1);
        } else {
            EXPECT_STREQ(header.fonts[0].face, "Gothic");
            EXPECT_EQ(header.pointSize, 11);
            EXPECT_EQ(header.fonts[1].weight, 700);
        }

        std::string tablePath, areaPath;
        target.texts.GetTableFilePath(tablePath, 1);
        target.texts.GetAreaFilePath(areaPath, 1);
        TableFileContent table;
        ASSERT_EQ(decodeTableFile(testing::readBytes(tablePath), table), kFltOk);
        ASSERT_EQ(table.cells.size(), 1u);
        // Versions 3 and 4 have their border word translated; from version 5 on the stored 0x11 |
        // 0x40 = 0x51 is kept unchanged.
        const bool borderRebuilt = version == 3 || version == 4;
        EXPECT_EQ(table.cells[0].border, borderRebuilt ? 0x00020002 : 0x51);
        if (version != 3) {
            EXPECT_EQ(table.cells[0].colour, version >= 6 ? 0 : kWhiteCellColour);
        }
        if (version == 3) {
            EXPECT_EQ(table.separators.size(), 0u);
        } else {
            ASSERT_EQ(table.areas.size(), 1u);
            if (version != 6) {
                EXPECT_EQ(table.areas[0].headingMark, 0);
            }
            if (version <= 5) {
                EXPECT_EQ(table.areas[0].language, 0);
            }
            ASSERT_EQ(table.separators.size(), 1u);
            EXPECT_EQ(table.separators[0].left, 0x22222222);
        }
        std::vector<FlaRecord> areas;
        ASSERT_EQ(decodeFlaFile(testing::readBytes(areaPath), areas), kFltOk);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].areaNumber, 1);
        if (version <= 5) {
            // Walks the converted field in order: left, top, right and bottom, then the order,
            // each 32 bits, which ends at byte 20.
            ByteReader field(std::span<const std::uint8_t>(areas[0].field, kFlaFieldBytes));
            EXPECT_EQ(field.i32(), -2) << "left sign-extended";
            field.skip(4);
            EXPECT_EQ(field.i32(), 50);
            field.skip(4);
            EXPECT_EQ(field.i32(), 2) << "order";
            // Skips 26 bytes, from 20 to 46, where the four 16-bit border sides begin.
            field.skip(5 * 4 + 3 * 2);
            // The four reads depend on their order. Inside braces they are evaluated from left to
            // right, which would not be guaranteed for function arguments.
            const std::int16_t sides[4] = {field.i16(), field.i16(), field.i16(), field.i16()};
            if (version <= 4) {
                EXPECT_EQ(sides[0], 1);
                EXPECT_EQ(sides[1], 9);
                EXPECT_EQ(sides[2], 9);
                EXPECT_EQ(sides[3], 4);
            } else {
                EXPECT_EQ(sides[1], 9);
            }
            // The attributes begin at byte 64 of the field. Results such as 3 and 1 at positions
            // 5, 8 and 35 lie below 100, so they are set by the conversion and not moved over from
            // the old bytes.
            const std::uint8_t* attr = areas[0].field + 64;
            EXPECT_EQ(attr[0], 100);
            EXPECT_EQ(attr[5], 3);
            EXPECT_EQ(attr[8], 1);
            EXPECT_EQ(attr[35], 1);
            // The same new position is filled from old byte 3 up to version 4 and from old byte 4
            // in version 5, so the two versions need separate position maps.
            EXPECT_EQ(attr[10], version <= 4 ? 103 : 104);
            EXPECT_EQ(attr[17], version <= 4 ? 110 : 111);
            EXPECT_EQ(attr[23], 116);
            EXPECT_EQ(attr[38], 130);
            EXPECT_EQ(attr[40], 130);
            EXPECT_EQ(attr[53], 143);
            EXPECT_EQ(attr[54], 0);
            if (version <= 4) {
                EXPECT_EQ(attr[15], 2);
            }
        }
    }
}

TEST(WorkFileVersions, VersionThreeTableGetsAreasFromTheText) {
    ScratchFolder scratch;
    const std::string path = scratch.file("old.vln");
    testing::writeBytes(path, oldWorkFile(3));
    Workspace target(scratch.file("work"));
    ASSERT_EQ(readInto(path, target), WorkFileError::kNone);
    std::string tablePath;
    target.texts.GetTableFilePath(tablePath, 1);
    // Reads the stored table with the independent reader, which expects the current record sizes.
    // Cells left at the 44 bytes of version 3, or missing area and separator counts, would upset
    // the count of trailing bytes.
    auto form = testing::readStoredForm("flt", tablePath);
    EXPECT_EQ(form["cells"], "1");
    EXPECT_EQ(form["trailing"], "0") << "54-byte cells, areas and separators";
}

// Work files whose page image part is far larger than its entry says (a
// deflate TIFF of 40000 x 40000 pixels in 23 KB, a 1-bit 65535 x 65535 one):
// the page is refused on the image's header, with nothing decoded and no
// file left behind, as the same TIFF opened as an image file is.
TEST(WorkFileImages, PageImagesPastTheImageLimitsAreRefusedUnread) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    // The sample files are found through the environment, so a run without the variable fails here
    // instead of passing with nothing checked.
    ASSERT_NE(shared, nullptr);
    for (const char* name : {"work_image_bomb_40000x40000.vln", "work_image_1bit_65535x65535.vln"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(shared) + "/data/hostile/readers-2/" + name;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        WorkFileIndex index;
        // The index must succeed, as it looks at the structure of the work file and not into the
        // images. The refusal is left to RestoreWorkFilePage.
        ASSERT_EQ(IndexWorkFile(file, index), WorkFileError::kNone);
        ASSERT_EQ(index.pages.size(), 1u);
        ScratchFolder scratch;
        Workspace target{scratch.file("work")};
        // Returns 0, the refusal value. Decoding would be costly: 65535 x 65535 pixels at 1 bit
        // need 8192 bytes a row, about 537 MB in all.
        EXPECT_EQ(RestoreWorkFilePage(file, index.pages[0], target.pages, target.texts), 0);
        std::fclose(file);
        EXPECT_EQ(target.pages.entryCount(), 0);
        EXPECT_FALSE(fs::exists(MakeWorkTiffPath(target.pages.workFolder(), index.pages[0].stem)));
    }
}

}  // namespace
}  // namespace varnel::document
