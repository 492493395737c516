// The text window's bars in the started program: the text toolbar and the
// candidate bar are bands of one rebar, which their context menus (opened
// by the menu key) lock and whose candidate bar they make large; the
// layout the user leaves comes back at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "msgbox.h"  // for win::setMessageBoxesEnabled
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/chevron_bar.h"
#include "ui/text/text_frame.h"
#include "ui/toolbar_popup.h"
#include "winapp.h"  // for AfxGetApp, the profile

namespace varnel {
namespace {

// The candidate bar's control id as a band, in the profile's layout.
constexpr unsigned kCandidateBand = 59403;
constexpr unsigned kTextBand = 59406;
constexpr unsigned kBandBreak = 0x1;
// A candidate button beside large icons: 41 x 40 pixels.
constexpr int kLargeCandidateHeight = 40;

// Runs act on the chevron's popup once it is up.
void whenOurPopupUp(std::function<void(CToolBarPopup&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        CToolBarPopup* popup = CToolBarPopup::openPopup();
        if (popup == nullptr || !popup->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*popup);
    });
    poll->start(kModalPollMs);
}

class TextBars : public StartedProgram {
protected:
    // The program on phototest with its page recognised: the text window
    // shown; its panel, else null.
    text::TextFramePanel* startRecognised() {
        start({testing::sharedPage("phototest.tif")});
        // No transfer question after recognition.
        frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
        EXPECT_TRUE(recogniseSelectedByKey());
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        EXPECT_NE(window, nullptr);
        if (window == nullptr || window->panel() == nullptr) return nullptr;
        text::TextFramePanel* panel = window->panel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->candidateBar()->isVisible(); }, kWindowWaitMs))
            << "panel " << panel->isVisible() << " candidates " << panel->candidateBar()->isVisible() << " hidden "
            << panel->candidateBar()->isHidden() << " engine " << app.m_nRecgEngineMode << " rebar "
            << panel->toolBars()->isVisible() << " text bar " << panel->textBar()->isVisible();
        return panel->isVisible() && panel->candidateBar()->isVisible() ? panel : nullptr;
    }
    // The menu key on bar: its context menu, where key takes an item; true
    // once the menu was up and gone.
    bool chooseInBarMenu(QToolBar* bar, Qt::Key key) {
        bool chosen = false;
        whenPopupUp([&](QMenu& menu) {
            QTest::keyClick(&menu, key);
            chosen = true;
        });
        // The menu key's event, as the window system sends it, at the bar's
        // gripper end.
        const QPoint at(2, bar->height() / 2);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &menuKey);
        return QTest::qWaitFor([&] { return chosen && QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs);
    }
    static int candidateButtonHeight(QToolBar* bar) {
        for (QAction* action : bar->actions())
            if (action->data().toInt() == kCmdChooseCandidateFirst) return bar->widgetForAction(action)->height();
        return -1;
    }
    // File > exit, the unsaved result not kept.
    void exitByMenu() {
        showBoxes = true;
        win::setMessageBoxesEnabled(true);
        whenModalUp([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr) << modalDescription();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        triggerMenu(kCmdAppExit);
        ASSERT_EQ(frame->GetSafeHwnd(), nullptr) << "the program ended";
        showBoxes = false;
        win::setMessageBoxesEnabled(false);
        app.ExitInstance();
    }
};

