// The layout progress box and the separator drawing, offscreen.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QImage>
#include <algorithm>
#include <set>
#include <string>

#include "afxwin.h"
#include "records/layout_lists.h"
#include "api/layout_progress.h"
#include "api/screen/screen_drawing.h"  // for drawProgressFrame
#include "records/library_state.h"
#include "fld.h"
#include "ostrane/ostrane.h"
#include "res/ostrane_resources.h"

namespace {

using ostrane::layoutProgressBox;

// Returns the index of the visible frame control, -1 when none is visible, -2 when a control is
// missing and -3 when several are visible. The distinct negative values let a failed comparison
// name its cause. The progress box must exist when this is called.
int shownFrame() {
    int shown = -1;
    for (int i = 0; i < ostrane::res::kProgressFrameCount; ++i) {
        CWnd* frame = layoutProgressBox()->GetDlgItem(static_cast<int>(ostrane::res::kProgressFirstFrameId) + i);
        if (frame == nullptr) return -2;
        if (!frame->IsWindowVisible()) continue;
        if (shown >= 0) return -3;  // more than one frame shown
        shown = i;
    }
    return shown;
}

std::string secondsText() {
    CString text;
    layoutProgressBox()->GetDlgItemText(static_cast<int>(ostrane::res::kProgressSecondsId), text);
    return std::string(static_cast<LPCTSTR>(text));
}

class LayoutProgressTest : public ::testing::Test {
protected:
    // Ends the run even when an ASSERT left the test early, so that no box or busy state reaches
    // the next test.
    void TearDown() override {
        ostrane::stopLayoutProgress();
        ShowMessage(1);
    }
};

TEST_F(LayoutProgressTest, EachRunShowsTheSecondsAndTheNextFrame) {
    ostrane::startLayoutProgress(nullptr);
    ASSERT_NE(layoutProgressBox(), nullptr);
    EXPECT_TRUE(ostrane::layoutProgressBusy());
    EXPECT_FALSE(layoutProgressBox()->IsWindowVisible()) << "hidden until the layout takes long";
    CString caption;
    layoutProgressBox()->GetWindowText(caption);
    EXPECT_EQ(std::string(static_cast<LPCTSTR>(caption)), "レイアウト処理中");
    // The first advance shows frame 1, and the index wraps after 3: runs 1 to 5 give 1, 2, 3, 0,
    // 1. The seconds stay at 0 because the advances follow each other at once.
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        ostrane::advanceLayoutProgress();
        EXPECT_TRUE(layoutProgressBox()->IsWindowVisible());
        EXPECT_EQ(secondsText(), "0");
        EXPECT_EQ(shownFrame(), run % 4);
    }
    ostrane::stopLayoutProgress();
    EXPECT_EQ(layoutProgressBox(), nullptr);
    EXPECT_FALSE(ostrane::layoutProgressBusy());
}

