#include "api/xor_draw.h"

#include <algorithm>
#include <cstdint>

#include "dc.h"
#include "records/ruled_line.h"
#include "records/library_state.h"
#include "fld.h"

namespace ostrane {

namespace {

// Page to display, with the 16-bit arithmetic of the display code.
int toDisplay(int value, int zoom, int scroll) {
    return static_cast<std::int16_t>(value) / static_cast<std::int16_t>(zoom) - scroll;
}

void drawSegments(CDC& dc, const RuledLineSegment* head, int zoom, int scrollX, int scrollY) {
    if (head == nullptr) return;
    for (const RuledLineSegment* s = head->next; s != head; s = s->next) {
        dc.MoveTo(toDisplay(s->x1, zoom, scrollX), toDisplay(s->y1, zoom, scrollY));
        dc.LineTo(toDisplay(s->x2, zoom, scrollX), toDisplay(s->y2, zoom, scrollY));
    }
}

}  // namespace

int drawXorRect(int x1, int y1, int x2, int y2, int zoom) {
    const LibraryState& state = libraryState();
    CDC* dc = state.callerDc;
    if (dc == nullptr || zoom <= 0) return 0;
    const int previousMode = dc->SetROP2(R2_NOTXORPEN);
    CGdiObject* previousBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(toDisplay(x1, zoom, state.scrollX), toDisplay(y1, zoom, state.scrollY),
                  toDisplay(x2, zoom, state.scrollX) + 1, toDisplay(y2, zoom, state.scrollY) + 1);
    dc->SelectObject(static_cast<CBrush*>(previousBrush));
    dc->SetROP2(previousMode);
    return previousMode;
}

void drawXorFilledRect(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY,
                       COLORREF colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (dc == nullptr || x1 == x2 || y1 == y2 || zoom <= 0) return;
    CBrush brush(colour);
    CBrush* previousBrush = dc->SelectObject(&brush);
    CGdiObject* previousPen = dc->SelectStockObject(NULL_PEN);
    const int previousMode = dc->SetROP2(R2_XORPEN);
    dc->Rectangle(toDisplay(x1, zoom, scrollX), toDisplay(y1, zoom, scrollY), toDisplay(x2, zoom, scrollX),
                  toDisplay(y2, zoom, scrollY));
    dc->SetROP2(previousMode);
    dc->SelectObject(static_cast<CPen*>(previousPen));
    dc->SelectObject(previousBrush);
    brush.DeleteObject();
}

void drawXorFlds(CDC* dc, const Fld* list, COLORREF colour, int zoom, int scrollX, int scrollY) {
    if (list == nullptr) return;
    for (const Fld* field = list->next; field != list; field = field->next) {
        drawXorFilledRect(dc, field->left, field->top, field->right, field->bottom, zoom, scrollX, scrollY, colour);
    }
}

void drawXorRuledLines(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX, int scrollY) {
    if (dc == nullptr || set == nullptr || zoom <= 0) return;
    CPen pen(PS_SOLID, 1, colour);
    CPen* previousPen = dc->SelectObject(&pen);
    const int previousMode = dc->SetROP2(R2_XORPEN);
    drawSegments(*dc, set->horizontal, zoom, scrollX, scrollY);
    drawSegments(*dc, set->vertical, zoom, scrollX, scrollY);
    dc->SetROP2(previousMode);
    dc->SelectObject(previousPen);
    pen.DeleteObject();
}

}  // namespace ostrane
