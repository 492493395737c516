// The main window's smaller pieces in the started program: the minimised
// window kept in the tray while a folder is watched, the double click on the
// status bar's dictionary pane, and the text toolbar's icon sizes chosen from
// its context menu and kept for the next start.
//
// Xvfb has no tray of its own. The tray case claims the tray's selection on
// the display (what a desktop's notification area does), so that the
// program finds a tray and docks its icon there; nothing embeds the icon,
// so its menu is opened as the right click on it would open it. The case
// without a tray checks what the window shows then.
#include <xcb/xcb.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

#include "recognition/tests/chart_page.h"
#include "recognition/tests/sheet_controls.h"
#include "base/vocabulary.h"  // for engine modes
#include "recognition/tests/started_program.h"
#include "ui/dialogs/pattern_dialogs.h"
#include "ui/text/text_frame.h"

namespace varnel {
namespace {

// Holds the system tray's selection of the display's screen for its life.
class TrayOnTheDisplay {
public:
    TrayOnTheDisplay() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection_) != 0) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, 0, nullptr);
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
        if (atom == nullptr) return;
        xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom->atom), nullptr);
        owned_ = owner != nullptr && owner->owner == window;
        std::free(owner);
        std::free(atom);
    }
    ~TrayOnTheDisplay() { xcb_disconnect(connection_); }
    TrayOnTheDisplay(const TrayOnTheDisplay&) = delete;
    TrayOnTheDisplay& operator=(const TrayOnTheDisplay&) = delete;
    bool owned() const { return owned_; }

private:
    xcb_connection_t* connection_ = nullptr;
    bool owned_ = false;
};

// The tray icon's menu: the menu of no window that offers the window back
// (the main window's own menus offer it too).
QMenu* trayMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->parentWidget() == nullptr)
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("元のサイズに戻す(&R)")) return menu;
    return nullptr;
}

// Where each of the main window's toolbars stands.
std::map<QString, QRect> barPlaces(QMainWindow& window) {
    std::map<QString, QRect> places;
    for (QToolBar* bar : window.findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        places[bar->objectName()] = bar->isVisible() ? bar->geometry() : QRect();
    return places;
}

// Presses letter in the next popup menu that comes up.
void pressInNextPopup(Qt::Key letter) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, letter] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr || !popup->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(popup, letter);
    });
    poll->start(kModalPollMs);
}

class ShellProgram : public StartedProgram {
protected:
    // Watching a fresh folder, with the window minimised when it starts.
    void startWatchingMinimised() {
        const std::string cloud = testing::freshFolder("cloud");
        SettingsProfile& s = frame->settings();
        s.setTextValue("WatchFolder", "FolderPath", cloud + "/in");
        s.setTextValue("WatchFolder", "AutoSavePath", cloud + "/out");
        s.setIntValue("WatchFolder", "ShowPanelAtStart", 0);
        s.setIntValue("WatchFolder", "MinimizeStart", 1);
        s.setIntValue("WatchFolder", "MinimizeToSystemTray", 1);
        // ツール, クラウド監視開始.
        chooseByKeys(frame->widget(), {Qt::Key_O, Qt::Key_C});
        ASSERT_TRUE(frame->IsWatching()) << (boxes.empty() ? "" : boxes.back());
    }
    text::CChildFrameText* textWindow() const {
        return dynamic_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    }
};

// With a tray, the window minimised by the start of watching leaves the
// screen; the tray menu's "元のサイズに戻す(&R)" brings it back at its size
// with every toolbar where it was.
TEST_F(ShellProgram, AMinimisedWindowWaitsInTheTrayWhileWatchingAndComesBackWithItsBars) {
    const TrayOnTheDisplay tray;
    ASSERT_TRUE(tray.owned()) << "the tray's selection on the test display";
    start({});
    QMainWindow& window = *frame->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    const std::map<QString, QRect> before = barPlaces(window);
    startWatchingMinimised();
    QMenu* menu = trayMenu();
    ASSERT_NE(menu, nullptr) << "the tray icon and its menu";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWindowWaitMs)) << "the window went into the tray";
    EXPECT_TRUE(window.isMinimized());

    // The right click on the tray icon opens its menu; R restores.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kMenuKeyWaitMs));
    QTest::keyClick(menu, Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible() && !window.isMinimized(); }, kWindowWaitMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(barPlaces(window), before);
    EXPECT_TRUE(frame->IsWatching()) << "restoring the window keeps watching";

    // Minimised again and watching ended from the tray: the window is back.
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWindowWaitMs));
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == menu; }, kMenuKeyWaitMs));
    QTest::keyClick(menu, Qt::Key_O);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->IsWatching(); }, kWindowWaitMs));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Without a tray (the bare test display), watching still starts and the
