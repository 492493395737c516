/*
 * Draws on the caller's windows and on the pictures of the boxes. Page coordinates are divided by
 * the zoom and moved by the scroll offset; marks and ruled lines are then combined with the screen
 * by XOR modes, so drawing one again with the same arguments removes it. Separators, icons and
 * progress frames are drawn without setting such a mode. The XOR and separator calls put back what
 * they selected into the DC before their own pens and brushes are destroyed.
 */
#include "api/screen/screen_drawing.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "afxwin.h"
#include "fld.h"
#include "records/ruled_line.h"
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

// Recognised areas are marked in a light red.
constexpr COLORREF kMarkingColour = RGB(255, 127, 127);

// A window's device context with the marking brush it may hold selected.
class WindowDc : public CClientDC {
public:
    WindowDc(CWnd* window, bool withMarkingBrush) : CClientDC(window) {
        if (!withMarkingBrush) return;
        brush_ = std::make_unique<CBrush>(kMarkingColour);
        previousBrush_ = SelectObject(brush_.get());
    }
    ~WindowDc() override {
        // Runs before the members are destroyed, so the brush is out of the DC by the time brush_
        // deletes it.
        if (brush_ != nullptr) SelectObject(previousBrush_);
    }

private:
    std::unique_ptr<CBrush> brush_;
    CBrush* previousBrush_ = nullptr;
};

// Page to display, with the 16-bit arithmetic of the display code.
int toDisplay(int value, int zoom, int scroll) {
    // Both operands are cut to 16 bits before the division: 1000 at zoom 4 and scroll 50 gives
    // 200, but 40000 first wraps to -25536. The zoom must not be zero after the cut.
    return static_cast<std::int16_t>(value) / static_cast<std::int16_t>(zoom) - scroll;
}

void drawSegments(CDC& dc, const RuledLineSegment* head, int zoom, int scrollX, int scrollY) {
    if (head == nullptr) return;
    // The list is a ring whose head carries no segment: the walk starts after it and ends on
    // returning to it, so an empty ring draws nothing.
    for (const RuledLineSegment* s = head->next; s != head; s = s->next) {
        dc.MoveTo(toDisplay(s->x1, zoom, scrollX), toDisplay(s->y1, zoom, scrollY));
        dc.LineTo(toDisplay(s->x2, zoom, scrollX), toDisplay(s->y2, zoom, scrollY));
    }
}

// Separators: divided by the zoom, less the scroll offset, cut to 16 bits.
int separatorToDisplay(std::int32_t page, int zoom, int scroll) {
    // Here the division comes before the cut, unlike in toDisplay: 40000 at zoom 4 and scroll 50
    // gives 9950.
    return static_cast<std::int16_t>(page / zoom - scroll);
}

// Four squares in a ring; the dark one moves on clockwise with each frame.
constexpr COLORREF kFrameBackground = RGB(255, 255, 255);
constexpr COLORREF kFrameIdle = RGB(200, 200, 210);
constexpr COLORREF kFrameActive = RGB(30, 70, 160);
constexpr int kFrameCell = 12;
// Margin 3, cell 12, gap 2, cell 12 and margin 3 add up to the 32 pixels of kProgressFrameSize, so
// these values must change together.
constexpr int kFrameMargin = 3;
// Top-left corners of the four squares, clockwise from the top left.
constexpr int kFrameCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

// The caller owns the returned DC and must give it to closeWindowDc, which deselects the brush and
// releases the DC.
CDC* openWindowDc(HWND window, bool withMarkingBrush) {
    CWnd* wnd = CWnd::FromHandle(window);
    return wnd != nullptr ? new WindowDc(wnd, withMarkingBrush) : nullptr;
}

void closeWindowDc(CDC* dc) { delete dc; }

void repaintWindow(HWND window) {
    CWnd* wnd = window != nullptr ? CWnd::FromHandle(window) : nullptr;
    if (wnd == nullptr) return;
    wnd->Invalidate();
    // Paints at once instead of waiting for the message loop to reach the paint message.
    wnd->UpdateWindow();
}

