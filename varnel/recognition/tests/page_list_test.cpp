// The page list as the user meets it (offscreen), with the page commands
// that work on its selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPoint>
#include <QTest>
#include <array>
#include <cstdio>
#include <filesystem>

#include "base/command_ids.h"
#include "document/page_store.h"
#include "document/tests/document_fixture.h"
#include "recognition/recognize.h"
#include "recognition/store_page_source.h"
#include "recognition/tests/recognition_fixture.h"
#include "ui/page_commands.h"
#include "ui/page_list.h"

namespace varnel::recognition {
namespace {

// Checks the page list and the commands on its selection over a page store, with both host
// interfaces replaced by recorders. A test adds pages to the store and hands the list a copy of
// each entry, then drives the list directly, by key events or through PageCommands. Store and list
// each carry a page's status, so the tests that need one set it in both and compare both
// afterwards. Where text pages are needed, recognition has to run before the commands that delete
// results.
class ListHost : public PageListHost {
public:
    explicit ListHost(document::CDrawListDlg& pages) : pages_(pages) {}
    int currentPageId() const override { return current; }
    void selectPage(int pageId) override { selected.push_back(pageId); }
    void sendCommand(int commandId) override { commands.push_back(commandId); }
    void showContextMenu(const QPoint&) override { ++menus; }
    bool pageHasImage(int pageId) const override { return pages_.PageHasImage(pageId) == 1; }

