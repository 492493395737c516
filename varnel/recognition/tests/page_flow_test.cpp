// The page flow of the started program, on a real display, as a user meets
// it: a file of several pages asks which pages to take, PageUp and PageDown
// step through the pages, a file dropped on the page list joins it and the
// file menu's recently used files, and the page order dialog reorders the
// list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_frame.h"
#include "app/picture_window.h"                 // for NewFileReduction
#include "app/recognition_workspace.h"
#include "app/text_overlay.h"                   // for EndSyncDisplay
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "commandactions.h"                     // for commandIdOf
#include "document/page_store.h"
#include "document/text_page_store.h"
#include "idrava_file.h"                        // for the multi-page TIFF writer
#include "idrava_image.h"                       // for InitCPictInfo, ClearCPictInfo
#include "msgbox.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/text/plain_text_engine.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// Runs act on the modal dialog as soon as it is up.
void whenDialogShows(std::function<void(QDialog&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(20);
}

// Whether the program's update handlers enable a command, as for a menu
// item or a button.
bool commandEnabled(CMainFrame& frame, unsigned id) {
    struct Probe : CCmdUI {
        Probe(UINT command, bool& out) : CCmdUI(command, nullptr), enabled(out) {}
        void Enable(BOOL on) override {
            enabled = on != FALSE;
            CCmdUI::Enable(on);
        }
        bool& enabled;
    };
    bool enabled = false;
    Probe probe(id, enabled);
    probe.DoUpdate(&frame, TRUE);
    return enabled;
}

// A TIFF file of n copies of a shared page.
std::string multiPageTiff(const std::string& folder, int pages) {
    std::string source = testing::sharedPage("phototest.tif");
    CPICT_INFO page{};
    InitCPictInfo(&page);
    page.fileName = source.data();
    if (LoadImageFileProc(&page, 0, 0) <= 0) return {};
    const std::string path = folder + "/pages.tif";
    HMTIFF file = MTIFFOpen(path.c_str());
    for (int i = 0; i < pages; ++i) AppendToMultiPageTiffFileFromCPict(file, &page);
    MTIFFClose(file);
    page.fileName = nullptr;
    ClearCPictInfo(&page);
    return path;
}

class PageFlow : public StartedProgram {
protected:
    std::string pageName(int number) {
        std::string name;
        workspace->pages().GetPageSourceName(pageId(number), name);
        return name.substr(name.find_last_of('/') + 1);
    }
    picture::COcrDwView* pictureView() {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
        return window != nullptr ? window->view() : nullptr;
    }
};

// Started with a file of three pages, the user takes pages 2 and 3.
TEST_F(PageFlow, AFileOfSeveralPagesAsksWhichPagesToTake) {
    const std::string folder = testing::freshFolder("several");
    const std::string file = multiPageTiff(folder, 3);
    ASSERT_FALSE(file.empty());
    std::string prompt;
    whenDialogShows([&](QDialog& dialog) {
        prompt = dialog.windowTitle().toStdString();
        buttonNamed(dialog, "ページ指定(&P)")->click();
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, "2-3");
        buttonNamed(dialog, "OK")->click();
    });
    start({file});
    EXPECT_EQ(prompt, "画像ファイルページ指定");
    ASSERT_EQ(workspace->pageList().itemCount(), 2);
    EXPECT_EQ(pageName(1), "pagespage2.tif");
    EXPECT_EQ(pageName(2), "pagespage3.tif");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(PageFlow, CancelledPageChoiceAddsNothing) {
    const std::string folder = testing::freshFolder("cancelled");
    const std::string file = multiPageTiff(folder, 2);
    whenDialogShows([](QDialog& dialog) { buttonNamed(dialog, "キャンセル")->click(); });
    start({file});
    EXPECT_EQ(workspace->pageList().itemCount(), 0);
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// PageDown and PageUp in the picture window step through the pages; the
// page list follows and the steps stop at the ends.
TEST_F(PageFlow, PageKeysStepThroughThePages) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    picture::COcrDwView* view = pictureView();
    ASSERT_NE(view, nullptr);
    const int first = workspace->pages().GetPageIdByNumber(1, false);
    const int second = workspace->pages().GetPageIdByNumber(2, false);
    ASSERT_EQ(workspace->pages().GetCurrentPageId(), second);
    EXPECT_FALSE(commandEnabled(*frame, kCmdNextImage)) << "no page after the last";
    EXPECT_TRUE(commandEnabled(*frame, kCmdPreviousImage));

    QTest::keyClick(view->viewport(), Qt::Key_PageUp);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == first; }, kWindowWaitMs));
    EXPECT_EQ(view->imageWidth(), 640);
    EXPECT_EQ(workspace->pageList().GetSelectedPages(false), std::vector<std::int16_t>{static_cast<std::int16_t>(first)});
    EXPECT_FALSE(commandEnabled(*frame, kCmdPreviousImage));

    // At the first page PageUp does nothing (and never loops).
    QTest::keyClick(view->viewport(), Qt::Key_PageUp);
    QTest::qWait(200);
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), first);

    QTest::keyClick(view->viewport(), Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == second; }, kWindowWaitMs));
    EXPECT_NE(view->imageWidth(), 640);

    // The popup page list's choice selects a page as well, from the event loop.
    frame->SelectPageLater(first);
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), second) << "not before the current event is done";
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == first; }, kWindowWaitMs));
    EXPECT_EQ(workspace->pageList().GetSelectedPages(false), std::vector<std::int16_t>{static_cast<std::int16_t>(first)});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A page of a file just opened is shown at the reduction of the setting
