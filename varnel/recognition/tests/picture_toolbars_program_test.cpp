// The picture window's toolbars in the started program, driven by keys and
// the mouse: the mode combo box changes the picture toolbar's buttons, the
// zoom button's menu zooms the picture and the button shows the new zoom,
// the bars' context menu makes their icons large; the full-screen bar's
// tools and its way back, the bands it keeps and its context menu; the
// buttons the auxiliary-line panel and the character-class dialog leave
// while they are up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/gradient_toolbar.h"
#include "ui/picture/aux_line_panel.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/popup_page_list.h"
#include "ui/picture/picture_toolbars.h"
#include "winapp.h"  // for AfxGetApp, the profile

namespace varnel {
namespace {

// The full-screen bar's buttons that the main window answers carry their
// command in their text only.
int commandOfFullScreenText(const QString& text) {
    if (text == QString::fromUtf8("前画像へ (PageUp)")) return kCmdPreviousImage;
    if (text == QString::fromUtf8("次画像へ (PageDown)")) return kCmdNextImage;
    if (text == QString::fromUtf8("通常画面表示に戻る(&R)")) return kCmdExitFullScreen;
    return -1;
}

QAction* buttonOf(QToolBar* bar, int id) {
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

class PictureToolBars : public StartedProgram {
protected:
    // The program started on phototest without the transfer question; its
    // picture view once the page is in it, else null.
    picture::COcrDwView* startOnPhototest() {
        start({testing::sharedPage("phototest.tif")});
        frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
        picture::COcrDwView* view = nullptr;
        const bool shown = QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr && view->hasImage(); }, kWindowWaitMs);
        return shown ? view : nullptr;
    }
    picture::PictureFramePanel& panel() {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
        return *window->panel();
    }
    // The button of the command on the picture toolbar, enabled or not once
    // the bar has followed the program.
    bool waitForButton(QToolBar* bar, int id, bool enabled) {
        return QTest::qWaitFor([&] {
            QAction* action = buttonOf(bar, id);
            return action != nullptr && action->isVisible() && action->isEnabled() == enabled;
        }, kWindowWaitMs);
    }
};

TEST_F(PictureToolBars, TheModeComboTheZoomMenuAndTheIconSizeWorkByKeys) {
    picture::COcrDwView* view = startOnPhototest();
    ASSERT_NE(view, nullptr) << "the page is shown";
    QToolBar* bar = panel().toolBar();
    QToolBar* bar2 = panel().toolBar2();

    // Area setting in layout work: drawing areas and deleting ranges; the
    // image edit's undo waits for an edit.
    EXPECT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    EXPECT_TRUE(waitForButton(bar, kCmdAreaDeletion, true) || waitForButton(bar, kCmdAreaDeletion, false));
    EXPECT_EQ(buttonOf(bar, picture::kCmdRangeTool), nullptr);
    EXPECT_TRUE(waitForButton(bar, picture::kCmdUndoImageEdit, false));

    // Image correction chosen in the combo box by keys: the correction
    // buttons come, the area buttons go.
    choosePictureMode(panel(), picture::kCmdImageEditMode, kWindowWaitMs);
    EXPECT_TRUE(waitForButton(bar, kCmdRectangleCorrection, true));
    EXPECT_TRUE(waitForButton(bar, picture::kCmdRangeTool, true));
    EXPECT_TRUE(buttonOf(bar, picture::kCmdRangeTool)->isChecked()) << "the mode starts with the range tool";
    EXPECT_EQ(buttonOf(bar, picture::kCmdAreaTool), nullptr);
    EXPECT_TRUE(waitForButton(bar2, picture::kCmdRotationButton, true));

    // The zoom button's menu opened by keys: 1/2 (&H).
    auto* zoom = qobject_cast<QToolButton*>(bar2->widgetForAction(buttonOf(bar2, picture::kCmdZoomButton)));
    ASSERT_NE(zoom, nullptr);
    bool chosen = false;
    whenPopupUp([&](QMenu& menu) {
        QStringList items;
        for (const QAction* action : menu.actions()) items << action->text();
        EXPECT_EQ(items.size(), 9) << items.join(' ').toStdString();
        QTest::keyClick(&menu, Qt::Key_H);
        chosen = true;
    });
    frame->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->mainWindow()));
    zoom->setFocus();
    QTest::keyClick(zoom, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen; }, kMenuKeyWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 2; }, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().buttonImage(picture::kCmdZoomButton) == 4; }, kWindowWaitMs))
        << "the button shows 1/2";

    // The context menu of the bars by the menu key, on the focused zoom
    // button (the key's context menu event, as the window system sends it):
    // large icons for both.
    whenPopupUp([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_L); });
    zoom->setFocus();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(zoom->width() / 2, zoom->height() / 2));
    QApplication::sendEvent(zoom, &menuKey);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->iconSize() == QSize(32, 32) && bar2->iconSize() == QSize(32, 32); },
                                kMenuKeyWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        frame->mainWindow()->grab().save(QString(dir) + "/picture_toolbars.png");
    }
    // The same menu locks the bands: they can no longer be dragged.
    ASSERT_FALSE(panel().toolBars()->IsLocked());
    whenPopupUp([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_B); });
    zoom->setFocus();
    QApplication::sendEvent(zoom, &menuKey);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().toolBars()->IsLocked(); }, kMenuKeyWaitMs));
    EXPECT_FALSE(bar->isMovable());
    EXPECT_FALSE(bar2->isMovable());

    // Back to area setting by keys.
    choosePictureMode(panel(), picture::kCmdAreaMode, kWindowWaitMs);
    EXPECT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    EXPECT_EQ(buttonOf(bar, kCmdRectangleCorrection), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The full-screen display's bar, used by the mouse: it runs across the top
// of the picture with the bars' gradient and its small buttons; its tools
// work on the picture, its list and font buttons open the page list and
// the font dialog, and its last button leads back to the normal window.
TEST_F(PictureToolBars, TheFullScreenBarWorksByTheMouseAndLeadsBack) {
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    // The gradient runs from white to the blue of the first colour scheme.
    frame->settings().colorScheme = 1;
    // The display is for the recognised text: the page is read first.
    ASSERT_TRUE(recogniseAllUntilDone(1));
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(frame->IsFullScreen());
    CTxToolBar* bar = panel().fullScreenBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, kWindowWaitMs));
    EXPECT_TRUE(panel().toolBars()->isHidden()) << "the picture toolbars give way";

    // Its buttons in their groups, each 27 x 26 pixels with a 20-pixel image.
    const std::vector<int> items = {kCmdFullScreenPageList, 0, kCmdPreviousImage, kCmdNextImage, 0,
                                    picture::kCmdMoveTool, picture::kCmdZoomTool, 0, kCmdOverlayFont, 0,
                                    kCmdExitFullScreen};
    std::vector<int> shown;
    std::map<int, QWidget*> buttons;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            shown.push_back(0);
            continue;
        }
        const int id = action->data().isValid() ? action->data().toInt() : commandOfFullScreenText(action->text());
        shown.push_back(id);
        buttons[id] = bar->widgetForAction(action);
        ASSERT_NE(buttons[id], nullptr) << id;
        EXPECT_EQ(buttons[id]->size(), QSize(27, 26)) << id;
    }
    EXPECT_EQ(shown, items);
    EXPECT_EQ(bar->iconSize(), QSize(20, 20));
    // Across the top of the picture window, above the picture.
    QWidget* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(bar->mapTo(bar->window(), QPoint(0, 0)).y(), view->mapTo(view->window(), QPoint(0, 0)).y() - bar->height());
    EXPECT_GE(bar->width(), view->width());
    // Its background: the gradient from the scheme's white at the left to
    // its blue at the right, beyond the last button.
    const QImage look = bar->grab().toImage();
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
    };
    EXPECT_TRUE(near(look.pixelColor(0, look.height() / 2), QColor(255, 255, 255))) << look.pixelColor(0, 1).name().toStdString();
    const QColor right = look.pixelColor(look.width() - 1, look.height() / 2);
    EXPECT_TRUE(near(right, QColor(195, 210, 249))) << right.name().toStdString();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        frame->mainWindow()->grab().save(QString(dir) + "/full_screen_bar.png");
    }

    // The move and zoom tools, clicked, become the picture's pointer.
    QTest::mouseClick(buttons.at(picture::kCmdMoveTool), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().pointerTool() == picture::kCmdMoveTool; }, kWindowWaitMs));
    QTest::mouseClick(buttons.at(picture::kCmdZoomTool), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().pointerTool() == picture::kCmdZoomTool; }, kWindowWaitMs));
    QTest::mouseClick(buttons.at(picture::kCmdZoomTool), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().pointerTool() == 0; }, kWindowWaitMs)) << "a second click lets go";

    // The list button opens the page list beside the picture; Escape closes it.
    QTest::mouseClick(buttons.at(kCmdFullScreenPageList), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture::CPopup* popup = panel().pageListPopup();
        return popup != nullptr && panel().popupPageList()->isVisible() && !popup->isOpening();
    }, kWindowWaitMs));
    EXPECT_EQ(panel().popupPageList()->topLevelItemCount(), 1);
    QTest::keyClick(panel().popupPageList(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().pageListPopup() == nullptr; }, kWindowWaitMs));
    // The font button opens the font dialog of the text over the picture.
    bool fontDialog = false;
    whenModalUp([&](QWidget& dialog) {
        fontDialog = true;
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons.at(kCmdOverlayFont)->isEnabled(); }, kWindowWaitMs));
    QTest::mouseClick(buttons.at(kCmdOverlayFont), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fontDialog && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));

    // Meanwhile the picture window has kept the whole area: the text window
    // opened by the recognition, arranged beside it when the program got to
    // it, stays hidden behind.
    auto* pictureWindow = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    EXPECT_TRUE(pictureWindow->IsZoomed());
    EXPECT_EQ(bar->width(), frame->mainWindow()->width());

    // The last button: back to the window as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons.at(kCmdExitFullScreen)->isEnabled(); }, kWindowWaitMs));
    QTest::mouseClick(buttons.at(kCmdExitFullScreen), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsFullScreen(); }, kWindowWaitMs));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(panel().toolBars()->isHidden());
    EXPECT_FALSE(frame->mainWindow()->isFullScreen());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The picture rebar's bands, as the user left them, are kept in the profile
