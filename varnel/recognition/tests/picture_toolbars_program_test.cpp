// The picture window's two toolbars in the started program, driven by keys:
// the mode combo box changes the picture toolbar's buttons, the zoom
// button's menu zooms the picture and the button shows the new zoom, and
// the bars' context menu makes their icons large.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <functional>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"

namespace varnel {
namespace {

// Runs act on the next popup menu once it is up (a drop-down's menu or a
// context menu runs its own loop).
void whenPopupUp(std::function<void(QMenu&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*menu);
    });
    poll->start(kModalPollMs);
}

QAction* buttonOf(QToolBar* bar, int id) {
    for (QAction* action : bar->actions())
        if (!action->isSeparator() && action->data().toInt() == id) return action;
    return nullptr;
}

class PictureToolBars : public StartedProgram {
protected:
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
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);
    picture::COcrDwView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr && view->hasImage(); }, kWindowWaitMs));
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

    // Back to area setting by keys.
    choosePictureMode(panel(), picture::kCmdAreaMode, kWindowWaitMs);
    EXPECT_TRUE(waitForButton(bar, picture::kCmdAreaTool, true));
    EXPECT_EQ(buttonOf(bar, kCmdRectangleCorrection), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
