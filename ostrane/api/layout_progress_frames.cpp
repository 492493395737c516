#include "dc.h"
#include "api/layout_progress.h"

namespace ostrane {

namespace {

// Four squares in a ring; the dark one moves on clockwise with each frame.
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kIdle = RGB(200, 200, 210);
constexpr COLORREF kActive = RGB(30, 70, 160);
constexpr int kCell = 12;
constexpr int kMargin = 3;
// Top-left corners of the four squares, clockwise from the top left.
constexpr int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

void drawProgressFrame(CDC& dc, int frame, int x, int y) {
    dc.FillSolidRect(x, y, kProgressFrameSize, kProgressFrameSize, kBackground);
    for (int i = 0; i < 4; ++i) {
        const int left = x + kMargin + kCorners[i][0] * (kCell + 2);
        const int top = y + kMargin + kCorners[i][1] * (kCell + 2);
        dc.FillSolidRect(left, top, kCell, kCell, i == frame % 4 ? kActive : kIdle);
    }
}

}  // namespace ostrane
