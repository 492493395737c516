// What the picture window asks of the running program, seen from the
// user's side: the zoom and the frame order chosen stay with the program,
// and the area-number list follows the page's areas.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMainWindow>
#include <QTest>

#include "app/main_frame.h"
#include "base/command_ids.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"

namespace varnel {
namespace {

// Upper bound in milliseconds, not a fixed delay: qWaitFor returns as soon as its condition holds.
constexpr int kWaitMs = 30000;

// Each test starts with one page loaded, the picture window visible and the program idle, so a
// later change comes from the test's own command.
class WindowAnswers : public StartedProgram {
protected:
    void SetUp() override {
        start({testing::sharedPage("phototest.tif")});
        picture = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return picture->panel()->isVisible() && frame->GetBusyMode() == kBusyIdle; }, kWaitMs));
        // Qt matches shortcuts against the active window, so the key presses in the tests would be
        // lost without this.
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    }
    // Chooses the menu item of the command as the user does.
    void choose(unsigned id) {
        // The ASSERT macros return from choose() alone, which is why it must return void.
        QAction* action = menuAction(frame->mainWindow(), id);
        ASSERT_NE(action, nullptr) << id;
        // The enabled state is brought up to date first, because trigger() on a disabled action
        // does nothing.
        updateMenuCommands(qobject_cast<QMenu*>(action->parent()), frame->GetSafeHwnd());
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    picture::CChildFramePict* picture = nullptr;
};

TEST_F(WindowAnswers, TheZoomKeyIsKeptForTheNextPictureView) {
    pressShortcut(frame->widget(), Qt::Key_2, Qt::ControlModifier);
    // Once the view shows 2, the program's divisor is read without a further wait, so it must be
    // set by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->view()->reduction() == 2; }, kWaitMs));
    EXPECT_EQ(app.GetPictureZoomDivisor(), 2);
    pressShortcut(frame->widget(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.GetPictureZoomDivisor() == 4; }, kWaitMs));
}

TEST_F(WindowAnswers, TheFrameOrderChosenIsTheProgramsAndShowsChecked) {
    // Each row differs from the one before, so from the second row on a command without effect
    // fails.
    const struct {
        unsigned command;
        int order;
    } rows[] = {{kCmdSortHorizontal, 1}, {kCmdSortAsAdded, 3}, {kCmdSortAutomatic, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.order);
        choose(row.command);
        EXPECT_EQ(frame->GetFrameSortOrder(), row.order);
        QAction* action = menuAction(frame->mainWindow(), row.command);
        // choose() refreshed the menu before the trigger, so the check mark needs another refresh.
        updateMenuCommands(qobject_cast<QMenu*>(action->parent()), frame->GetSafeHwnd());
        EXPECT_TRUE(action->isChecked());
    }
}

TEST_F(WindowAnswers, TheAreaNumberListFollowsTheLaidOutAreas) {
    auto* numbers = frame->mainWindow()->findChild<QComboBox*>(QStringLiteral("areaNumber"));
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->count(), 1) << "only \"新規\" before any area";
    choose(kCmdAnalyzeSelected);
    // Idle alone could already hold before the analysis begins, so at least one area is required
    // too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->GetBusyMode() == kBusyIdle && picture->view()->areas().GetFieldCount() > 0; }, kWaitMs));
    // The list may be filled later than the view, hence a second wait. Three areas give four
    // items, as "新規" stays at index 0 and area 1 stands at index 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return numbers->count() == picture->view()->areas().GetFieldCount() + 1; },
                                kWaitMs));
    EXPECT_EQ(numbers->itemText(0), QStringLiteral("新規"));
    EXPECT_EQ(numbers->itemText(1), QStringLiteral("1"));
}

}  // namespace
}  // namespace varnel