TEST_F(TextBars, TheLockTheCandidateIconsAndTheLayoutAreKeptForTheNextStart) {
    text::TextFramePanel* panel = startRecognised();
    ASSERT_NE(panel, nullptr);
    CChevBar* rebar = panel->toolBars();
    QToolBar* textBar = panel->textBar();
    QToolBar* candidates = panel->candidateBar();
    // Both bars are bands of the rebar, each on its own row.
    EXPECT_EQ(textBar->parentWidget(), rebar);
    EXPECT_EQ(candidates->parentWidget(), rebar);
    EXPECT_GT(candidates->pos().y(), textBar->pos().y());
    EXPECT_TRUE(textBar->isMovable());

    // Large icons for the candidate bar by its context menu: its buttons
    // and so the bar grow.
    const int smallHeight = candidateButtonHeight(candidates);
    ASSERT_GT(smallHeight, 0);
    ASSERT_TRUE(chooseInBarMenu(candidates, Qt::Key_L));
    EXPECT_EQ(candidateButtonHeight(candidates), kLargeCandidateHeight);
    EXPECT_GT(kLargeCandidateHeight, smallHeight);
    EXPECT_TRUE(QTest::qWaitFor([&] { return candidates->height() >= kLargeCandidateHeight; }, kWindowWaitMs));
    EXPECT_EQ(textBar->iconSize(), QSize(20, 20)) << "the text toolbar keeps its size";

    // The user drags the candidate bar before the text toolbar, on its row.
    rebar->removeToolBarBreak(candidates);
    rebar->insertToolBar(textBar, candidates);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return candidates->pos().y() == textBar->pos().y() && candidates->pos().x() < textBar->pos().x();
    }, kWindowWaitMs));
    // The text toolbar's context menu locks both bands: neither moves.
    ASSERT_TRUE(chooseInBarMenu(textBar, Qt::Key_B));
    EXPECT_TRUE(rebar->IsLocked());
    EXPECT_FALSE(textBar->isMovable());
    EXPECT_FALSE(candidates->isMovable());

    exitByMenu();
    if (HasFatalFailure()) return;
    // What the profile keeps: "%04X,%d,%08X" per band in order.
    CWinApp* profile = AfxGetApp();
    EXPECT_FALSE(profile->GetProfileString("TextBarPos", "State", "").empty());
    EXPECT_EQ(profile->GetProfileInt("TextToolBar", "Version", -1), 1u);
    EXPECT_EQ(profile->GetProfileInt("TextToolBar", "Locked", -1), 1u);
    EXPECT_EQ(profile->GetProfileInt("KouhoToolBar", "IconSize", -1), 1u);
    const struct {
        int index;
        unsigned id;
        bool rowBreak;
    } kSaved[] = {{0, kCandidateBand, true}, {1, kTextBand, false}};
    for (const auto& row : kSaved) {
        SCOPED_TRACE(row.index);
        const std::string value =
            profile->GetProfileString("TextToolBar", ("ReBarLayout" + std::to_string(row.index)).c_str(), "");
        unsigned id = 0, style = 0;
        int width = 0;
        ASSERT_EQ(std::sscanf(value.c_str(), "%04X,%d,%08X", &id, &width, &style), 3) << value;
        EXPECT_EQ(id, row.id);
        EXPECT_EQ((style & kBandBreak) != 0, row.rowBreak);
    }

    // The next start: the bands as the user left them, locked, the
    // candidate buttons large.
    panel = startRecognised();
    ASSERT_NE(panel, nullptr);
    rebar = panel->toolBars();
    textBar = panel->textBar();
    candidates = panel->candidateBar();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return candidates->pos().y() == textBar->pos().y() && candidates->pos().x() < textBar->pos().x();
    }, kWindowWaitMs)) << "candidates at " << candidates->pos().x() << "," << candidates->pos().y() << ", text bar at "
                       << textBar->pos().x() << "," << textBar->pos().y();
    EXPECT_TRUE(rebar->IsLocked());
    EXPECT_FALSE(textBar->isMovable());
    EXPECT_FALSE(candidates->isMovable());
    EXPECT_EQ(candidateButtonHeight(candidates), kLargeCandidateHeight);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        frame->mainWindow()->grab().save(QString(dir) + "/text_bars.png");
    }
    // Unlocked and small again by the candidate bar's menu.
    ASSERT_TRUE(chooseInBarMenu(candidates, Qt::Key_B));
    EXPECT_FALSE(rebar->IsLocked());
    EXPECT_TRUE(textBar->isMovable());
    ASSERT_TRUE(chooseInBarMenu(candidates, Qt::Key_S));
    EXPECT_EQ(candidateButtonHeight(candidates), smallHeight);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}


