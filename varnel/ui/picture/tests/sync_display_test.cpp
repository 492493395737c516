// The picture window in the synchronised display, in a real main window's
// area: it takes the half the caller names, goes back to where the user
// had it when the display ends (also from maximised or minimised), and the
// mark on the page goes with it.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "mdiframe.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

// The program answers with its picture window; so does this host.
class FrameHost : public ScriptedHost {
public:
    CMDIChildWnd* pictureFrame() const override { return frame; }
    CMDIChildWnd* frame = nullptr;
};

constexpr RECT kUserPlace{30, 20, 430, 320};

class SyncDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mainFrame.LoadFrame(0));
        mainFrame.mainWindow()->resize(1000, 700);
        child = new CChildFramePict(host, engine);
        ASSERT_TRUE(child->Create("イメージ", &mainFrame));
        host.frame = child;
        mainFrame.mainWindow()->show();
        QApplication::processEvents();
        child->MoveFrame(&kUserPlace);
        page = makeDib(400, 300, 24, 300);
        view().SetImage(&page, 400, 300);
        QApplication::processEvents();
    }
    void TearDown() override {
        if (child->GetSafeHwnd() != nullptr) child->DestroyWindow();
    }
    COcrDwView& view() { return *child->view(); }
    // Read from Qt's own window, not through the stand-in's accessor.
    RECT placeOnScreen() const {
        const QRect g = child->childWindow()->parentWidget()->geometry();
        return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    QSize area() const { return mainFrame.mdiArea()->viewport()->size(); }
    QRgb viewPixel(int x, int y) {
        return view().viewport()->grab().toImage().pixel(x, y) & 0xFFFFFF;
    }

    FrameHost host;
    RecordingEngine engine;
    CMDIFrameWnd mainFrame;
    CChildFramePict* child = nullptr;
    document::PackedDib page;
};

TEST_F(SyncDisplayTest, TheFrameTakesTheNamedHalfAndComesBack) {
    const int w = area().width(), h = area().height();
    ASSERT_GT(w, 500);
    ASSERT_GT(h, 400);
    struct Case {
        int side, half;
        RECT expected;
        const char* what;
    };
    const Case cases[] = {
        {1, 1, {0, 0, w / 2, h}, "left"},
        {1, 2, {w / 2, 0, w, h}, "right"},
        {2, 1, {0, 0, w, h / 2}, "top"},
        {2, 2, {0, h / 2, w, h}, "bottom"},
        {0, 2, {0, h / 2, w, h}, "any side but 1 is one above the other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view().ArrangeFrameHalf(c.side, c.half);
        EXPECT_EQ(placeOnScreen(), c.expected) << describe(placeOnScreen());
        view().EndSyncDisplay();
        EXPECT_EQ(placeOnScreen(), kUserPlace) << describe(placeOnScreen());
    }
}

TEST_F(SyncDisplayTest, OnlyTheFirstPlaceIsKeptAcrossArrangements) {
    view().ArrangeFrameHalf(1, 1);
    view().ArrangeFrameHalf(2, 2);
    EXPECT_EQ(placeOnScreen().top, area().height() / 2);
    view().EndSyncDisplay();
    EXPECT_EQ(placeOnScreen(), kUserPlace) << describe(placeOnScreen());
    // Ended, the next arrangement takes the place the window has then.
    const RECT moved{50, 60, 350, 260};
    child->MoveFrame(&moved);
    view().ArrangeFrameHalf(1, 2);
    view().EndSyncDisplay();
    EXPECT_EQ(placeOnScreen(), moved) << describe(placeOnScreen());
}

TEST_F(SyncDisplayTest, AMaximisedFrameIsShownNormallyInItsHalf) {
    child->MDIMaximize();
    QApplication::processEvents();
    ASSERT_TRUE(child->IsZoomed());
    view().ArrangeFrameHalf(1, 2);
    EXPECT_FALSE(child->IsZoomed());
    EXPECT_EQ(placeOnScreen(), (RECT{area().width() / 2, 0, area().width(), area().height()}));
    view().EndSyncDisplay();
    EXPECT_EQ(placeOnScreen(), kUserPlace) << "the place it had before it was maximised";
}

TEST_F(SyncDisplayTest, EndingRestoresAMaximisedOrMinimisedFrameAndTakesTheMarkAway) {
    for (const bool minimise : {false, true}) {
        SCOPED_TRACE(minimise ? "minimised" : "maximised");
        view().ArrangeFrameHalf(2, 1);
        view().BeginSyncMarking(0xFF0000);
        view().MarkRect(RECT{10, 10, 60, 40});
        QApplication::processEvents();
        ASSERT_NE(viewPixel(30, 20), 0xFFFFFFu) << "the caret's character is marked";
        child->ShowWindow(minimise ? SW_MINIMIZE : SW_MAXIMIZE);
        QApplication::processEvents();
        view().EndSyncDisplay();
        QApplication::processEvents();
        EXPECT_FALSE(child->IsZoomed());
        EXPECT_FALSE(child->IsIconic());
        EXPECT_EQ(placeOnScreen(), kUserPlace) << describe(placeOnScreen());
        EXPECT_EQ(viewPixel(30, 20), 0xFFFFFFu) << "the mark is gone";
        // A new mark without a new start draws nothing.
        view().MarkRect(RECT{10, 10, 60, 40});
        QApplication::processEvents();
        EXPECT_EQ(viewPixel(30, 20), 0xFFFFFFu);
    }
}

TEST_F(SyncDisplayTest, EndingWithoutAnArrangementLeavesTheFrameWhereItIs) {
    view().EndSyncDisplay();
    EXPECT_EQ(placeOnScreen(), kUserPlace) << describe(placeOnScreen());
    // Outside a main window's area there is nothing to arrange.
    host.frame = nullptr;
    view().ArrangeFrameHalf(1, 1);
    view().EndSyncDisplay();
    EXPECT_EQ(placeOnScreen(), kUserPlace);
}

}  // namespace
}  // namespace varnel::picture::testing
