// The page dialogs as the user meets them (offscreen): the page choice of a
// file of several pages and the page order dialog over a real page store,
// and the recently used files of the application object.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "document/page_store.h"
#include "document/tests/document_fixture.h"
#include "msgbox.h"
#include "recognition/tests/recognition_fixture.h"
#include "ui/dialogs/page_order_dialog.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/text_drag.h"
#include "winapp.h"

namespace varnel {
namespace {

// Gives null when the dialog has no control with this id, so a caller can tell a missing control
// from a wrong state.
QWidget* control(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? item->widget() : nullptr;
}

// The cast is unchecked and the result is used at once, so the id must belong to a button that
// exists in the dialog.
void click(CWnd& dialog, int id) { static_cast<QAbstractButton*>(control(dialog, id))->click(); }

// Message boxes are caught, not shown.
class CaughtMessages {
public:
    // The list of texts is static and outlives the object, so it is emptied here; otherwise a test
    // would also see messages caught by an earlier one. Being static also lets the hook reach it
    // without capturing anything.
    CaughtMessages() {
        texts().clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            texts().push_back(text);
            return true;
        });
    }
    // The hook is not tied to a dialog or a test, so it is taken off here to keep it from catching
    // the messages of later tests.
    ~CaughtMessages() { win::setMessageBoxHook(nullptr); }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> caught;
        return caught;
    }
};

TEST(PageList, TypedListsAreReadOrRefusedWithTheirMessage) {
    struct Row {
        const char* name;
        const char* text;
        int count;
        PageListError error;
        std::vector<int> pages;
    };
    // A count of 0 means the number of pages is not known, so there is no upper limit to refuse a
    // large page. That is why the last row uses 0: 4294967297 is 2^32 + 1, which would turn into
    // page 1 if it were cut to 32 bits, and no count check would hide the mistake.
    const Row rows[] = {
        {"single pages", "1, 3, 5", 5, PageListError::kPagesOk, {1, 3, 5}},
        {"range", "2-4", 5, PageListError::kPagesOk, {2, 3, 4}},
        {"repeats and order fold into one ascending list", "4, 2-3, 3, 1", 5, PageListError::kPagesOk, {1, 2, 3, 4}},
        {"full-width digits, dash and commas", "１－２、４，５", 5, PageListError::kPagesOk, {1, 2, 4, 5}},
        {"spaces around items and range ends", " 2 - 3 ,, 5 ", 5, PageListError::kPagesOk, {2, 3, 5}},
        {"last page", "7", 7, PageListError::kPagesOk, {7}},
        {"count not known takes any page", "12", 0, PageListError::kPagesOk, {12}},
        {"empty", "   ", 5, PageListError::kNoPages, {}},
        {"no digit at all", ", -", 5, PageListError::kNoPages, {}},
        {"other full-width character", "１ページ", 5, PageListError::kNotDigits, {}},
        {"letter", "1a", 5, PageListError::kInvalid, {}},
        {"beyond the count", "6", 5, PageListError::kInvalid, {}},
        {"page 0", "0", 5, PageListError::kInvalid, {}},
        {"backwards range", "4-2", 5, PageListError::kInvalid, {}},
        {"open range", "3-", 5, PageListError::kInvalid, {}},
        {"two dashes", "1-2-3", 5, PageListError::kInvalid, {}},
        {"space inside a number", "1 2", 5, PageListError::kInvalid, {}},
        {"range end beyond the count", "4-6", 5, PageListError::kInvalid, {}},
        // A huge number must not wrap into a small page.
        {"number too long", "4294967297", 0, PageListError::kInvalid, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with a page that no row expects, so a refused list must also empty the output: 99
        // left behind would fail the comparison below.
        std::vector<int> pages = {99};
        EXPECT_EQ(ParsePageList(row.text, row.count, pages), row.error);
        EXPECT_EQ(pages, row.pages);
    }
}

// Control ids are looked up by number in the dialog, so these values must stay equal to the ids
// the dialog gives its controls.
enum InputPageIds { kAll = 1778, kListed = 1779, kPrompt = 1809, kPageText = 1813 };

TEST(PageRangeDialog, PromptAndCaptionNameTheFileAndItsPages) {
    CDlgInputPage2 dialog;
    dialog.SetPageCount(3, PagedFileKind::kImageFile);
    // DoModal does not return until the dialog closes, so the checks are queued before it and run
    // from its event loop. The lambda holds references to locals, which is fine because DoModal
    // runs within their scope.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.widget()->windowTitle().toStdString(), "画像ファイルページ指定");
        CString prompt;
        dialog.GetDlgItemText(kPrompt, prompt);
        EXPECT_STREQ(prompt, "指定の画像ファイルには、1～3ページが含まれています。\n処理するページを指定してください。");
        EXPECT_FALSE(control(dialog, kPageText)->isEnabled()) << "all pages is chosen at first";
        // Closing the dialog is part of the script: without this click DoModal would go on waiting
        // and the test would not end.
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nChoice, CDlgInputPage2::kAllPages);

    CDlgInputPage2 pdf;
    // With a count of 0 the sentence about the page range is left out and only the request
    // remains. The prompt is ready after SetPageCount, without showing the dialog.
    pdf.SetPageCount(0, PagedFileKind::kPdf);
    EXPECT_EQ(pdf.m_strPrompt, "処理するページを指定してください。");
}

