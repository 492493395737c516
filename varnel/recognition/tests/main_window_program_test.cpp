// The main window of the started program beyond its menus: the splash at
// the start, the task navigation pane and what its page may reach, the
// layout of the toolbars kept between runs, and screenshots of the window
// with every bar for a person to look at.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QClipboard>
#include <QDockWidget>
#include <QFileDialog>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/main_bars.h"
#include "app/window_commands.h"  // for StepTextReduction
#include "commandactions.h"  // for updateMenuCommands
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/navigation_pane.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/splash_window.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"
#include "winapp.h"  // for the profile

namespace varnel {
namespace {

namespace fs = std::filesystem;

// Where the screenshots go: beside the test program, for a person to look at.
std::string screenshotPath(const char* name) {
    const fs::path folder = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "screenshots";
    fs::create_directories(folder);
    return (folder / name).string();
}

void saveScreen(const char* name) {
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    ASSERT_FALSE(screen.isNull());
    ASSERT_TRUE(screen.save(QString::fromStdString(screenshotPath(name))));
}

class MainWindow : public StartedProgram {
protected:
    ui::NavigationBrowser* taskPage() const {
        return frame->mainWindow()->findChild<ui::NavigationBrowser*>(QStringLiteral("taskNavigation"));
    }
};

TEST_F(MainWindow, TheSplashShowsOverTheStartedWindowAndGoesByItself) {
    start({});
    ui::SplashWindow* splash = ui::SplashWindow::current();
    ASSERT_NE(splash, nullptr) << "a splash at the start";
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(ui::SplashWindow::kWidth, ui::SplashWindow::kHeight));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(splash));
    saveScreen("splash.png");
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::SplashWindow::current() == nullptr; }, kWindowWaitMs));
}

TEST_F(MainWindow, NoSplashWhenTheCommandLineSaysNoLogo) {
    start({"/nologo"});
    EXPECT_EQ(ui::SplashWindow::current(), nullptr);
}

TEST_F(MainWindow, ASplashFileThatIsNoBitmapIsIgnored) {
    const std::string folder = testing::freshFolder("splash-files");
    const std::string notBitmap = folder + "/Splash150";
    {
        std::ofstream(notBitmap) << "PK\x03\x04 not a bitmap";
    }
    EXPECT_TRUE(ui::SplashWindow::ReadSplashFile(notBitmap).isNull());
    EXPECT_TRUE(ui::SplashWindow::ReadSplashFile(folder + "/missing").isNull());
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "/real.bmp"), "BMP"));
    EXPECT_EQ(ui::SplashWindow::ReadSplashFile(folder + "/real.bmp").size(), QSize(8, 4));
}

TEST_F(MainWindow, TheTaskPageFollowsThePageAndItsLinksRunCommands) {
    start({});
    ui::NavigationBrowser* page = taskPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, kWindowWaitMs));
    auto* pane = qobject_cast<QDockWidget*>(page->parentWidget());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("操作ナビ"));
    // No page: opening one is offered, laying out is not.
    EXPECT_TRUE(page->toHtml().contains(QStringLiteral("app:file")));
    EXPECT_FALSE(page->toHtml().contains(QStringLiteral("app:layout")));

    // The link is followed from the keyboard, as the user can: Tab to it and
    // Return. It opens the image file dialog, which the user cancels.
    QFileDialog* opened = nullptr;
    whenModalUp([&](QWidget& modal) {
        opened = qobject_cast<QFileDialog*>(&modal);
        QTest::keyClick(&modal, Qt::Key_Escape);
    });
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    page->setFocus();
    bool onLink = false;
    std::string seen;
    for (int tab = 0; tab < 20 && !onLink; ++tab) {
        QTest::keyClick(page, Qt::Key_Tab);
        seen += " [" + page->textCursor().selectedText().toStdString() + "]";
        onLink = page->textCursor().selectedText() == QStringLiteral("画像ファイルを開く");
    }
    ASSERT_TRUE(onLink) << "Tab reached the link; selected:" << seen << " focus: " << modalDescription();
    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened != nullptr && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs));
}

TEST_F(MainWindow, WithAPageTheTaskPageOffersItsLayoutAndTheViewMenuHidesIt) {
    start({testing::sharedPage("phototest.tif")});
    ui::NavigationBrowser* page = taskPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return page->toHtml().contains(QStringLiteral("app:layout")) &&
                   page->toHtml().contains(QStringLiteral("app:recog"));
        },
        kWindowWaitMs))
        << page->toHtml().toStdString();
    // Saving waits for a recognised text.
    EXPECT_FALSE(page->toHtml().contains(QStringLiteral("app:save")));
    auto* pane = qobject_cast<QDockWidget*>(page->parentWidget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, kWindowWaitMs));
    triggerMenu(kCmdShowTaskNavi);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane->isVisible(); }, kWindowWaitMs));
    triggerMenu(kCmdShowTaskNavi);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->isVisible(); }, kWindowWaitMs));
}