// "FileReadDispScale" (7: 1/8), scrolled to its corner.
TEST_F(PageFlow, OpenedFileIsShownAtTheReductionOfTheSetting) {
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/varnel";
    std::filesystem::create_directories(folder);
    {
        std::ofstream profile(folder + "/Varnel.ini", std::ios::app);
        profile << "[AutoProc]\nFileReadDispScale=7\n";
    }
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 8; }, kWindowWaitMs)) << view->reduction();
    EXPECT_EQ(NewFileReduction(0), 0) << "fitted to the window";
    EXPECT_EQ(NewFileReduction(9), 16);
    EXPECT_EQ(NewFileReduction(10), 0);
}

// A file dropped on the page list is added as a page and becomes the
// first recently used file; once the file is gone, choosing it says so and
// it leaves the menu.
TEST_F(PageFlow, DroppedFileJoinsThePagesAndTheRecentFiles) {
    start({});
    const std::string folder = testing::freshFolder("dropped");
    const std::string file = folder + "/dropped.tif";
    std::filesystem::copy_file(testing::sharedPage("phototest.tif"), file);

    QListView* view = nullptr;
    for (QListView* candidate : workspace->pageList().findChildren<QListView*>())
        if (candidate->isVisible()) view = candidate;
    ASSERT_NE(view, nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    const QPoint at = view->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the page list takes files";
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    ASSERT_EQ(workspace->pageList().itemCount(), 1);
    EXPECT_EQ(pageName(1), "dropped.tif");

    QAction* recent = menuAction(frame->mainWindow(), kCmdRecentFileFirst);
    ASSERT_NE(recent, nullptr);
    QMenu* fileMenu = qobject_cast<QMenu*>(recent->parent());
    ASSERT_NE(fileMenu, nullptr);
    emit fileMenu->aboutToShow();
    EXPECT_EQ(recent->text().toStdString(), "&1 " + file);
    EXPECT_TRUE(recent->isEnabled());
    EXPECT_FALSE(menuAction(frame->mainWindow(), kCmdRecentFileFirst + 1)->isVisible());

    std::filesystem::remove(file);
    recent->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ファイルが見つかりません。ファイルが存在するか確認してください。\n\nファイル名 : " + file);
    emit fileMenu->aboutToShow();
    EXPECT_EQ(recent->text().toStdString(), "最近使ったファイル");
    EXPECT_FALSE(recent->isEnabled());
}

// The page order dialog from the menu moves the first page behind the
// second; the page list shows the new order.
TEST_F(PageFlow, PageOrderDialogReordersThePageList) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    QAction* order = menuAction(frame->mainWindow(), kCmdImageOrder);
    ASSERT_NE(order, nullptr);
    emit qobject_cast<QMenu*>(order->parent())->aboutToShow();
    ASSERT_TRUE(order->isEnabled());
    whenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "画像登録順の変更");
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(0);
        buttonNamed(dialog, "順番変更(&C)")->click();
        list->setCurrentRow(1);
        if (const char* shot = std::getenv("VARNEL_PAGE_ORDER_SCREENSHOT")) {
            QTest::qWait(300);
            dialog.grab().save(QString::fromUtf8(shot));
        }
        buttonNamed(dialog, "閉じる")->click();
    });
    order->trigger();
    EXPECT_EQ(pageName(1), "eurotext.tif");
    EXPECT_EQ(pageName(2), "phototest.tif");
    EXPECT_EQ(workspace->pageList().itemText(0, kColumnName).toStdString(), "eurotext");
    EXPECT_EQ(workspace->pageList().itemText(1, kColumnName).toStdString(), "phototest");
}

