// A window opened by growing it from an edge: where it starts, that it only
// grows, where it and its child end, and the starts that are refused.
#include "ui/window_animation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

namespace varnel {
namespace {

class AnimationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "window_animation_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AnimationEnvironment);

// An opening of a few frames: quick alone, slow on a busy machine.
constexpr int kWaitMs = 30000;
constexpr int kOpeningMs = 100;
const QRect kFinal(50, 40, 200, 100);
const QRect kChild(10, 5, 60, 20);

// Notes every size the window takes.
class SizeRecorder : public QObject {
public:
    explicit SizeRecorder(QWidget& window) { window.installEventFilter(this); }
    std::vector<QSize> sizes;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) sizes.push_back(static_cast<QResizeEvent*>(event)->size());
        return false;
    }
};

struct Window {
    Window() : top(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint)), child(new QWidget(top.get())) {
        top->setGeometry(kFinal);
        child->setGeometry(kChild);
    }
    std::unique_ptr<QWidget> top;
    QWidget* child;
};

struct DirectionCase {
    const char* name;
    int direction;
    QRect collapsed;     // the window right after the start
    QPoint childAtStart; // the child then (it slides in with the edge from the left and the top)
    bool across;         // grows in width, else in height
};

const DirectionCase kDirections[] = {
    {"from the left: the child comes in from beyond the left edge", CWindowAnimation::kFromLeft,
     QRect(50, 40, 0, 100), QPoint(10 - 200, 5), true},
    {"from the right: the window opens leftwards, the child stays", CWindowAnimation::kFromRight,
     QRect(250, 40, 0, 100), QPoint(10, 5), true},
    {"from the top: the child comes down with the edge", CWindowAnimation::kFromTop, QRect(50, 40, 200, 0),
     QPoint(10, 5 - 100), false},
    {"from the bottom: the window opens upwards, the child stays", CWindowAnimation::kFromBottom,
     QRect(50, 140, 200, 0), QPoint(10, 5), false},
};

TEST(WindowAnimation, GrowsFromItsEdgeToWhereItWas) {
    for (const DirectionCase& row : kDirections) {
        SCOPED_TRACE(row.name);
        Window window;
        SizeRecorder recorder(*window.top);
        CWindowAnimation animation;
        ASSERT_TRUE(animation.Start(window.top.get(), row.direction, kOpeningMs));
        EXPECT_TRUE(animation.running());
        EXPECT_TRUE(window.top->isVisible());
        EXPECT_EQ(window.top->geometry(), row.collapsed);
        EXPECT_EQ(window.child->pos(), row.childAtStart);

        ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, kWaitMs));
        EXPECT_EQ(window.top->geometry(), kFinal);
        EXPECT_EQ(window.child->geometry(), kChild);
        // It only grows, in its one direction.
        ASSERT_FALSE(recorder.sizes.empty());
        for (size_t i = 1; i < recorder.sizes.size(); ++i) {
            const QSize& before = recorder.sizes[i - 1];
            const QSize& now = recorder.sizes[i];
            EXPECT_GE(row.across ? now.width() : now.height(), row.across ? before.width() : before.height());
            EXPECT_EQ(row.across ? now.height() : now.width(), row.across ? kFinal.height() : kFinal.width());
        }
        EXPECT_FALSE(animation.Stop()) << "nothing runs any more";
    }
}

// One object opens one window at a time; a second start leaves the other
// window alone, and stopping ends the growth where it is.
TEST(WindowAnimation, ASecondStartWhileRunningIsRefused) {
    Window first;
    Window second;
    CWindowAnimation animation;
    ASSERT_TRUE(animation.Start(first.top.get(), CWindowAnimation::kFromLeft, kWaitMs));
    EXPECT_FALSE(animation.Start(second.top.get(), CWindowAnimation::kFromTop, kOpeningMs));
    EXPECT_FALSE(second.top->isVisible());
    EXPECT_EQ(second.top->geometry(), kFinal);
    EXPECT_TRUE(animation.Stop());
    EXPECT_FALSE(animation.running());
    EXPECT_LT(first.top->width(), kFinal.width()) << "stopped early, the window is not grown whole";
    animation.Finish();
    EXPECT_EQ(first.top->geometry(), kFinal);
    EXPECT_EQ(first.child->geometry(), kChild);
}

// An unknown direction shows the window whole at once; a time of 0 still
// opens it (as the shortest growth); a window that goes during its growth
// is let go.
TEST(WindowAnimation, EdgeCasesOfItsStart) {
    {
        Window window;
        CWindowAnimation animation;
        EXPECT_FALSE(animation.Start(window.top.get(), 4, kOpeningMs));
        EXPECT_FALSE(animation.running());
        EXPECT_TRUE(window.top->isVisible());
        EXPECT_EQ(window.top->geometry(), kFinal);
    }
    {
        Window window;
        CWindowAnimation animation;
        ASSERT_TRUE(animation.Start(window.top.get(), CWindowAnimation::kFromBottom, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, kWaitMs));
        EXPECT_EQ(window.top->geometry(), kFinal);
    }
    {
        auto window = std::make_unique<Window>();
        CWindowAnimation animation;
        ASSERT_TRUE(animation.Start(window->top.get(), CWindowAnimation::kFromLeft, kOpeningMs));
        window.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, kWaitMs));
        animation.Finish();
    }
}

}  // namespace
}  // namespace varnel