// on entering the full-screen display and laid out from it on leaving; a
// right click there offers the way back, elsewhere the toolbar choices.
TEST_F(PictureToolBars, TheFullScreenDisplayKeepsTheBandsAndItsContextMenuLeadsBack) {
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    ASSERT_TRUE(recogniseAllUntilDone(1));
    CChevBar* rebar = panel().toolBars();
    QToolBar* bar = panel().toolBar();
    QToolBar* bar2 = panel().toolBar2();
    // The user drags the second toolbar to the front of the first one's row.
    rebar->removeToolBarBreak(bar2);
    rebar->insertToolBar(bar, bar2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar2->pos().y() == bar->pos().y() && bar2->pos().x() < bar->pos().x(); },
                                kWindowWaitMs));

    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(frame->IsFullScreen());
    // "%04X,%d,%08X": control id, width, style (0x1 starts a row, 0x8 hidden).
    CWinApp* profile = AfxGetApp();
    const auto band = [&](int index) {
        const std::string value = profile->GetProfileString("PictToolBar", ("ReBarLayout" + std::to_string(index)).c_str(), "");
        unsigned id = 0, style = 0;
        int width = 0;
        EXPECT_EQ(std::sscanf(value.c_str(), "%04X,%d,%08X", &id, &width, &style), 3) << value;
        return std::pair{id, style};
    };
    EXPECT_EQ(profile->GetProfileInt("PictToolBar", "Version", -1), 1u);
    const struct {
        int index;
        unsigned id;
        bool rowBreak;
    } kSaved[] = {{0, picture::kIdPictToolBar2, true}, {1, picture::kIdPictToolBar, false}};
    for (const auto& row : kSaved) {
        SCOPED_TRACE(row.index);
        const auto [id, style] = band(row.index);
        EXPECT_EQ(id, row.id);
        EXPECT_EQ((style & 0x1) != 0, row.rowBreak);
        EXPECT_EQ(style & 0x8, 0u) << "both shown";
    }
    // What the profile holds comes back: here each toolbar on its own row
    // again, the picture toolbar first.
    profile->WriteProfileString("PictToolBar", "ReBarLayout0", "E80C,200,00000281");
    profile->WriteProfileString("PictToolBar", "ReBarLayout1", "E80D,200,00000281");

    // A right click in the display (on the status bar, which stays) offers
    // only the way back; R takes it.
    QStatusBar* status = frame->mainWindow()->statusBar();
    ASSERT_TRUE(status->isVisible());
    QStringList offered;
    whenPopupUp([&](QMenu& menu) {
        for (QAction* action : menu.actions()) offered << action->text();
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) menu.grab().save(QString(dir) + "/full_screen_menu.png");
        QTest::keyClick(&menu, Qt::Key_R);
    });
    const QPoint at(status->width() / 2, status->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, status->mapToGlobal(at));
    QApplication::sendEvent(status, &click);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsFullScreen(); }, kWindowWaitMs));
    EXPECT_EQ(offered, QStringList{QString::fromUtf8("通常画面表示に戻る(&R)\tCtrl+M")});
    ASSERT_FALSE(rebar->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar2->isVisible() && bar->pos().y() < bar2->pos().y(); },
                                kWindowWaitMs))
        << bar->pos().y() << " " << bar2->pos().y();
    EXPECT_TRUE(rebar->toolBarBreak(bar2));

    // Outside the display the same click offers the toolbar choices.
    offered.clear();
    whenPopupUp([&](QMenu& menu) {
        for (QAction* action : menu.actions()) offered << action->text();
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    QApplication::sendEvent(status, &click);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    EXPECT_TRUE(offered.contains(QString::fromUtf8("操作(&O)"))) << offered.join(' ').toStdString();
    EXPECT_TRUE(offered.contains(QString::fromUtf8("ツールバーを固定する(&B)")));
    EXPECT_FALSE(offered.contains(QString::fromUtf8("通常画面表示に戻る(&R)\tCtrl+M")));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// While the auxiliary-line panel is up the picture window keeps only its
// zoom and move tools, which still work, and Delete leaves the area the
// panel works on; closing the panel gives every button back.
TEST_F(PictureToolBars, TheAuxiliaryLinePanelLeavesOnlyZoomAndMove) {
    picture::COcrDwView* view = startOnPhototest();
    ASSERT_NE(view, nullptr) << "the page is shown";
    QToolBar* bar = panel().toolBar();
    QToolBar* bar2 = panel().toolBar2();
    // A table area drawn over most of the 640 x 480 page and chosen: the
    // lines are for tables.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    // The picture window placed first: the drag lands on the page.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return view->viewport()->width() >= 600 / view->reduction() && view->viewport()->height() >= 420 / view->reduction();
    }, kWindowWaitMs));
    view->ScrollClamped(0, 0);
    triggerMenu(kCmdAreaTable);
    drawArea(*view, {60, 60}, {580, 400});
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().HasFields(); }, kWindowWaitMs));
    if (!view->areas().HasSelection()) {
        const QPoint inside(300 / view->reduction() - view->scrollX(), 200 / view->reduction() - view->scrollY());
        sendMouse(view->viewport(), QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
        sendMouse(view->viewport(), QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->areas().HasSelection(); }, kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(clickPictureToolButton(*frame, kCmdAuxiliaryLines, kWindowWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->auxiliaryLinePanel() != nullptr; }, kWindowWaitMs));

    EXPECT_FALSE(panel().toolBar()->modeCombo()->isEnabled());
    for (const int id : {int{picture::kCmdAreaTool}, int{kCmdAuxiliaryLines}, int{picture::kCmdRenumberAreas}})
        EXPECT_TRUE(waitForButton(bar, id, false)) << id;
    EXPECT_TRUE(waitForButton(bar2, picture::kCmdRotationButton, false));
    EXPECT_TRUE(waitForButton(bar2, picture::kCmdZoomButton, true));
    // The move tool, clicked, takes the picture while the panel is up.
    ASSERT_NO_FATAL_FAILURE(clickPictureToolButton(*frame, picture::kCmdMoveTool, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().pointerTool() == picture::kCmdMoveTool; }, kWindowWaitMs));
    ASSERT_NO_FATAL_FAILURE(clickPictureToolButton(*frame, picture::kCmdMoveTool, kWindowWaitMs));
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) {
        QApplication::processEvents();
        frame->mainWindow()->grab().save(QString(dir) + "/aux_lines_tool_buttons.png");
    }

    // Delete on the picture keeps the area the panel works on.
    frame->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(view->areas().HasFields());
    EXPECT_TRUE(view->areas().HasSelection());

    // Escape on the panel cancels it: every button comes back.
    picture::CHojyosenEx* lines = view->auxiliaryLinePanel();
    lines->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(lines));
    QTest::keyClick(lines, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->auxiliaryLinePanel() == nullptr; }, kWindowWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel().toolBar()->modeCombo()->isEnabled(); }, kWindowWaitMs));
    EXPECT_TRUE(waitForButton(bar, static_cast<int>(kCmdAuxiliaryLines), true));
    EXPECT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    EXPECT_TRUE(waitForButton(bar2, picture::kCmdRotationButton, true));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The character-class dialog, opened from the recognition menu by keys,