// window is minimised, not hidden: nothing else could bring it back. The
// status bar says why no tray notices come.
TEST_F(ShellProgram, WithoutATrayTheMinimisedWindowStaysReachableAndSaysWhy) {
    start({});
    QMainWindow& window = *frame->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display has no tray";
    startWatchingMinimised();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, kWindowWaitMs));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(trayMenu(), nullptr);
    EXPECT_EQ(window.statusBar()->findChildren<QLabel*>().front()->text().toStdString(),
              "システムトレイがないため、クラウド監視の通知は表示されません。");
}

// A double click on the learning-dictionary pane opens the character-pattern
// dictionary manager in the Japanese mode, and nothing in the European
// multilingual mode (which has no pattern dictionary).
TEST_F(ShellProgram, ADoubleClickOnTheDictionaryPaneOpensThePatternManagerInTheJapaneseMode) {
    start({});
    QMainWindow& window = *frame->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pane = window.statusBar()->findChild<QWidget*>(QStringLiteral("dictionaryPane"));
    ASSERT_NE(pane, nullptr);
    struct Row {
        bool multilingual;
        bool opens;
    };
    for (const Row row : {Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(row.multilingual ? "multilingual" : "Japanese");
        if (row.multilingual) {
            frame->SendMessage(WM_COMMAND, kCmdMultilingualToggle, 0);
            ASSERT_EQ(app.m_nRecgEngineMode, kMultilingualEngineMode);
        }
        std::string opened;
        const auto note = [&opened](QWidget& modal) {
            opened = modal.objectName().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(&modal)) dialog->reject();
        };
        if (row.opens) whenModalUp(note);
        QTest::mouseDClick(pane, Qt::LeftButton, {}, pane->rect().center());
        if (row.opens) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.empty(); }, kWindowWaitMs));
            EXPECT_EQ(opened, "PatternManagerDialog");
        } else {
            // The click's command, had it been posted, runs before this
            // look, which would close what it opened.
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) note(*modal);
            });
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(opened, "");
        }
    }
    frame->SendMessage(WM_COMMAND, kCmdAsianEnd, 0);
}

// The text toolbar's context menu: "大きいアイコン(&L)" makes its icons 32
// pixels, "小さいアイコン(&S)" 20 again; the next start keeps the last choice.
TEST_F(ShellProgram, TheTextToolbarsMenuChoosesItsIconSizeAndTheNextStartKeepsIt) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    const auto textBar = [&]() -> QToolBar* {
        text::CChildFrameText* window = textWindow();
        return window != nullptr && window->panel() != nullptr ? window->panel()->textBar() : nullptr;
    };
    const auto chooseFromBarMenu = [&](Qt::Key letter) {
        QToolBar* bar = textBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->isEnabled(); }, kWindowWaitMs))
            << "visible " << bar->isVisible() << ", enabled " << bar->isEnabled();
        // The right click activates the window first, as a user's does.
        QWidget* window = bar->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << modalDescription();
        pressInNextPopup(letter);
        // What a right click on the bar's free end sends it.
        const QPoint at(bar->width() - 4, bar->height() / 2);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &click);
    };
    // The tallest button: the buttons without a picture stay text high.
    const auto tallestButton = [&] {
        int tallest = 0;
        for (QAction* action : textBar()->actions())
            if (QWidget* button = textBar()->widgetForAction(action); button != nullptr && button->isVisible())
                tallest = std::max(tallest, button->height());
        return tallest;
    };
    EXPECT_LT(tallestButton(), 32);
    chooseFromBarMenu(Qt::Key_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return textBar()->iconSize() == QSize(32, 32); }, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tallestButton() > 32; }, kWindowWaitMs)) << tallestButton();
    // A picture of the text window with its large icons, kept for a look in
    // the test build's scratch folder (the scratch home goes with the test).
    const char* kept = std::getenv("TEST_TMPDIR");
    const std::string shot = (kept != nullptr ? std::string(kept) : testing::scratchHome()) + "/text-toolbar-large.png";
    EXPECT_TRUE(textBar()->window()->grab().save(QString::fromStdString(shot)));
    std::printf("screenshot: %s\n", shot.c_str());
    chooseFromBarMenu(Qt::Key_S);
    EXPECT_TRUE(QTest::qWaitFor([&] { return textBar()->iconSize() == QSize(20, 20); }, kWindowWaitMs))
        << textBar()->iconSize().width();
    chooseFromBarMenu(Qt::Key_L);
    EXPECT_TRUE(QTest::qWaitFor([&] { return textBar()->iconSize() == QSize(32, 32); }, kWindowWaitMs));

    app.ExitInstance();
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    ASSERT_NE(textBar(), nullptr);
    EXPECT_EQ(textBar()->iconSize(), QSize(32, 32)) << "the size kept from the last run";
}

using SettingsEffectProgram = StartedProgram;