    int current = 0;
    std::vector<int> selected, commands;
    int menus = 0;

private:
    document::CDrawListDlg& pages_;
};

// Runs `file` on a path and returns its description.
std::string describeFile(const std::string& path) {
    std::string out;
    // The quotes keep a path with spaces as one argument. If the pipe can't be opened or the tool
    // prints nothing, out stays empty, so the callers' searches for a size or a format fail
    // instead of passing unnoticed.
    if (FILE* pipe = popen(("file -b '" + path + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class PageListTest : public ::testing::Test {
protected:
    // The store starts without pages, so the first page a test adds is item 0. The list works
    // through the host and the host through the store, hence the declaration order world, host,
    // list, which is also the order they are built in.
    PageListTest() : world(0), host(world.pages), list(world.folder.path(), host) { list.resize(400, 300); }

    // Adds a page of the given size to the store and the list.
    int addPage(int width, int height, int bits, int dpi, const char* name) {
        const document::PackedDib dib = document::testing::makeDib(width, height, bits, dpi);
        // AddPage assigns the id, which CopyPageEntry then needs to fetch the entry for the list.
        // Without the last step the page would be in the store alone and the tests' item indices
        // would not match.
        const int id = world.pages.AddPage(dib, width, height, dpi, world.folder.file(name), bits > 1, 2, 0);
        document::PageEntry entry{};
        world.pages.CopyPageEntry(id, entry);
        list.AddPageItem(entry);
        return id;
    }

    // Recognises the pages through the routine, every unprocessed one when
    // ids is empty, so that each gets a text page.
    int recognise(const std::vector<std::int16_t>& ids = {}) {
        // These objects last for this call only; what remains is in the store and the text
        // document of world. The list takes no part, so the tests give its items their new status
        // themselves.
        testing::ScriptedLibrary library;
        testing::RecordingHost recognitionHost;
        recognitionHost.document = world.document.get();
        recognitionHost.pages = &world.pages;
        recognitionHost.textPages = &world.textPages;
        CRecognize driver(library);
        StorePageSource source(world.pages, library);
        PageRecognition routine(driver, world.pages, source, recognitionHost);
        RecognizeRequest request;
        // An empty ids asks for all pages. Otherwise request.list points at the caller's vector,
        // which outlives the call even when it is a temporary.
        request.allPages = ids.empty();
        if (!ids.empty()) request.list = &ids;
        return routine.RecognizePages(request);
    }

    testing::PagesWithDocument world;
    ListHost host;
    CWListCtrl list;
};

// A page smaller than the 96 x 96 thumbnail keeps its size and is centred: 50 x 30 covers columns
// 23 to 72 and rows 33 to 62. The probes sit on those edges and one pixel outside them.
TEST_F(PageListTest, SmallPageGivesACentredFramedThumbnailAndABmpPreview) {
    const int id = addPage(50, 30, 24, 300, "small.png");
    const QImage t = list.thumbnailAt(0);
    ASSERT_EQ(t.size(), QSize(96, 96));
    // This corner lies outside the page, so it supplies the margin's colour and the test need not
    // know its value.
    const QColor background = t.pixelColor(0, 0);
    // Not enlarged: 50 x 30 at (48 - 25, 48 - 15).
    const int left = 23, top = 33, right = left + 49, bottom = top + 29;
    EXPECT_EQ(t.pixelColor(left - 1, top + 10), background);
    EXPECT_EQ(t.pixelColor(right + 1, top + 10), background);
    EXPECT_EQ(t.pixelColor(left + 10, top - 1), background);
    EXPECT_EQ(t.pixelColor(left + 10, bottom + 1), background);
    EXPECT_EQ(t.pixelColor(left + 10, top), QColor(Qt::white));
    EXPECT_EQ(t.pixelColor(left + 10, bottom), QColor(Qt::white));
    EXPECT_EQ(t.pixelColor(left + 10, top + 1), QColor(Qt::black));
    EXPECT_EQ(t.pixelColor(left + 10, bottom - 1), QColor(Qt::black));
    EXPECT_EQ(t.pixelColor(left, top + 10), QColor(Qt::black));
    EXPECT_EQ(t.pixelColor(right, top + 10), QColor(Qt::black));
    EXPECT_NE(background, QColor(Qt::black));

    // The page was added as small.png but is asked for as small.tif: the extension is replaced, so
    // both names lead to the same preview.
    const std::string preview = list.GetPreviewPath("small.tif");
    EXPECT_EQ(preview, world.folder.path() + "/PRV/small.prv");
    ASSERT_TRUE(std::filesystem::exists(preview));
    EXPECT_NE(describeFile(preview).find("PC bitmap"), std::string::npos) << describeFile(preview);
    EXPECT_NE(describeFile(preview).find("50 x 30"), std::string::npos) << describeFile(preview);
    (void)id;
}

TEST_F(PageListTest, LargePageShrinksToNinetySixOnItsLongerSide) {
    // The factor is 96 / 400, so 400 x 200 becomes 96 x 48. Centred, it takes rows 24 to 71, and
    // the probes in row 48 hit the page.
    addPage(400, 200, 1, 300, "wide.tif");
    const std::string preview = list.GetPreviewPath("wide.tif");
    EXPECT_NE(describeFile(preview).find("96 x 48"), std::string::npos) << describeFile(preview);
    // The longer side fills the thumbnail: no margin left or right.
    const QImage t = list.thumbnailAt(0);
    EXPECT_EQ(t.pixelColor(0, 48), QColor(Qt::black));
    EXPECT_EQ(t.pixelColor(95, 48), QColor(Qt::black));
}

// A page of one bit per pixel at 300 dpi, its ink thin strokes as a text
// page's: the thumbnail shows the ink as gray of the same share, not a
// blank page.
TEST_F(PageListTest, OneBitPageThumbnailKeepsItsInk) {
    constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
    document::PackedDib dib = document::testing::makeDib(kWidth, kHeight, 1, 300);
    // One black pixel in every four by four: 1/16 of the page is ink.
    for (int y = 0; y < kHeight; ++y) {
        // A set bit is ink. 0x44 is 01000100, two bits in eight, and only one row in four gets it,
        // so 1/4 x 1/4 of the page is black. The loop fills the whole stride; bytes beyond the
        // width are padding.
        std::uint8_t* row = dib.row(y);
        for (std::size_t x = 0; x < dib.stride(); ++x) row[x] = y % 4 == 1 ? 0x44 : 0x00;
    }
    const int id = world.pages.AddPage(dib, kWidth, kHeight, 300, world.folder.file("text.tif"), false, 2, 0);
    document::PageEntry entry{};
    world.pages.CopyPageEntry(id, entry);
    list.AddPageItem(entry);
    const QImage t = list.thumbnailAt(0).convertToFormat(QImage::Format_Grayscale8);
    // The page inside its frame: 68 x 96 in the middle of the thumbnail.
    double darkness = 0;
    // Columns 18 to 77 and rows 4 to 91 stay four pixels inside the page's edges, so neither frame
    // nor margin enters the mean of the 60 x 88 = 5280 pixels.
    int pixels = 0;
    for (int y = 4; y < 92; ++y)
        for (int x = 48 - 30; x < 48 + 30; ++x, ++pixels) darkness += (255 - qGray(t.pixel(x, y))) / 255.0;
    // 1/16 is 0.0625, so the mean must lie between 0.0425 and 0.0825. A thumbnail that lost the
    // strokes would give about 0 and fail.
    EXPECT_NEAR(darkness / pixels, 1.0 / 16, 0.02);
}

TEST_F(PageListTest, ReportColumnsDescribeThePage) {
    // The millimetres come from pixels and resolution: 2480 / 300 x 25.4 = 209.97 and 3508 / 300 x
    // 25.4 = 297.01, rounded to one decimal. One bit per pixel gives 2 colours.
    addPage(2480, 3508, 1, 300, "a4.tif");
    EXPECT_EQ(list.itemText(0, kColumnName).toStdString(), "a4");
    EXPECT_EQ(list.itemText(0, kColumnPixels).toStdString(), "2480(W) x 3508(H)");
    EXPECT_EQ(list.itemText(0, kColumnMillimetres).toStdString(), "210.0(W) x 297.0(H)");
    EXPECT_EQ(list.itemText(0, kColumnColours).toStdString(), "2");
    EXPECT_EQ(list.itemText(0, kColumnResolution).toStdString(), "300");
    EXPECT_EQ(list.itemText(0, kColumnStatus).toStdString(), "未");
    EXPECT_EQ(list.BuildItemTipText(0).toStdString(),
              " 画像名 ： a4\n サイズ ： 2480(W) x 3508(H)\n 色数 ： 2\n 解像度 ： 300\n 認識 ： 未 ");
    EXPECT_EQ(list.BuildItemTipText(-1).toStdString(), "");
}

TEST_F(PageListTest, SelectedPagesFollowTheRules) {
    const int a = addPage(40, 40, 1, 200, "a.tif");
    const int b = addPage(40, 40, 1, 200, "b.tif");
    const int c = addPage(40, 40, 1, 200, "c.tif");
    world.pages.SetPageStatus(b, document::kPageOnHold);
    list.SetPageStatus(b, document::kPageOnHold);
    host.current = c;
    struct Row {
        const char* name;
        std::vector<std::int16_t> selection;
        // True drops pages on hold from the answer, even the current page when it stands in for an
        // empty selection.
        bool check;
        int current;
        std::vector<std::int16_t> expected;
    };
    const Row rows[] = {
        {"nothing selected: the current page", {}, true, c, {static_cast<std::int16_t>(c)}},
        {"nothing selected, current on hold: none", {}, true, b, {}},
        {"nothing selected and no current page: none", {}, false, 0, {}},
        {"with the check, pages on hold are left out", {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)},
         true, c, {static_cast<std::int16_t>(a)}},
        {"without it they stay", {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)}, false, c,
         {static_cast<std::int16_t>(a), static_cast<std::int16_t>(b)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.current = row.current;
        // Cleared first, so that a row without a selection doesn't inherit the one before it.
        list.ClearSelection();
        list.SelectPages(row.selection);
        EXPECT_EQ(list.GetSelectedPages(row.check), row.expected);
    }
}

TEST_F(PageListTest, KeysAndClicksReachTheMainWindow) {
    const int a = addPage(40, 40, 1, 200, "a.tif");
    const int b = addPage(40, 40, 1, 200, "b.tif");
    list.show();
    QWidget* view = list.findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    host.current = a;
    list.ClearSelection();
    list.SelectPage(a);
    // Enter on the current page does nothing.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(host.selected.empty());
    list.ClearSelection();
    list.SelectPage(b);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(host.selected, std::vector<int>{b});
    QTest::keyClick(view, Qt::Key_Delete);
    // Delete is passed on as a command id; what happens to the page is up to the host, which only
    // records it here.
    EXPECT_EQ(host.commands, std::vector<int>{kCmdDeletePage});
}

TEST_F(PageListTest, TabsSwitchTheViewAndRefuseAnUnknownTab) {
    EXPECT_EQ(list.viewMode(), kViewThumbnails);
    EXPECT_TRUE(list.SelectTab(1));
    EXPECT_EQ(list.viewMode(), kViewReport);
    EXPECT_FALSE(list.SelectTab(2));
    EXPECT_EQ(list.viewMode(), kViewReport);
}

// Plays the main window for PageCommands. Deleting an image goes through to the store, so later
// checks see its effect, while questions get the preset answer and notices are only recorded.
class Commands : public PageCommandHost {
public:
    explicit Commands(document::CDrawListDlg& pages) : pages_(pages) {}
    int deletePageImage(int pageId) override {
        deleted.push_back(pageId);
        return pages_.DeletePageImage(pageId);
    }
    void pageImageDeleted(bool keptWithoutImage) override { kept.push_back(keptWithoutImage); }
    void textPagesRemoved(int remaining, int) override { textPagesLeft = remaining; }
    void noCurrentPage() override { ++noPage; }
    void saveRecoveryCheckpoint() override {}
    bool confirm(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    bool automation() const override { return false; }
    int busyMode() const override { return busy; }

    std::vector<int> deleted;
    std::vector<bool> kept;
    std::vector<std::string> questions;
    bool answer = true;
    // -1 tells a notice that never came from one reporting 0 text pages left.
    int textPagesLeft = -1;
    int noPage = 0;
    int busy = 0;

private:
    document::CDrawListDlg& pages_;
};

// One call handles the whole selection: a goes on hold, b returns to not processed and c, already
// done, is left alone. The command has to change store and list together, so both are read
// afterwards.
TEST_F(PageListTest, HoldSwapsNotProcessedAndOnHoldAndLeavesDonePages) {
    const int a = addPage(40, 40, 1, 200, "a.tif");
    const int b = addPage(40, 40, 1, 200, "b.tif");
    const int c = addPage(40, 40, 1, 200, "c.tif");
    world.pages.SetPageStatus(b, document::kPageOnHold);
    world.pages.SetPageStatus(c, document::kPageDone);
    list.SetPageStatus(b, document::kPageOnHold);
    list.SetPageStatus(c, document::kPageDone);
    Commands host2(world.pages);
    PageCommands commands(list, world.pages, world.textPages, host2);
    list.SelectAll();
    EXPECT_TRUE(commands.canHoldPages());
    commands.OnHoldPages();
    EXPECT_EQ(world.pages.GetPageStatus(a), document::kPageOnHold);
    EXPECT_EQ(world.pages.GetPageStatus(b), document::kPageNotProcessed);
    EXPECT_EQ(world.pages.GetPageStatus(c), document::kPageDone);
    EXPECT_EQ(list.itemText(0, kColumnStatus).toStdString(), "保留");
    EXPECT_EQ(list.itemText(1, kColumnStatus).toStdString(), "未");
    EXPECT_EQ(list.itemText(2, kColumnStatus).toStdString(), "済");
}

TEST_F(PageListTest, DeletingResultsKeepsThePagesAndDeletingPagesRemovesThem) {
    const int a = addPage(40, 40, 1, 200, "a.tif");
    const int b = addPage(40, 40, 1, 200, "b.tif");
    // Both pages recognised, so that each has a text page.
    ASSERT_EQ(recognise(), kRecognizeDone);
    // Recognition ran without the list, so its items get their status by hand.
    list.SetPageStatus(a, 1);
    list.SetPageStatus(b, 1);

    Commands host2(world.pages);
    PageCommands commands(list, world.pages, world.textPages, host2);
    list.ClearSelection();
    list.SelectPage(a);
    EXPECT_TRUE(commands.canDeleteResults());
    // Cancel in the question keeps the result; OK deletes it.
    host2.answer = false;
    // A refused question returns 0 and leaves the text id, which is above 0 while the page has a
    // text page.
    EXPECT_EQ(commands.DeleteSelectedResults(), 0);
    EXPECT_GT(world.pages.GetPageTextId(a), 0);
    host2.answer = true;
    EXPECT_EQ(commands.DeleteSelectedResults(), 1);
    // Each call asks once, the cancelled one included, so the text is recorded twice.
    EXPECT_EQ(host2.questions, (std::vector<std::string>(2, "選択されている画像の認識結果を削除します。\nよろしいですか？")));
    EXPECT_EQ(world.pages.GetPageTextId(a), 0);
    EXPECT_GT(world.pages.GetPageTextId(b), 0);
    EXPECT_EQ(list.itemText(0, kColumnStatus).toStdString(), "未");
    EXPECT_EQ(host2.textPagesLeft, 1);
    EXPECT_EQ(list.itemCount(), 2);

    list.ClearSelection();
    list.SelectPage(b);
    EXPECT_EQ(commands.DeleteSelectedPages(), 1);
    EXPECT_EQ(host2.deleted, std::vector<int>{b});
    EXPECT_EQ(list.itemCount(), 1);
    // Page b takes its text page with it, and a lost its own above, so none remains.
    EXPECT_EQ(host2.textPagesLeft, 0);
    EXPECT_EQ(host2.questions.size(), 3U);
    // Nothing selected: nothing is asked.
    list.ClearSelection();
    EXPECT_EQ(commands.DeleteSelectedPages(), 0);
    EXPECT_EQ(host2.questions.size(), 3U);
}

// Deleting one page's image: a page with a result stays with its text and
// its list item shown done, until its result goes too.
TEST_F(PageListTest, DeletingThePageImageKeepsARecognisedPageUntilItsResultGoes) {
    const int plain = addPage(40, 40, 1, 200, "plain.tif");
    const int read = addPage(40, 40, 1, 200, "read.tif");
    // Only this page gets a text page, which is what makes DeletePage treat the two differently
    // below.
    ASSERT_EQ(recognise({static_cast<std::int16_t>(read)}), kRecognizeDone);
    list.SetPageStatus(read, document::kPageDone);
    ASSERT_EQ(world.textPages.GetTextPageCount(), 1);

    Commands pageHost(world.pages);
    PageCommands commands(list, world.pages, world.textPages, pageHost);
    // The steps run in order on one store, each starting from what the last one left. The items
    // drop from 2 to 1 when plain goes, then stay at 1 because read keeps its item without its
    // image.
    const struct {
        const char* what;
        int pageId;
        int answer;
        bool entryStays;
        int items;
    } steps[] = {
        {"no such page", 9, 0, false, 2},
        {"never recognised: the page and its item go", plain, 1, false, 1},
        {"recognised: kept without image, item shown done", read, 1, true, 1},
        {"recognised, image gone already", read, 0, true, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(commands.DeletePage(step.pageId), step.answer);
        EXPECT_EQ(world.pages.FindPageIndex(step.pageId) >= 0, step.entryStays);
        EXPECT_EQ(list.itemCount(), step.items);
    }
    // The unknown id and the second try on read return 0 without the host being asked, so it sees
    // one deletion for each page that had an image.
    EXPECT_EQ(pageHost.deleted, (std::vector<int>{plain, read}));
    EXPECT_EQ(pageHost.kept, (std::vector<bool>{false, true}));
    EXPECT_EQ(world.pages.PageHasImage(read), 0);
    EXPECT_EQ(list.itemText(0, kColumnStatus).toStdString(), "済");
    EXPECT_EQ(world.textPages.GetTextPageCount(), 1);
    EXPECT_EQ(world.pages.GetResultPageNumber(read), 1);
    EXPECT_TRUE(pageHost.questions.empty());

    // Deleting its result afterwards erases the entry and its item.
    list.ClearSelection();
    list.SelectPage(read);
    EXPECT_TRUE(commands.canDeleteResults());
    // With image and text both gone nothing keeps the entry, so it leaves the store and the list.
    EXPECT_EQ(commands.DeleteSelectedResults(), 1);
    EXPECT_EQ(world.pages.FindPageIndex(read), -1);
    EXPECT_EQ(list.itemCount(), 0);
    EXPECT_EQ(world.textPages.GetTextPageCount(), 0);
}

}  // namespace
}  // namespace varnel::recognition