TEST_F(LayoutProgressTest, BoxAppearsWhileMessagesArePumped) {
    ostrane::startLayoutProgress(nullptr);
    ostrane::pumpProgressMessages();
    EXPECT_FALSE(layoutProgressBox()->IsWindowVisible()) << "not at once";
    // The box is raised by a timer that needs pumped messages. The ten-second limit keeps the loop
    // from running forever if that never happens; the ASSERT then reports it.
    QDeadlineTimer deadline(10000);
    while (!layoutProgressBox()->IsWindowVisible() && !deadline.hasExpired()) ostrane::pumpProgressMessages();
    ASSERT_TRUE(layoutProgressBox()->IsWindowVisible()) << "the timer runs while messages are pumped";
    EXPECT_GE(std::stoi(secondsText()), 2) << "whole seconds since the start";
    // The loop stops once the box is visible, so the frame expected is the one a first advance
    // shows.
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(LayoutProgressTest, WithoutMessagesThereIsNoBox) {
    // The switch has to be off before the start, since that is where the box would be created. The
    // busy state does not depend on the box and is still set and cleared.
    ShowMessage(0);
    ostrane::startLayoutProgress(nullptr);
    EXPECT_TRUE(ostrane::layoutProgressBusy());
    EXPECT_EQ(layoutProgressBox(), nullptr);
    ostrane::advanceLayoutProgress();  // nothing to advance
    ostrane::stopLayoutProgress();
    EXPECT_FALSE(ostrane::layoutProgressBusy());
}

// A memory DC drawing into a white image.
struct Canvas {
    Canvas(int width, int height) {
        QImage white(width, height, QImage::Format_RGB32);
        white.fill(Qt::white);
        bitmap.setImage(white);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
    // Declared before the DC and so destroyed after it: the bitmap outlives the DC it is selected
    // into.
    CBitmap bitmap;
    CDC dc;
};

TEST(ProgressFrameTest, FourFramesMoveOneDarkSquareRound) {
    std::set<std::string> frames;
    for (int frame = 0; frame < 4; ++frame) {
        Canvas canvas(ostrane::onscreen::kProgressFrameSize, ostrane::onscreen::kProgressFrameSize);
        ostrane::onscreen::drawProgressFrame(canvas.dc, frame, 0, 0);
        std::string dark;
        // Samples one point in each quadrant, clockwise from the top left, and writes '#' where it
        // has the dark colour. A frame with its square at the top right gives ".#..". Four
        // different strings in the set mean that no two frames darken the same quadrant.
        for (const auto& [x, y] : {std::pair{9, 9}, std::pair{23, 9}, std::pair{23, 23}, std::pair{9, 23}})
            dark += canvas.dc.GetPixel(x, y) == RGB(30, 70, 160) ? '#' : '.';
        EXPECT_EQ(std::count(dark.begin(), dark.end(), '#'), 1) << dark;
        frames.insert(dark);
    }
    EXPECT_EQ(frames.size(), 4u);
}

class DisplaySeparatorTest : public ::testing::Test {
protected:
    // The separators hang on the library's global layout result, so they are freed here; otherwise
    // the next test would draw them too.
    void TearDown() override { ostrane::freeLayoutResult(ostrane::libraryState().layoutResult); }
    void addSeparator(Fld** list, int left, int top, int right, int bottom) {
        Fld* s = ostrane::createFld(list);
        s->left = left;
        s->top = top;
        s->right = right;
        s->bottom = bottom;
    }
};

TEST_F(DisplaySeparatorTest, SeparatorsAreDrawnScaledAndScrolled) {
    LayoutResult& result = ostrane::libraryState().layoutResult;
    // Display coordinates are the page coordinate divided by the zoom of 2, less the scroll of 1:
    // 40 / 2 - 1 = 19 and 10 / 2 - 1 = 4.
    addSeparator(&result.horzSeparators, 4, 10, 40, 10);  // display (1, 4)..(19, 4)
    addSeparator(&result.vertSeparators, 20, 2, 20, 50);  // display (9, 0)..(9, 24)
    // Beyond 16 bits: 65546 - 1 and 65556 - 1 are cut to 9 and 19.
    addSeparator(&result.horzSeparators, 131092, 30, 131112, 30);  // display (9, 14)..(19, 14)
    Canvas canvas(30, 30);
    // A pen of the test's own is selected first, so that the check at the end can recognise it.
    CPen own(PS_SOLID, 1, RGB(0, 0, 0));
    canvas.dc.SelectObject(&own);
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(DisplaySeparator(&canvas.dc, 1, 1, 2, red), TRUE);
    const QImage pixels = *canvas.bitmap.image();
    std::string drawn;
    // QImage gives pixels as 0xAARRGGBB, while a COLORREF keeps red in the lowest byte, so opaque
    // red is written out here instead of being compared with the variable red.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (pixels.pixel(x, y) == 0xFFFF0000u) drawn += std::to_string(x) + "," + std::to_string(y) + " ";
    std::string expected;
    // Scans in the same row order as above, so the two strings are equal only if exactly the same
    // pixels are red.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool horizontal = (y == 4 && x >= 1 && x < 19) || (y == 14 && x >= 9 && x < 19);
            const bool vertical = x == 9 && y < 24;
            if (horizontal || vertical) expected += std::to_string(x) + "," + std::to_string(y) + " ";
        }
    EXPECT_EQ(drawn, expected) << "the end point of each line is left out";
    CPen other;
    // SelectObject returns the object selected until then, which shows the pen that
    // DisplaySeparator left in the context.
    EXPECT_EQ(canvas.dc.SelectObject(&other), &own) << "the caller's pen is selected again";
}

TEST_F(DisplaySeparatorTest, ZoomBelowOneDrawsAtFullSize) {
    addSeparator(&ostrane::libraryState().layoutResult.horzSeparators, 2, 3, 8, 3);
    Canvas canvas(10, 10);
    // A zoom of 0 could not be divided by and counts as 1. The line from 2 to 8 keeps its
    // coordinates, so pixel 7 is the last one drawn and pixel 8 stays white.
    EXPECT_EQ(DisplaySeparator(&canvas.dc, 0, 0, 0, RGB(0, 0, 255)), TRUE);
    EXPECT_EQ(canvas.dc.GetPixel(2, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.dc.GetPixel(7, 3), RGB(0, 0, 255));
    EXPECT_EQ(canvas.dc.GetPixel(8, 3), RGB(255, 255, 255));
    EXPECT_EQ(DisplaySeparator(nullptr, 0, 0, 1, 0), TRUE) << "no context: nothing drawn";
}

}  // namespace
