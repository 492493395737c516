/*
 * Puts a window and its device context into the shared library state and restores the old pair on
 * destruction; both are saved before the first early return, so the destructor can restore
 * unconditionally, and nested bindings must end in reverse order.
 */
#include "api/display_binding.h"

#include "api/screen.h"
#include "records/library_state.h"

namespace ostrane {

DisplayBinding::DisplayBinding(HWND window, bool withMarkingBrush) {
    LibraryState& state = libraryState();
    previousWindow_ = state.callerWindow;
    previousDc_ = state.callerDc;
    if (window == nullptr) return;
    state.callerWindow = window;
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return;
    dc_ = shown->openWindowDc(window, withMarkingBrush);
    if (dc_ == nullptr) return;
    // Set only once a context was opened; otherwise repaint does nothing.
    window_ = window;
    state.callerDc = dc_;
    state.resultWindow = window;
}

DisplayBinding::~DisplayBinding() {
    if (dc_ != nullptr) screen()->closeWindowDc(dc_);
    LibraryState& state = libraryState();
    state.callerWindow = previousWindow_;
    state.callerDc = previousDc_;
}

void DisplayBinding::repaint() const {
    if (window_ != nullptr) screen()->repaintWindow(window_);
}

}  // namespace ostrane