// The view menu's toolbar popup shows and hides the bars of the picture and
// the text window; each item is chosen by keys and checked while its bar shows.
TEST_F(MainWindow, TheToolbarMenuShowsAndHidesThePictureAndTextBars) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    const auto pictureBar = [this]() -> QWidget* {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame->GetVisibleChildFrame(ChildKind::Picture));
        return window != nullptr && window->panel() != nullptr ? window->panel()->toolBars() : nullptr;
    };
    const auto textBar = [this]() -> QWidget* {
        auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetVisibleChildFrame(ChildKind::Text));
        return window != nullptr && window->panel() != nullptr ? window->panel()->textBar() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureBar() != nullptr && textBar() != nullptr; }, kWindowWaitMs));
    QMainWindow* window = frame->mainWindow();
    // "ツールバー(&L)" shares its letter with "画像リスト(&L)": L moves between
    // the two, Right opens the popup.
    const auto throughToolbarMenu = [&](Qt::Key letter, bool expectChecked) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
        QMenu* view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                                    kMenuKeyWaitMs));
        const QString bars = QStringLiteral("ツールバー(&L)");
        for (int i = 0; i < 3 && !(view->activeAction() && view->activeAction()->text() == bars); ++i)
            QTest::keyClick(view, Qt::Key_L);
        ASSERT_NE(view->activeAction(), nullptr);
        ASSERT_EQ(view->activeAction()->text(), bars);
        QTest::keyClick(view, Qt::Key_Right);
        QMenu* popup = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return popup != nullptr && popup != view && popup->isVisible();
        }, kMenuKeyWaitMs));
        for (QAction* action : popup->actions())
            if (action->text().contains(letter == Qt::Key_D ? QStringLiteral("(&D)") : QStringLiteral("(&T)"))) {
                EXPECT_TRUE(action->isEnabled());
                EXPECT_EQ(action->isChecked(), expectChecked) << action->text().toStdString();
            }
        QTest::keyClick(popup, letter);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    };
    const struct {
        Qt::Key letter;
        std::function<QWidget*()> bar;
        std::function<QWidget*()> other;
    } rows[] = {{Qt::Key_D, pictureBar, textBar}, {Qt::Key_T, textBar, pictureBar}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.letter == Qt::Key_D ? "picture bar" : "text bar");
        ASSERT_FALSE(row.bar()->isHidden());
        throughToolbarMenu(row.letter, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return row.bar()->isHidden(); }, kWindowWaitMs));
        EXPECT_FALSE(row.other()->isHidden());
        throughToolbarMenu(row.letter, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !row.bar()->isHidden(); }, kWindowWaitMs));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// 表示 > 候補文字表示 hides the text window's candidate bar and shows it
// again with the candidates of the character at the caret; the item is
// checked while the bar shows, and greyed without a text window.
TEST_F(MainWindow, TheViewMenuHidesAndShowsTheCandidateBar) {
    // A Japanese page, read by the Japanese engines, which offer candidates.
    start({std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/misread_page1.tif"}, false);
    QAction* item = menuAction(frame->mainWindow(), kCmdShowCandidates);
    ASSERT_NE(item, nullptr);
    const auto updateItem = [&] { updateMenuCommands(qobject_cast<QMenu*>(item->parent()), frame->GetSafeHwnd()); };
    updateItem();
    EXPECT_FALSE(item->isEnabled()) << "no text window yet";
    ASSERT_TRUE(recogniseSelectedByKey());
    text::TextFramePanel* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetVisibleChildFrame(ChildKind::Text));
        panel = window != nullptr ? window->panel() : nullptr;
        return panel != nullptr && panel->isVisible();
    }, kWindowWaitMs));
    QToolBar* bar = panel->candidateBar();
    ASSERT_FALSE(bar->isHidden()) << "the Japanese engines' candidates show by default";
    // The labels of the candidates the bar offers.
    const auto offered = [bar] {
        QStringList labels;
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && action->isEnabled()) labels << action->text();
        return labels;
    };
    // A click on the page's second character: the bar offers its candidates.
    text::COcrTxView& view = panel->view();
    constexpr int kCharacter = 1;
    const QPoint first = view.CharacterPoint(kCharacter);
    const QPoint at = first + (view.CharacterPoint(kCharacter + 1) - first) / 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isVisible() && view.viewport()->rect().contains(at); }, kWindowWaitMs));
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered().isEmpty(); }, kWindowWaitMs)) << "candidates at the caret";
    const QStringList candidates = offered();

    updateItem();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_K});
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isHidden(); }, kWindowWaitMs));
    updateItem();
    EXPECT_FALSE(item->isChecked());
    chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_K});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isHidden() && offered() == candidates; }, kWindowWaitMs))
        << "the bar shows again with the caret's candidates: " << offered().join(' ').toStdString();
    updateItem();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The whole-page copy, a command no menu holds (other programs send it):