// leaves the picture window its zoom and move tools alone while it is up.
TEST_F(PictureToolBars, TheCharacterClassDialogLeavesOnlyZoomAndMove) {
    start({testing::sharedPage("phototest.tif")}, false);
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    picture::COcrDwView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr && view->hasImage(); }, kWindowWaitMs));
    QToolBar* bar = panel().toolBar();
    QToolBar* bar2 = panel().toolBar2();
    ASSERT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    bool seen = false;
    whenModalUp([&](QWidget& dialog) {
        seen = dialog.windowTitle() == QString::fromUtf8("認識字種設定");
        // As the dialog comes up, without waiting for the window's idle update.
        EXPECT_EQ(panel().toolGate(), picture::ToolGate::kPartly);
        EXPECT_FALSE(panel().toolBar()->modeCombo()->isEnabled());
        EXPECT_FALSE(buttonOf(bar, picture::kCmdAreaTool)->isEnabled());
        EXPECT_FALSE(buttonOf(bar2, picture::kCmdRotationButton)->isEnabled());
        EXPECT_TRUE(buttonOf(bar2, picture::kCmdZoomTool)->isEnabled());
        EXPECT_TRUE(buttonOf(bar2, picture::kCmdMoveTool)->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_M, Qt::Key_N});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
    EXPECT_EQ(panel().toolGate(), picture::ToolGate::kOpen);
    EXPECT_TRUE(panel().toolBar()->modeCombo()->isEnabled());
    EXPECT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    EXPECT_TRUE(waitForButton(bar2, picture::kCmdRotationButton, true));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
