// The text document taking recognition results: new pages, appends with area
// renumbering and the record cap, and the close prompt.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/stored_bytes.h"
#include "document/table_file.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

// A result of n records whose every third record ends an area.
ResultBuilder resultOf(int n) {
    ResultBuilder r;
    // The loop runs on the record count, not on i, so n includes the area ends. resultOf(3) is two
    // characters and an area end; resultOf(19999) stops at i = 19998, a multiple of 3, and so ends
    // on a character with no area end after it.
    for (int i = 0; r.records.size() < static_cast<std::size_t>(n); ++i) {
        if (i % 3 == 2) r.areaEnd(1);
        else r.character("a", {10, 10, 20, 20});
    }
    return r;
}

class TextDocumentTest : public SavedPagesTest {
protected:
    // Gives the page a single 'd' area and returns the page's id, which append() needs in order to
    // add to that same page.
    int pageWith(const ResultBuilder& r) {
        Fld* list = fields.list();
        fields.add(list, 'd', 0, 0, 900, 700);
        return addPageWithResult("page.tif", r, list);
    }
    int append(const ResultBuilder& r, int id) {
        return doc.InsertRecognitionResult(r.records, r.rects, id, {}, 0, 200, kInsertAppend);
    }
};

TEST_F(TextDocumentTest, AResultWithNoRecordsStillMakesItsTextPage) {
    const int id = pageWith(ResultBuilder{});
    EXPECT_EQ(textPages.GetTextPageCount(), 1);
    // An empty result still leaves one record, the closing kTextEnd. Every count in these tests is
    // therefore one higher than the number of records handed in.
    EXPECT_EQ(doc.recordCount(), 1);
    EXPECT_EQ(doc.records()[0].codeByte, kTextEnd);
    std::string path;
    ASSERT_EQ(textPages.GetTextFilePath(path, 1), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(pages.GetResultPageNumber(id), 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(TextDocumentTest, OverwritingAPageWithoutTextTakesTheResultAsANewPage) {
    const document::PackedDib dib = document::testing::makeDib(100, 100, 24, 200);
    // The page goes in through AddPage alone, so it has an image but no text page when the
    // overwrite arrives. The areas must be handed to the engine here, before the result is
    // inserted.
    const int id = pages.AddPage(dib, 100, 100, 200, "page.tif", 0, kSourceImageFile, 0);
    Fld* list = fields.list();
    fields.add(list, 'd', 0, 0, 90, 90);
    engine.fields = list;
    const ResultBuilder r = resultOf(3);
    EXPECT_EQ(doc.InsertRecognitionResult(r.records, r.rects, id, {}, 0, 200, kInsertOverwrite), 1);
    EXPECT_EQ(textPages.GetTextPageCount(), 1);
    std::vector<TextChar> stored;
    // Three records from resultOf(3) plus the closing kTextEnd.
    EXPECT_EQ(doc.LoadTextPageRecords(stored, 1), 4) << "the page file holds the result";
}

TEST_F(TextDocumentTest, AppendingPastTheRecordCapCutsAtTheLastAreaEndThatFits) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> appended;  // codes: 'a' a character, 2 an area end
        int expectedCount;
    } rows[] = {
        // 20,000 records leave room for two: the result is cut after its area end at index 1.
        {"area end among the first two", {'a', 2, 'a', 'a', 2}, 20002},
        {"no area end among the first two: nothing is appended", {'a', 'a', 2, 'a'}, 20000},
        {"a result that fits is taken whole", {'a', 2}, 20002},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host.messages.clear();
        // Each row needs a fresh document and an empty message list, because the counts below are
        // absolute and would otherwise include the previous row's page and messages.
        doc.OnNewDocument();
        const int id = pageWith(resultOf(19999));
        // 19,999 records and the closing kTextEnd. The rows' expected counts hold only from
        // exactly this start.
        ASSERT_EQ(doc.recordCount(), 20000);
        ResultBuilder more;
        for (std::uint8_t code : row.appended) {
            if (code == 2) more.areaEnd(1);
            else more.character("b", {30, 30, 40, 40});
        }
        // The call returns 1 in all three rows, even when nothing could be appended; only the
        // message tells the user that text was dropped.
        EXPECT_EQ(append(more, id), 1);
        EXPECT_EQ(doc.recordCount(), row.expectedCount);
        // The end record stays single and last after an append: 19,999 old records, 2 new ones and
        // one kTextEnd make 20,002.
        EXPECT_EQ(doc.records().back().codeByte, kTextEnd);
        // Room is left for two records, so a row with more than two is one that gets cut. This
        // shortcut holds only while the starting count stays at 20,000.
        const bool cut = row.appended.size() > 2;
        EXPECT_EQ(host.messages.size(), cut ? 1u : 0u);
        TextPageHeader header{};
        std::vector<TextChar> stored;
        ASSERT_GE(textPages.LoadTextPage(header, stored, pages.GetResultPageNumber(id), nullptr, nullptr), 0);
        EXPECT_EQ(static_cast<int>(stored.size()), row.expectedCount) << "the page file holds the same text";
    }
}

TEST_F(TextDocumentTest, AppendingRenumbersAreasAndShiftsRectangles) {
    ResultBuilder first;
    first.line("ab", 10, 10, 20);
    first.areaEnd(1);
    first.line("c", 10, 40, 20);
    first.areaEnd(2);
    const int id = pageWith(first);
    const int oldRects = doc.charRectCount();
    // Three characters and the placeholder at index 0, which belongs to no character.
    ASSERT_EQ(oldRects, 4);

    ResultBuilder second;
    second.line("d", 10, 70, 20);
    second.areaEnd(1);
    // The sign marks the engine and must survive the shift, so the old rectangle count has to be
    // added to the index's magnitude, not to the signed value.
    second.records[0].rectIndex = static_cast<std::int16_t>(-second.records[0].rectIndex);  // a Latin-engine character
    EXPECT_EQ(append(second, id), 1);

    const auto records = doc.records();
    // The end of the text is now d, one more record from its line, the area end and kTextEnd,
    // hence the offsets 4 and 2 from the size.
    const TextChar& d = records[records.size() - 4];
    // The old rectangles fill indexes 0 to 3 and the appended placeholder takes 4, so d's
    // rectangle moves from 1 to 5 and its record holds -5.
    EXPECT_EQ(d.rectIndex, -(1 + oldRects));
    const TextChar& areaEnd = records[records.size() - 2];
    EXPECT_EQ(areaEnd.codeByte, kTextAreaEnd);
    EXPECT_EQ(areaEnd.areaNo, 3) << "after the old text's largest area number";
    // The appended placeholder becomes (1,1,1,1), so the rectangles count across the seam.
    EXPECT_EQ(doc.charRects()[static_cast<std::size_t>(oldRects)].bottom, 1);
    // Counting the rectangles themselves must give the same number as the document's own count,
    // here 6: four old ones, the placeholder and d's.
    EXPECT_EQ(CountCharRects(doc.charRects()), doc.charRectCount());
}

TEST_F(TextDocumentTest, ClosePromptSavesOnlyWhenAskedTo) {
    pageWith(resultOf(6));
    const struct {
        const char* name;
        Answer answer;
        std::string chosenPath;
        // SaveModified returns 1 when closing may go on and 0 when the document must stay open.
        int expected;
        bool stillModified;
    } rows[] = {
        {"cancel keeps the document open", Answer::kCancel, "", 0, true},
        {"yes with the dialog cancelled keeps it open", Answer::kYes, "", 0, true},
        {"no closes without saving", Answer::kNo, "", 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set again for each row, since answering no clears the flag and the next row has to start
        // from a modified document.
        doc.SetModifiedFlag(true);
        host.answers = {row.answer};
        host.chosenPath = row.chosenPath;
        EXPECT_EQ(commands.SaveModified(), row.expected);
        EXPECT_EQ(doc.IsModified(), row.stillModified);
    }
    // Yes with a path chosen is the one case that both writes a file and lets the document close.
    doc.SetModifiedFlag(true);
    host.answers = {Answer::kYes};
    host.chosenPath = out("closing.txt");
    EXPECT_EQ(commands.SaveModified(), 1);
    EXPECT_TRUE(std::filesystem::exists(host.chosenPath));
}

TEST_F(TextDocumentTest, ColumnGutterLiesInTheWidestEmptyBandOfTheMiddleThird) {
    const struct {
        const char* name;
        std::vector<FltAreaRecord> areas;
        // The x coordinate of the gutter, or 0 when there is none. In the first row the areas end
        // at 400 and start again at 600, which gives the middle, 500; in the last row the figure
        // from 400 to 700 is ignored, which gives 550.
        int expected;
    } rows[] = {
        {"two pages side by side", {{1, 'd', 0, 0, 100, 0, 400, 500, 0, 0}, {2, 'd', 0, 0, 600, 0, 1100, 500, 0, 0}}, 500},
        {"the band lies in the outer third", {{1, 'd', 0, 0, 100, 0, 200, 500, 0, 0}, {2, 'd', 0, 0, 400, 0, 1100, 500, 0, 0}}, 0},
        {"one text area across the page", {{1, 'd', 0, 0, 100, 0, 1100, 500, 0, 0}}, 0},
        {"a figure's columns count as empty", {{1, 'd', 0, 0, 100, 0, 400, 500, 0, 0}, {2, 'e', 0, 0, 400, 0, 700, 500, 0, 0}, {3, 'd', 0, 0, 700, 0, 1100, 500, 0, 0}}, 550},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TableFileContent file;
        file.areas = row.areas;
        const std::string path = out("gutter.flt");
        // The gutter is looked up from a file, so each row writes its areas over the same path. A
        // failed write stops the test, as the lookup would otherwise read the previous row's
        // areas.
        ASSERT_EQ(saveWholeFile(path, encodeTableFile(file)), FileResult::kOk);
        EXPECT_EQ(doc.FindColumnGutter(path), row.expected);
    }
}

TEST_F(TextDocumentTest, AutomationReadsPagesByNumber) {
    pageWith(resultOf(6));
    pageWith(resultOf(9));
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    std::vector<std::int16_t> values;
    EXPECT_EQ(doc.LoadTextPageRecords(records, 1), 7);
    EXPECT_EQ(doc.LoadTextPageRecords(records, 0), 10) << "0 is the current page, the last one taken";
    // There are only two pages, and a number past the last one gives -1 instead of a count.
    EXPECT_EQ(doc.LoadTextPageRecords(records, 3), -1);
    EXPECT_EQ(doc.LoadTextPageWithRects(records, rects, values, 2), 10);
    // Nine records are six characters and three area ends; the six rectangles and the placeholder
    // make 7.
    EXPECT_EQ(rects.size(), 7u);
}

TEST_F(SavedPagesTest, SpeechTakesAreasAndCellsInOrderWithTheirLanguage) {
    addFixturePage("scan.tif");
    std::vector<COcrTxDoc::SpokenText> spoken;
    ASSERT_TRUE(doc.GetPageTextForSpeech(spoken));
    // This has to stop the test on a mismatch, because the checks below index up to spoken[3].
    ASSERT_EQ(spoken.size(), 4u) << "the empty cell is left out";
    EXPECT_EQ(spoken[0].text, u"ABC,D日本語 ");
    EXPECT_EQ(spoken[0].languageId, 1041);
    EXPECT_EQ(spoken[1].text, u"x ");
    // The quote is passed on as it is, with no markup escape, and each text ends in a space.
    EXPECT_EQ(spoken[2].text, u"y\"z ");
    EXPECT_EQ(spoken[3].text, u"1,5 ");
}

}  // namespace
}  // namespace varnel::writers::testing