// with the text window active the clipboard takes the page's whole text;
// with the picture window active it copies nothing.
TEST_F(MainWindow, TheWholePageCopyPutsTheActiveTextPageOnTheClipboard) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    text::CChildFrameText* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window = dynamic_cast<text::CChildFrameText*>(frame->GetVisibleChildFrame(ChildKind::Text));
        return window != nullptr && window->view() != nullptr;
    }, kWindowWaitMs));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    frame->MDIActivate(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MDIGetActive() == frame->GetChildFrame(ChildKind::Picture); }, kWindowWaitMs));
    frame->SendMessage(WM_COMMAND, kCmdCopyWholePage, 0);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    frame->MDIActivate(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MDIGetActive() == window; }, kWindowWaitMs));
    frame->SendMessage(WM_COMMAND, kCmdCopyWholePage, 0);
    const QString copied = clipboard->text().simplified();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("This is a lot of 12 point text"))) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("over the lazy fox."))) << copied.toStdString();
    EXPECT_TRUE(window->view()->HasSelection()) << "the whole page stays selected";
}

// The view menu's text zoom, chosen by keys, shows the layout display at the
// chosen reduction and takes the picture window along
// (synchronised zoom is on by default).
TEST_F(MainWindow, TheTextZoomMenuReducesTheLayoutDisplayAndThePicture) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    const auto textView = [this]() -> text::COcrTxView* {
        auto* window = dynamic_cast<text::CChildFrameText*>(frame->GetVisibleChildFrame(ChildKind::Text));
        return window != nullptr ? window->view() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return textView() != nullptr; }, kWindowWaitMs));
    ASSERT_EQ(textView()->displayMode(), text::kLayoutDisplay);
    const struct {
        Qt::Key letter;
        int divisor;
    } rows[] = {{Qt::Key_H, 2}, {Qt::Key_L, 16}, {Qt::Key_F, 1}, {Qt::Key_Q, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.divisor);
        chooseByKeys(frame->mainWindow(), {Qt::Key_V, Qt::Key_T, row.letter});
        EXPECT_TRUE(QTest::qWaitFor([&] { return textView()->zoomDivisor() == row.divisor; }, kWindowWaitMs));
        EXPECT_DOUBLE_EQ(textView()->layoutZoom(), 1.0 / row.divisor);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pictureView(*frame)->reduction() == row.divisor; }, kWindowWaitMs));
    }
    // The step service (no menu item of its own): towards larger text from
    // 1/4 is 1/3.
    EXPECT_EQ(StepTextReduction(frame->context(), 1), 3);
    EXPECT_EQ(textView()->zoomDivisor(), 3);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A page that asks for outside resources gets none of them: nothing is