int drawXorOutline(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY) {
    // The outline uses the pen already selected in the DC; a black one inverts the pixels below
    // it.
    const int previousMode = dc->SetROP2(R2_NOTXORPEN);
    CGdiObject* previousBrush = dc->SelectStockObject(NULL_BRUSH);
    // Rectangle leaves out its right and bottom edges, hence the + 1: x from 100 to 200 at zoom 2
    // gives 50 to 101, with the lines on 50 and 100.
    dc->Rectangle(toDisplay(x1, zoom, scrollX), toDisplay(y1, zoom, scrollY), toDisplay(x2, zoom, scrollX) + 1,
                  toDisplay(y2, zoom, scrollY) + 1);
    dc->SelectObject(static_cast<CBrush*>(previousBrush));
    dc->SetROP2(previousMode);
    return previousMode;
}

void drawXorFilledRect(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY, COLORREF colour) {
    CBrush brush(colour);
    CBrush* previousBrush = dc->SelectObject(&brush);
    // Without a pen there is no border that would be XORed in another colour than the filling.
    CGdiObject* previousPen = dc->SelectStockObject(NULL_PEN);
    const int previousMode = dc->SetROP2(R2_XORPEN);
    dc->Rectangle(toDisplay(x1, zoom, scrollX), toDisplay(y1, zoom, scrollY), toDisplay(x2, zoom, scrollX),
                  toDisplay(y2, zoom, scrollY));
    dc->SetROP2(previousMode);
    dc->SelectObject(static_cast<CPen*>(previousPen));
    dc->SelectObject(previousBrush);
    brush.DeleteObject();
}

void drawXorRuledLines(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX, int scrollY) {
    CPen pen(PS_SOLID, 1, colour);
    CPen* previousPen = dc->SelectObject(&pen);
    const int previousMode = dc->SetROP2(R2_XORPEN);
    drawSegments(*dc, set->horizontal, zoom, scrollX, scrollY);
    drawSegments(*dc, set->vertical, zoom, scrollX, scrollY);
    // The old pen goes back first, as a pen must not be deleted while a DC holds it.
    dc->SetROP2(previousMode);
    dc->SelectObject(previousPen);
    pen.DeleteObject();
}

int drawSeparators(CDC* dc, const Fld* horizontal, const Fld* vertical, int scrollX, int scrollY, int zoom,
                   COLORREF colour) {
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    for (const Fld* list : {horizontal, vertical}) {
        // Handles a null list, a ring holding nothing but its head, and a chain that ends in null.
        for (const Fld* s = list ? list->next : nullptr; s && s != list; s = s->next) {
            dc->MoveTo(separatorToDisplay(s->left, zoom, scrollX), separatorToDisplay(s->top, zoom, scrollY));
            dc->LineTo(separatorToDisplay(s->right, zoom, scrollX), separatorToDisplay(s->bottom, zoom, scrollY));
        }
    }
    dc->SelectObject(previous);
    return pen.DeleteObject();
}

void drawLanguageIcon(CDC& dc, unsigned iconId, int x, int y) {
    for (const res::LanguageIcon& icon : res::languageIcons()) {
        if (icon.id != iconId) continue;
        CRect box(x, y, x + kLanguageIconSize, y + kLanguageIconSize);
        dc.FillSolidRect(&box, icon.background);
        const COLORREF oldColour = dc.SetTextColor(icon.foreground);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        // DT_VCENTER takes effect only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand
        // in a label from becoming an underline.
        dc.DrawText(icon.label, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldColour);
        return;
    }
}

void drawProgressFrame(CDC& dc, int frame, int x, int y) {
    dc.FillSolidRect(x, y, kProgressFrameSize, kProgressFrameSize, kFrameBackground);
    for (int i = 0; i < 4; ++i) {
        const int left = x + kFrameMargin + kFrameCorners[i][0] * (kFrameCell + 2);
        const int top = y + kFrameMargin + kFrameCorners[i][1] * (kFrameCell + 2);
        // The squares start at offsets 3 and 17 in each direction; frame 5 darkens the same one as
        // frame 1.
        dc.FillSolidRect(left, top, kFrameCell, kFrameCell, i == frame % 4 ? kFrameActive : kFrameIdle);
    }
}

}  // namespace ostrane::onscreen
