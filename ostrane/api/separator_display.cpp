// DisplaySeparator: the separators of the current layout drawn as lines on
// the program's device context.
#include <cstdint>
#include <initializer_list>

#include "dc.h"
#include "records/library_state.h"
#include "fld.h"
#include "ostrane/ostrane.h"

namespace ostrane {

namespace {

// Page coordinates on the display: divided by the zoom, less the scroll offset, cut to 16 bits.
int toDisplay(std::int32_t page, int zoom, int scroll) {
    return static_cast<std::int16_t>(page / zoom - scroll);
}

}  // namespace

}  // namespace ostrane

extern "C" int DisplaySeparator(CDC* dc, int scrollX, int scrollY, std::int16_t zoom, DWORD colour) {
    using namespace ostrane;
    CPen pen(PS_SOLID, 1, colour);
    if (dc == nullptr) return pen.DeleteObject();
    // A zoom below 1 would divide by zero or mirror the page: drawn at full size.
    const int divisor = zoom >= 1 ? zoom : 1;
    CPen* previous = dc->SelectObject(&pen);
    const LayoutResult& result = libraryState().layoutResult;
    for (const Fld* list : {result.horzSeparators, result.vertSeparators}) {
        for (const Fld* s = list ? list->next : nullptr; s && s != list; s = s->next) {
            dc->MoveTo(toDisplay(s->left, divisor, scrollX), toDisplay(s->top, divisor, scrollY));
            dc->LineTo(toDisplay(s->right, divisor, scrollX), toDisplay(s->bottom, divisor, scrollY));
        }
    }
    dc->SelectObject(previous);
    return pen.DeleteObject();
}