// The ruby strings typed in "ルビ認識挿入文字列設定" (from the operation
// sheet's recognition tab) and "本文に挿入(&I)" of the ruby menu: the ruby
// of a rendered vertical page comes out in the text between the typed
// brackets.
TEST_F(SettingsEffectProgram, InsertedRubyComesOutInTheBracketsOfTheRubyStringsDialog) {
    const std::string folder = testing::freshFolder("ruby");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                           "/tools/render_pages/render_pages.py --kind vertical --ruby --out " + folder +
                           " --name ruby >/dev/null").c_str()), 0);
    start({folder + "/ruby.png"}, false);
    onToolsSheet(*frame, Qt::Key_O, [](QDialog& sheet) {
        showTab(sheet, "認識");
        bool typed = false;
        whenModalUp([&typed](QWidget& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("ルビ認識挿入文字列設定"));
            QList<QLineEdit*> edits = box.findChildren<QLineEdit*>();
            std::sort(edits.begin(), edits.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
            ASSERT_EQ(edits.size(), 3);
            const QString strings[] = {QString(), QStringLiteral("《"), QStringLiteral("》")};
            for (int i = 0; i < 3; ++i) {
                focusAndType(box, *edits[i], QString());
                edits[i]->selectAll();
                QTest::keyClick(edits[i], Qt::Key_Delete);
                // A key whose text is the bracket, as an input method gives it.
                for (const QChar c : strings[i])
                    QTest::sendKeyEvent(QTest::Click, edits[i], Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            typed = true;
            QTest::mouseClick(buttonNamed(*qobject_cast<QDialog*>(&box), "OK"), Qt::LeftButton);
        }, &sheet);
        QAbstractButton* button = visibleButton(sheet, "設定(&I)...");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(typed);
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
    EXPECT_EQ(frame->settings().rubyStart, "《");
    EXPECT_EQ(frame->settings().rubyEnd, "》");
    triggerMenu(kCmdRubyInsert);
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = workspace->PageTextUtf8(pageId(1));
    std::printf("%s\n", text.c_str());
    EXPECT_NE(text.find("《さくら》"), std::string::npos) << text;
    EXPECT_EQ(text.find("("), std::string::npos) << "the library's own brackets: " << text;
}

// Ticks (or clears) the check box of text on the operation sheet's tab.
void setSheetBox(CMainFrame& frame, const char* tab, const char* text, bool on) {
    onToolsSheet(frame, Qt::Key_O, [&](QDialog& sheet) {
        showTab(sheet, tab);
        QAbstractButton* box = visibleButton(sheet, text);
        ASSERT_NE(box, nullptr) << text;
        if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(box->isChecked(), on) << text;
        QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
    });
}

// "グラフの文字を図領域として抽出する(&G)" on the operation sheet's layout tab,
// off or on, then the rendered chart with its caption read by F6 at the next
// start: apart, the chart's year labels are text; merged, they belong to the
// figure. "反転箇所の抽出(&V)" on (as installed) or off: the chart's dark ground
// holds no white text, so it stays a figure either way.
struct CaptionMergeCase {
    bool merge;
    bool invertedExtraction;
};

class CaptionMergeProgram : public StartedProgram, public ::testing::WithParamInterface<CaptionMergeCase> {};

TEST_P(CaptionMergeProgram, DecidesWhetherTheChartsLabelsComeOutAsText) {
    const CaptionMergeCase c = GetParam();
    const std::string path = testing::freshFolder("chart") + "/chart.png";
    ASSERT_TRUE(testing::chartAndCaptionPage().save(QString::fromStdString(path)));
    // The sheet is used on an empty start: the page is read with its
    // choices when the next start opens it.
    start({});
    setSheetBox(*frame, "ファイル読込", "反転箇所の抽出(&V)", c.invertedExtraction);
    setSheetBox(*frame, "レイアウト", "グラフの文字を図領域として抽出する(&G)", c.merge);
    app.ExitInstance();
    start({path});
    ASSERT_TRUE(recogniseSelectedByKey()) << modalDescription();
    const std::string text = workspace->PageTextUtf8(pageId(1));
    EXPECT_NE(text.find("sales"), std::string::npos) << text;
    if (c.merge)
        EXPECT_EQ(text.find("2021"), std::string::npos) << "merged, the labels are part of the figure: " << text;
    else
        EXPECT_NE(text.find("2021"), std::string::npos) << "apart, the labels are text: " << text;
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT"))
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, CaptionMergeProgram,
                         ::testing::Values(CaptionMergeCase{false, false}, CaptionMergeCase{true, false},
                                           CaptionMergeCase{false, true}, CaptionMergeCase{true, true}),
                         [](const ::testing::TestParamInfo<CaptionMergeCase>& info) {
                             return std::string(info.param.merge ? "Merged" : "Apart") +
                                    (info.param.invertedExtraction ? "WithInvertedExtraction" : "");
                         });

}  // namespace
}  // namespace varnel
