/*
 * Checks the arguments of XOR drawing requests and hands them to the screen module's table of
 * calls, which does the painting. When screen() gives null, nothing is drawn. Field lists are
 * broken down here into single filled rectangles, while ruled lines are passed on as a whole set.
 */
#include "api/xor_draw.h"

#include <algorithm>

#include "api/screen.h"
#include "records/library_state.h"
#include "fld.h"

namespace ostrane {

int drawXorRect(int x1, int y1, int x2, int y2, int zoom) {
    const LibraryState& state = libraryState();
    // A result of 0 means that nothing was drawn; otherwise the screen's own result is returned.
    if (state.callerDc == nullptr || zoom <= 0) return 0;
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return 0;
    return shown->drawXorOutline(state.callerDc, x1, y1, x2, y2, zoom, state.scrollX, state.scrollY);
}

void drawXorFilledRect(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY,
                       COLORREF colour) {
    // Ordered corners are what the screen receives: (70, 60)..(10, 4) becomes (10, 4)..(70, 60).
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (dc == nullptr || x1 == x2 || y1 == y2 || zoom <= 0) return;
    if (const ScreenCalls* shown = screen()) shown->drawXorFilledRect(dc, x1, y1, x2, y2, zoom, scrollX, scrollY, colour);
}

void drawXorFlds(CDC* dc, const Fld* list, COLORREF colour, int zoom, int scrollX, int scrollY) {
    if (list == nullptr) return;
    // The list is a ring whose head holds no field, so the walk starts after the head and ends on
    // reaching it again. Where two fields overlap, the area is XORed twice and shows the
    // background.
    for (const Fld* field = list->next; field != list; field = field->next) {
        drawXorFilledRect(dc, field->left, field->top, field->right, field->bottom, zoom, scrollX, scrollY, colour);
    }
}

void drawXorRuledLines(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX, int scrollY) {
    if (dc == nullptr || set == nullptr || zoom <= 0) return;
    if (const ScreenCalls* shown = screen()) shown->drawXorRuledLines(dc, set, colour, zoom, scrollX, scrollY);
}

}  // namespace ostrane