TEST(PageRangeDialog, AWrongListIsSaidAndTheDialogStaysForTheUserToMendIt) {
    CaughtMessages messages;
    CDlgInputPage2 dialog;
    dialog.SetPageCount(4, PagedFileKind::kImageFile);
    QTimer::singleShot(0, [&] {
        // The text field is disabled while all pages are chosen, so the listed choice has to come
        // before any typing.
        click(dialog, kListed);
        auto* field = qobject_cast<QLineEdit*>(control(dialog, kPageText));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isEnabled());
        // The file has 4 pages, so the range 2-9 ends beyond the count and OK must refuse it.
        QTest::keyClicks(field, "2-9");
        click(dialog, IDOK);
        EXPECT_TRUE(dialog.widget()->isVisible()) << "the dialog stays after a refused list";
        // Typing adds to what the field holds, so the refused text is removed first.
        field->clear();
        QTest::keyClicks(field, "4, 2-3");
        click(dialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Exactly one message is expected: the first OK raises it and the second, with 4, 2-3 mended
    // to pages 2, 3 and 4, raises none.
    EXPECT_EQ(CaughtMessages::texts(), std::vector<std::string>{"ページの指定が不正です。"});
    EXPECT_EQ(dialog.m_nChoice, CDlgInputPage2::kPagesListed);
    EXPECT_EQ(dialog.GetSelectedPages(), (std::vector<int>{2, 3, 4}));
}

TEST(PageRangeDialog, AskPageRangeAsksOnlyWhenThereIsAChoice) {
    std::vector<int> pages;
    // No timer is queued for these two calls, so a dialog opened here by mistake would have nobody
    // to close it.
    EXPECT_EQ(AskPageRange(nullptr, 1, PagedFileKind::kImageFile, true, pages), kPageRangeChosen);
    EXPECT_EQ(pages, std::vector<int>{1}) << "one page is taken without a dialog";
    EXPECT_EQ(AskPageRange(nullptr, 3, PagedFileKind::kImageFile, false, pages), kPageRangeChosen);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3})) << "with messages off every page is taken";

    // The dialog's Cancel adds nothing.
    QTimer::singleShot(0, [] {
        // AskPageRange makes its own dialog and does not hand it out, so it is found as the active
        // modal widget.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    EXPECT_EQ(AskPageRange(nullptr, 3, PagedFileKind::kImageFile, true, pages), kPageRangeCancelled);
    // The vector still held 1, 2, 3 from the call before, so this also shows that cancelling
    // empties it.
    EXPECT_TRUE(pages.empty());
}

TEST(PageOrderLine, NameIsCutAtWholeCharactersAndStatusFollows) {
    struct Row {
        const char* name;
        const char* source;
        int status;
        const char* line;
    };
    // Counting a double-byte character as two, each line that is not empty is 40 wide: the name
    // takes up to 30 and the status ends at the right edge. For a.tif that is 5 + 33 spaces + 2
    // for 未, and two spaces fewer for 保留. In the double-byte row 26 bytes and three dots make 29,
    // so one more space follows than after a full 30.
    const Row rows[] = {
        {"short name, not processed", "/tmp/a.tif", 0, "a.tif                                 未"},
        {"done", "/tmp/a.tif", 1, "a.tif                                 済"},
        {"on hold", "/tmp/a.tif", 2, "a.tif                               保留"},
        {"exactly 30 bytes stay whole", "/x/abcdefghijklmnopqrstuvwxyz.tif", 0,
         "abcdefghijklmnopqrstuvwxyz.tif        未"},
        {"longer: 27 bytes and dots", "/x/abcdefghijklmnopqrstuvwxyz0123.tif", 0,
         "abcdefghijklmnopqrstuvwxyz0...        未"},
        // 13 double-byte characters are 26 bytes; the 14th would end at 28.
        {"double-byte character not split", "/x/あいうえおかきくけこさしすせそ.tif", 0,
         "あいうえおかきくけこさしす...         未"},
        {"other status gives an empty row", "/tmp/a.tif", 5, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        document::PageEntry entry{};
        // Formatting with the size of the field cuts an overlong path and keeps the closing zero.
        std::snprintf(entry.sourceName, sizeof entry.sourceName, "%s", row.source);
        entry.status = static_cast<std::int16_t>(row.status);
        EXPECT_EQ(FormatPageOrderLine(entry), row.line);
    }
}

enum PageOrderIds { kRows = 20709, kOrderPrompt = 20710, kShowImage = 20711, kReorder = 20714 };

class PageOrderDialogTest : public ::testing::Test {
protected:
    PageOrderDialogTest() : world(0) {
        for (const char* name : {"p1.tif", "p2.tif", "p3.tif", "p4.tif", "p5.tif"}) {
            const document::PackedDib dib = document::testing::makeDib(40, 30, 1, 200);
            // The five pages share the same picture data and differ by file name, which is what
            // the tests compare. The ids are kept because a page's index changes when pages move.
            ids.push_back(world.pages.AddPage(dib, 40, 30, 200, world.folder.file(name), 0, 2, 0));
        }
        // Set only after the pages are added, so adding them is not counted as a rebuild.
        world.pages.setPageListRebuilder([this] { ++rebuilds; });
    }
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (int i = 0; i < world.pages.entryCount(); ++i) {
            const std::string source = world.pages.entryAt(i).sourceName;
            // A name without a slash is kept whole: find_last_of then gives npos, and npos + 1 is
            // 0.
            names.push_back(source.substr(source.find_last_of('/') + 1));
        }
        return names;
    }
    // Stands in for the user's clicks on the list. The rows count from 0 and must exist, since
    // item() gives null beyond the end.
    void selectRows(CWnd& dialog, std::initializer_list<int> rows) {
        auto* list = qobject_cast<QListWidget*>(control(dialog, kRows));
        list->clearSelection();
        for (int row : rows) list->item(row)->setSelected(true);
    }

    recognition::testing::PagesWithDocument world;
    std::vector<int> ids;
    int rebuilds = 0;
};

TEST_F(PageOrderDialogTest, MovedPagesKeepTheirOrderBesideTheClickedPage) {
    struct Row {
        const char* name;
        std::initializer_list<int> sources;
        int target;
        std::vector<std::string> order;
    };
    const Row rows[] = {
        {"sources before the target follow it", {0, 1}, 3, {"p3.tif", "p4.tif", "p1.tif", "p2.tif", "p5.tif"}},
        {"sources after the target come before it", {3, 4}, 1, {"p1.tif", "p4.tif", "p5.tif", "p2.tif", "p3.tif"}},
        {"one page to the end", {0}, 4, {"p2.tif", "p3.tif", "p4.tif", "p5.tif", "p1.tif"}},
        {"a page onto itself stays", {2}, 2, {"p1.tif", "p2.tif", "p3.tif", "p4.tif", "p5.tif"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Back to the added order for each row.
        for (std::size_t i = 0; i < ids.size(); ++i) world.pages.MovePage(world.pages.FindPageIndex(ids[i]), static_cast<int>(i));
        // The loop above fills the places from 0 upward, so a page put in place is not disturbed
        // by the later moves. The expected orders below hold only from this start, hence the
        // assert.
        ASSERT_EQ(order(), (std::vector<std::string>{"p1.tif", "p2.tif", "p3.tif", "p4.tif", "p5.tif"}));
        // Reset after the moves above, so that only the dialog's own work is counted.
        rebuilds = 0;
        CPageOrderDlg dialog(world.pages, [](int) {});
        QTimer::singleShot(0, [&] {
            selectRows(dialog, row.sources);
            // The rows selected at this moment become the pages to move; the next selection is
            // taken as the target. In the first row of the table, rows 0 and 1 are moved to row 3,
            // so p1 and p2 land after p4.
            click(dialog, kReorder);
            EXPECT_TRUE(dialog.movePending());
            EXPECT_FALSE(control(dialog, IDOK)->isEnabled()) << "closing waits for the target";
            CString prompt;
            dialog.GetDlgItemText(kOrderPrompt, prompt);
            EXPECT_STREQ(prompt, "移動先のリストをクリックしてください。");
            selectRows(dialog, {row.target});
            EXPECT_FALSE(dialog.movePending());
            EXPECT_TRUE(control(dialog, IDOK)->isEnabled());
            EXPECT_EQ(dialog.rows().size(), 5u);
            click(dialog, IDOK);
        });
        dialog.DoModal();
        EXPECT_EQ(order(), row.order);
        // One rebuild per move, whether two pages travel together or the page is dropped onto
        // itself and the order stays the same.
        EXPECT_EQ(rebuilds, 1) << "the page list follows the new order";
    }
}

TEST_F(PageOrderDialogTest, ShowImageShowsTheChosenPageButNotTheCurrentOne) {
    document::PageRecord record;
    // Makes the first page the current one, which the first click on the show button below depends
    // on.
    ASSERT_EQ(world.pages.SelectPage(ids[0], record), 1);
    std::vector<int> shown;
    CPageOrderDlg dialog(world.pages, [&](int id) { shown.push_back(id); });
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.rows().front(), "p1.tif                                未");
        click(dialog, kShowImage);  // the first row is the current page
        selectRows(dialog, {2});
        click(dialog, kShowImage);
        // A double click shows the page and closes the dialog.
        selectRows(dialog, {3});
        auto* list = qobject_cast<QListWidget*>(control(dialog, kRows));
        // The signal is sent directly instead of through mouse events. It also ends the modal
        // loop, so no click on OK follows.
        emit list->itemDoubleClicked(list->item(3));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Two ids for three requests: the click on the current page left nothing in the list.
    EXPECT_EQ(shown, (std::vector<int>{ids[2], ids[3]}));
}

TEST(RecentFiles, NewestFirstWithoutRepeatsAndKeptInTheProfile) {
    const document::testing::ScratchFolder folder;
    const std::string profile = folder.file("recent.ini");
    CWinApp app("Varnel");
    app.SetProfileFile(profile);
    app.LoadStdProfileSettings(3);
    // With room for 3 the list goes a; b a; a b; c a b; d c a. The second /a.tif moves to the
    // front instead of being added again, and /b.tif drops off the end when /d.tif arrives.
    for (const char* path : {"/a.tif", "/b.tif", "/a.tif", "/c.tif", "/d.tif"}) app.AddToRecentFileList(path);
    EXPECT_EQ(app.GetRecentFiles(), (std::vector<std::string>{"/d.tif", "/c.tif", "/a.tif"}));
    // Index 1 counts from 0 at the newest, so this removes /c.tif.
    app.RemoveRecentFile(1);

    // The first application object is still alive here, so the list must reach the profile as it
    // changes and not only when the object is destroyed.
    CWinApp later("Varnel");
    later.SetProfileFile(profile);
    later.LoadStdProfileSettings(3);
    EXPECT_EQ(later.GetRecentFiles(), (std::vector<std::string>{"/d.tif", "/a.tif"}))
        << "a removed entry does not come back";
}

// The dragged text is recognised only once a target accepts, and once per drag.
TEST(TextDrag, RecognitionWaitsForATargetThatAccepts) {
    int runs = 0;
    // The callback counts its runs, and the last argument chooses the kind of text: false offers
    // plain text, true offers RTF.
    RecognisedTextData data([&] { ++runs; return std::string("日本 text\r\n"); }, false);
    EXPECT_EQ(data.formats(), QStringList{"text/plain"});
    // Before a target accepts, a reader gets a placeholder text and the callback is not run.
    EXPECT_EQ(data.text().toStdString(), kDelayRenderProbeText) << "a look before accepting";
    EXPECT_EQ(runs, 0);
    data.setTargetAccepts(true);
    EXPECT_EQ(data.text().toStdString(), "日本 text\r\n");
    EXPECT_EQ(data.text().toStdString(), "日本 text\r\n");
    // Two reads after accepting cost one run, so the first result is kept for the second read.
    EXPECT_EQ(runs, 1);

    // Rich text is handed on as recognise made it, under both RTF names.
    const std::string given = "{\\rtf1 abc}";
    // The callback refers to the string above, which therefore has to outlive the data object.
    RecognisedTextData rich([&] { return given; }, true);
    EXPECT_EQ(rich.formats(), (QStringList{"text/rtf", "application/rtf"}));
    EXPECT_FALSE(rich.hasFormat("text/plain"));
    rich.setTargetAccepts(true);
    EXPECT_EQ(rich.data("text/rtf").toStdString(), given);
    EXPECT_EQ(rich.data("application/rtf").toStdString(), given);

    RecognisedTextData empty([] { return std::string(); }, false);
    empty.setTargetAccepts(true);
    EXPECT_TRUE(empty.data("text/plain").isEmpty()) << "a page without text gives nothing";
}

}  // namespace
}  // namespace varnel