// Showing a page shows its text when it has some, and the picture alone
// when it has none; the window title names the page shown.
TEST_F(PageFlow, ShowingAPageShowsItsTextOrThePictureAlone) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    const int first = workspace->pages().GetPageIdByNumber(1, false);
    const int second = workspace->pages().GetPageIdByNumber(2, false);
    workspace->pageList().ClearSelection();
    workspace->pageList().SelectPage(first);
    frame->SendMessage(WM_COMMAND, kCmdRecognizeSelected, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetPageTextId(first) > 0; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, 10000));
    ASSERT_NE(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);

    ASSERT_TRUE(workspace->ShowPage(second));
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Text), nullptr) << "a page without text shows the picture alone";
    EXPECT_NE(frame->mainWindow()->windowTitle().toStdString().find("eurotext.tif"), std::string::npos)
        << frame->mainWindow()->windowTitle().toStdString();

    ASSERT_TRUE(workspace->ShowPage(first));
    EXPECT_NE(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);
    EXPECT_EQ(workspace->textPages().GetCurrentTextPage(), workspace->pages().GetResultPageNumber(first));
    EXPECT_NE(frame->mainWindow()->windowTitle().toStdString().find("phototest.tif"), std::string::npos)
        << frame->mainWindow()->windowTitle().toStdString();

    // Its result deleted, no text is left to show.
    workspace->pageList().ClearSelection();
    workspace->pageList().SelectPage(first);
    frame->SendMessage(WM_COMMAND, kCmdDeleteResults, 0);
    EXPECT_EQ(workspace->pages().GetPageTextId(first), 0);
    EXPECT_EQ(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);
    // The one box: the deletion's question, answered OK.
    EXPECT_EQ(boxes, std::vector<std::string>{"選択されている画像の認識結果を削除します。\nよろしいですか？"});
}

// The store-current-page command stores the areas drawn on the page shown in its field file,
// so that another part of the program reads them from the page store.
TEST_F(PageFlow, StoreCommandKeepsTheAreasOfThePageShown) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = pictureView();
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->AddAreaRect({20, 80, 630, 190}), 0);
    const std::string fieldFile = workspace->pages().fieldFilePath(workspace->pages().entryAt(0));
    std::filesystem::remove(fieldFile);
    frame->SendMessage(WM_COMMAND, kCmdStoreCurrentPage, 0);
    EXPECT_TRUE(std::filesystem::exists(fieldFile)) << fieldFile;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Resizing the main window tiles the picture window into the new area.
TEST_F(PageFlow, ResizedMainWindowTilesThePictureWindowAgain) {
    start({testing::sharedPage("phototest.tif")});
    CMDIChildWnd* picture = frame->GetChildFrame(ChildKind::Picture);
    ASSERT_NE(picture, nullptr);
    // The window as the multiple-document area places it.
    QWidget* child = picture->widget();
    while (child != nullptr && qobject_cast<QMdiSubWindow*>(child) == nullptr) child = child->parentWidget();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return child->width() > 200; }, kWindowWaitMs));
    child->setGeometry(0, 0, 120, 90);
    QTest::qWait(300);
    ASSERT_EQ(child->width(), 120) << "nothing but the resize tiles it";
    frame->mainWindow()->resize(frame->mainWindow()->width() + 100, frame->mainWindow()->height() + 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return child->width() > 200 && child->height() > 150; }, kWindowWaitMs))
        << child->width() << " x " << child->height();
}

// Deleting the last page leaves the product name alone in the title.
TEST_F(PageFlow, DeletingTheLastPageLeavesTheProductNameAsTitle) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(frame->mainWindow()->windowTitle().toStdString().find("phototest.tif"), std::string::npos);
    workspace->pageList().SelectAll();
    frame->SendMessage(WM_COMMAND, kCmdDeletePage, 0);
    EXPECT_EQ(workspace->pages().entryCount(), 0);
    EXPECT_EQ(frame->mainWindow()->windowTitle().toStdString(), "Varnel");
}