// A text window too narrow for its toolbar: the chevron lists the buttons
// that did not fit, one per row with its label, below the chevron; Up and
// Down wrap round, Escape closes without a command, and Enter on a row runs
// its button's command.
TEST_F(TextBars, TheChevronListsTheButtonsThatDidNotFit) {
    text::TextFramePanel* panel = startRecognised();
    ASSERT_NE(panel, nullptr);
    QToolBar* textBar = panel->textBar();
    auto* chevron = textBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(chevron, nullptr);
    // The user makes the main window narrow: the text window follows.
    constexpr int kNarrowWidth = 420;
    frame->widget()->resize(kNarrowWidth, frame->widget()->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return chevron->isVisible(); }, kWindowWaitMs)) << textBar->width();
    const std::vector<QAction*> hidden = CToolBarPopup::hiddenButtons(*textBar);
    ASSERT_FALSE(hidden.empty());
    QStringList expected;
    for (const QAction* action : hidden) expected << action->text();
    EXPECT_TRUE(expected.contains(QString::fromUtf8("表示フォント設定"))) << expected.join(' ').toStdString();
    const QRect chevronRect(chevron->mapToGlobal(QPoint(0, 0)), chevron->size());

    // The first opening: what it shows, where, and its keys; it is closed
    // by Escape whatever it shows, and judged once it is gone.
    QStringList labels;
    std::vector<QRect> rows;
    QRect placed, area;
    bool active = true;
    int lastEnabled = -1, firstEnabled = -1, hotAfterUp = -2, hotAfterDown = -2;
    whenOurPopupUp([&](CToolBarPopup& popup) {
        const std::vector<QToolButton*> buttons = popup.rows();
        for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
            const QToolButton* row = buttons[static_cast<std::size_t>(i)];
            labels << row->text();
            rows.push_back(row->geometry());
            if (!row->isEnabled()) continue;
            if (firstEnabled < 0) firstEnabled = i;
            lastEnabled = i;
        }
        placed = popup.geometry();
        area = popup.screen()->availableGeometry();
        active = QApplication::activeWindow() == &popup;
        // Up from nothing wraps to the last row that can be chosen; Down
        // from there wraps to the first.
        QTest::keyClick(&popup, Qt::Key_Up);
        hotAfterUp = popup.hotRow();
        QTest::keyClick(&popup, Qt::Key_Down);
        hotAfterDown = popup.hotRow();
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
            QApplication::processEvents();
            EXPECT_EQ(std::system(("import -window root " + std::string(dir) + "/chevron_popup.png").c_str()), 0);
        }
        QTest::keyClick(&popup, Qt::Key_Escape);
    });
    QTest::mouseClick(chevron, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hotAfterDown != -2 && CToolBarPopup::openPopup() == nullptr; }, kMenuKeyWaitMs));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Escape ran nothing";
    EXPECT_EQ(labels, expected);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].x(), rows[0].x());
        EXPECT_GT(rows[i].y(), rows[i - 1].y()) << "one row each";
        EXPECT_EQ(rows[i].width(), rows[0].width()) << "as wide as the widest";
    }
    // Below the chevron, at its left edge unless the screen ends first.
    EXPECT_EQ(placed.top(), chevronRect.bottom() + 1);
    EXPECT_EQ(placed.left(), std::min(chevronRect.left(), area.right() - placed.width() + 1));
    EXPECT_TRUE(area.contains(placed));
    EXPECT_FALSE(active) << "never the active window";
    ASSERT_GE(firstEnabled, 0);
    EXPECT_EQ(hotAfterUp, lastEnabled);
    EXPECT_EQ(hotAfterDown, firstEnabled);

    // Up to the last row that can be chosen and Enter: that button's
    // command runs (a dialog it opens is closed by Escape).
    const auto chosen = std::find_if(hidden.rbegin(), hidden.rend(), [](const QAction* a) { return a->isEnabled(); });
    ASSERT_NE(chosen, hidden.rend());
    bool ran = false;
    QObject::connect(*chosen, &QAction::triggered, [&] { ran = true; });
    QString hotLabel;
    whenOurPopupUp([&](CToolBarPopup& popup) {
        QTest::keyClick(&popup, Qt::Key_Up);
        const int hot = popup.hotRow();
        hotLabel = hot >= 0 ? popup.rows()[static_cast<std::size_t>(hot)]->text() : QString();
        QTest::keyClick(&popup, Qt::Key_Return);
        if (popup.isVisible()) popup.close();
    });
    whenModalUp([&](QWidget& modal) { QTest::keyClick(&modal, Qt::Key_Escape); });
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran && QApplication::activeModalWidget() == nullptr; }, kMenuKeyWaitMs))
        << hotLabel.toStdString() << "; " << modalDescription();
}

}  // namespace
}  // namespace varnel
