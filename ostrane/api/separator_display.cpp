// DisplaySeparator: the separators of the current layout drawn as lines on
// the program's device context, by the screen module.
#include <cstdint>

#include "api/screen.h"
#include "records/library_state.h"
#include "ostrane/ostrane.h"

namespace {

// What deleting the pen made for the lines answers: it was made.
constexpr int kPenDeleted = 1;

}  // namespace

extern "C" int DisplaySeparator(CDC* dc, int scrollX, int scrollY, std::int16_t zoom, DWORD colour) {
    using namespace ostrane;
    if (dc == nullptr) return kPenDeleted;
    // A device context comes from a program with windows, so with a screen;
    // without one nothing is drawn and no pen was made.
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return 0;
    // A zoom below 1 would divide by zero or mirror the page: drawn at full size.
    const int divisor = zoom >= 1 ? zoom : 1;
    const LayoutResult& result = libraryState().layoutResult;
    return shown->drawSeparators(dc, result.horzSeparators, result.vertSeparators, scrollX, scrollY, divisor, colour);
}
