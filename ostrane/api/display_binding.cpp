#include "api/display_binding.h"

#include "dc.h"
#include "records/library_state.h"
#include "gdiobjects.h"
#include "wnd.h"

namespace ostrane {

namespace {

// Recognised areas are marked in a light red.
constexpr COLORREF kMarkingColour = RGB(255, 127, 127);

}  // namespace

DisplayBinding::DisplayBinding(HWND window, bool withMarkingBrush) {
    LibraryState& state = libraryState();
    previousWindow_ = state.callerWindow;
    previousDc_ = state.callerDc;
    if (window == nullptr) return;
    state.callerWindow = window;
    CWnd* wnd = CWnd::FromHandle(window);
    if (wnd == nullptr) return;
    window_ = window;
    dc_ = std::make_unique<CClientDC>(wnd);
    if (withMarkingBrush) {
        brush_ = std::make_unique<CBrush>(kMarkingColour);
        previousBrush_ = dc_->SelectObject(brush_.get());
    }
    state.callerDc = dc_.get();
}

DisplayBinding::~DisplayBinding() {
    if (dc_ != nullptr && brush_ != nullptr) dc_->SelectObject(previousBrush_);
    LibraryState& state = libraryState();
    state.callerWindow = previousWindow_;
    state.callerDc = previousDc_;
}

void DisplayBinding::repaint() const {
    CWnd* wnd = window_ != nullptr ? CWnd::FromHandle(window_) : nullptr;
    if (wnd == nullptr) return;
    wnd->Invalidate();
    wnd->UpdateWindow();
}

}  // namespace ostrane