// fetched from the network, and a link out of the program is not followed.
TEST(TaskPage, FetchesNothingFromOutsideAndFollowsNoOutsideLink) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    std::vector<UINT> ran;
    ui::NavigationBrowser page([](UINT) { return true; }, [&ran](UINT id) { ran.push_back(id); });
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &page, "setSource");
    page.resize(300, 300);
    page.show();
    page.setHtml("<html><head><link rel=\"stylesheet\" href=\"" + remote + "style.css\"></head><body>"
                 "<img src=\"" + remote + "picture.png\"><a href=\"" + remote + "page.html\">out</a>"
                 "<a href=\"app:file\">open</a><script>document.write('ran')</script></body></html>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.refusedResources().size() >= 2; }, 30000));
    emit page.anchorClicked(QUrl(remote + "page.html"));
    emit page.anchorClicked(QUrl(QStringLiteral("app:file")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.waitForNewConnection(0)) << "the page reached the network";
    EXPECT_EQ(ran, std::vector<UINT>{kCmdOpenImageFile});
    EXPECT_FALSE(page.toPlainText().contains(QStringLiteral("ran")) &&
                 !page.toPlainText().contains(QStringLiteral("document.write")))
        << "a script ran";
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

TEST(TaskPage, ClosedStepsAndUnavailableCommandsLeaveTheirLinksWithoutTarget) {
    const QString page = QStringLiteral(
        "<!--begin:contents1--><a id=\"OpenFile\" href=\"app:file\">a</a><!--end:contents1-->"
        "<!--begin:contents2--><a id=\"DoLayout\" href=\"app:layout\">b</a>"
        "<a id=\"DoRecog\" href=\"app:recog\">c</a><!--end:contents2-->"
        "<!--begin:contents3--><a id=\"SaveFile\" href=\"app:save\">d</a><!--end:contents3-->%History%");
    ui::NavigationState state;
    state.pageState = 1;
    state.recentFiles = {QStringLiteral("/x/a&b.tif")};
    // Recognition is not available (for example while the text lies over the picture).
    const QString prepared =
        ui::PrepareNavigationPage(page, state, [](UINT id) { return id != kCmdRecognizeSelected; });
    EXPECT_FALSE(prepared.contains(QStringLiteral("app:file"))) << "the closed first step";
    EXPECT_TRUE(prepared.contains(QStringLiteral("href=\"app:layout\"")));
    EXPECT_TRUE(prepared.contains(QStringLiteral("<a class=\"link-disabled\">c</a>")));
    EXPECT_FALSE(prepared.contains(QStringLiteral("app:save")));
    EXPECT_TRUE(prepared.contains(QStringLiteral("app:hist1"))) << "the recent file";
    EXPECT_TRUE(prepared.contains(QStringLiteral("a&amp;b.tif")));
    EXPECT_EQ(ui::NavigationLinkCommand(QStringLiteral("RECOG")), kCmdRecognizeSelected);
    EXPECT_EQ(ui::NavigationLinkCommand(QStringLiteral("nothing")), 0u);
}

TEST_F(MainWindow, TheBandLayoutIsKeptAndALayoutOfAnotherVersionIgnored) {
    start({});
    MainBars* bars = frame->GetBars();
    ASSERT_NE(bars, nullptr);
    // The help bar first, alone in its row; the main bar after it, hidden.
    bars->applyBandLayout({{kIdFaqToolBar, 100, 0x1}, {kIdMainToolBar, 100, 0x1 | 0x8}, {kIdAttrToolBar, 100, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars->toolBar(kIdMainToolBar)->isHidden(); }, kWindowWaitMs));
    QCoreApplication::processEvents();
    bars->saveBandLayout();
    CWinApp* profile = AfxGetApp();
    EXPECT_EQ(profile->GetProfileInt("MainToolBar", "Version", -1), 1u);
    const std::string first = profile->GetProfileString("MainToolBar", "ReBarLayout0", "");
    EXPECT_EQ(first.substr(0, 5), "E811,") << first;  // the help bar's id, 59409
    // Another order, then the stored one back.
    bars->applyBandLayout({{kIdMainToolBar, 100, 0x1}, {kIdFaqToolBar, 100, 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bars->toolBar(kIdMainToolBar)->isHidden(); }, kWindowWaitMs));
    bars->loadBandLayout();
    EXPECT_TRUE(bars->toolBar(kIdMainToolBar)->isHidden());
    // A layout of another version changes nothing.
    bars->applyBandLayout({{kIdMainToolBar, 100, 0x1}});
    profile->WriteProfileInt("MainToolBar", "Version", 2);
    bars->loadBandLayout();
    EXPECT_FALSE(bars->toolBar(kIdMainToolBar)->isHidden());
}

TEST_F(MainWindow, TheHelpMenuOpensTheMakersPagesInTheBrowser) {
    start({});
    // The desktop's browser is this catcher: it takes the address.
    QTextBrowser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "setSource");
    const struct {
        UINT command;
        const char* address;
    } kLinks[] = {
        {kCmdHomePage, "https://www.kestrow.example/"},
        {kCmdOnlineSupport, "https://www.kestrow.example/support/form/"},
    };
    for (const auto& link : kLinks) {
        boxes.clear();
        triggerMenu(link.command);
        EXPECT_TRUE(QTest::qWaitFor([&] { return browser.source() == QUrl(QString::fromUtf8(link.address)); }, kWindowWaitMs))
            << link.command << " opened " << browser.source().toString().toStdString();
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(MainWindow, ScreenshotWithEveryBarAndTheNavigationPane) {
    start({testing::sharedPage("phototest.tif")});
    // The settings bar starts hidden: the view menu shows it.
    triggerMenu(kCmdShowSettingsToolBar);
    for (UINT id : {kIdMainToolBar, kIdAttrToolBar, kIdFaqToolBar, kIdNumComboToolBar})
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetBars()->toolBar(id)->isVisible(); }, kWindowWaitMs)) << id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui::SplashWindow::current() == nullptr && pictureView(*frame) != nullptr; },
                                kWindowWaitMs));
    saveScreen("main_window.png");
}

}  // namespace
}  // namespace varnel