// The text dragged out of the picture is the page's recognised text; the
// page itself stays unrecognised and its text document untouched.
TEST_F(PageFlow, DraggedTextIsThePagesRecognisedText) {
    start({testing::sharedPage("phototest.tif")});
    const std::string text = workspace->RecognizeForDragDrop();
    EXPECT_NE(text.find("quick brown dog"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n"), std::string::npos) << "lines end with CR LF";
    const int id = workspace->pages().GetPageIdByNumber(1, false);
    EXPECT_EQ(workspace->pages().GetPageStatus(id), document::kPageNotProcessed);
    EXPECT_EQ(workspace->pages().GetPageTextId(id), 0);
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A page read in English gives its quotes, guillemets and accented letters
// to the drag as they are (the English reading gives "c&éo" for "cão"): the
// Western bytes the Latin engines store are read in their own code page,
// never paired into Shift-JIS characters.
TEST_F(PageFlow, DraggedTextKeepsTheLettersOfAWesternCodePage) {
    start({testing::sharedPage("eurotext.tif")});
    const QString text = QString::fromStdString(workspace->RecognizeForDragDrop());
    for (const char16_t* kept : {u"schnelle\u201d", u"\u00abrapide\u00bb", u"\u00e9o"})
        EXPECT_TRUE(text.contains(QString::fromUtf16(kept))) << QString::fromUtf16(kept).toStdString() << " in "
                                                             << text.toStdString();
    const auto kanaOrKanji = [](QChar c) { return c.unicode() >= 0x3000 && c.unicode() <= 0x9fff; };
    EXPECT_EQ(std::count_if(text.begin(), text.end(), kanaOrKanji), 0) << text.toStdString();
}

// The candidates of one character of the page shown: the "T" that starts
// the first line of the page, read with the box tightened to its ink; a box
// reaching beyond the image is refused.
TEST_F(PageFlow, CandidatesOfOneCharacterBox) {
    start({testing::sharedPage("phototest.tif")});
    std::vector<recognition::RecgCandidate> candidates;
    // The "T" of "This is a lot of 12 point text" (image pixels, with margin).
    ASSERT_EQ(workspace->RecognizeCharCandidates({34, 88, 53, 120}, true, candidates), 0);
    ASSERT_FALSE(candidates.empty());
    bool foundT = false;
    for (const auto& c : candidates) foundT = foundT || std::string(c.text) == "T" || std::string(c.text) == "\x82\x73";
    EXPECT_TRUE(foundT) << candidates.front().text;
    // The right edge may reach the width; one more is outside.
    EXPECT_EQ(workspace->RecognizeCharCandidates({600, 0, 640, 20}, true, candidates), 0);
    EXPECT_EQ(workspace->RecognizeCharCandidates({600, 0, 641, 20}, true, candidates), -1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The text window's synchronised-display commands put the picture and the
// text side by side or one above the other, the caret's character marked
// on the picture; ending it puts the picture window back.
TEST_F(PageFlow, SynchronisedDisplayArrangesBothWindowsAndEndsWhereItBegan) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseAllUntilDone(1));
    auto* text = dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    CMDIChildWnd* picture = frame->GetChildFrame(ChildKind::Picture);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(picture, nullptr);
    const auto place = [](CMDIChildWnd* child) { return child->childWindow()->parentWidget()->geometry(); };
    // The text window shows the result once the run has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandEnabled(*frame, kCmdArrangeSideBySide); }, kWindowWaitMs));
    QTest::qWait(100);
    EndSyncDisplay(*frame);  // whatever recognition left on
    const QRect before(20, 10, 300, 200);
    picture->childWindow()->parentWidget()->setGeometry(before);
    const QSize area = frame->mdiArea()->viewport()->size();
    struct Case {
        int command, arrangement;
        QRect pictureHalf, textHalf;
    };
    const int w = area.width(), h = area.height();
    const Case cases[] = {
        {kCmdArrangeSideBySide, 1, QRect(0, 0, w / 2, h), QRect(w / 2, 0, w - w / 2, h)},
        {kCmdArrangeTopBottom, 2, QRect(0, 0, w, h / 2), QRect(0, h / 2, w, h - h / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The menu command reaches the text window while the picture is active.
        picture->MDIActivate();
        ASSERT_TRUE(commandEnabled(*frame, c.command));
        frame->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(app.m_nSyncDisplay, c.arrangement);
        EXPECT_TRUE(text->view()->IsSyncDisplay());
        EXPECT_EQ(place(picture), c.pictureHalf);
        EXPECT_EQ(place(text), c.textHalf);
    }
    // The caret's character is marked: the white page turns at its box.
    text->view()->engine().setCaret(0);
    text->view()->SyncPictureToCaret();
    TextRect box{};
    ASSERT_EQ(text->view()->GetCaretCharRect(box), 0);
    picture::COcrDwView& view = *pictureView();
    view.ChangeZoom(1);
    view.ScrollClamped(0, 0, nullptr);
    QTest::qWait(100);
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_NE(shot.pixel(box.left, box.top) & 0xFFFFFF, 0xFFFFFFu) << "marked";
    if (const char* file = std::getenv("VARNEL_SYNC_SCREENSHOT")) {
        std::system((std::string("import -window root ") + file).c_str());
    }
    EndSyncDisplay(*frame);
    EXPECT_EQ(app.m_nSyncDisplay, 0);
    EXPECT_FALSE(text->view()->IsSyncDisplay());
    EXPECT_EQ(place(picture), before);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
