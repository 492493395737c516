// The window module's one entry, the table of its calls, and the zone marks
// over the caller's picture.
#include "afxwin.h"
#include "area_slots.h"
#include "screen.h"
#include "screen/screen_windows.h"

namespace tessoran::onscreen {

namespace {

// The olive of the zone marks drawn over the caller's picture.
constexpr COLORREF kZoneMarkColour = RGB(127, 127, 0);

}  // namespace

void markZones(HWND window, const AreaSlot* slots, std::size_t from, std::size_t to, int reduction) {
    CWnd* wnd = CWnd::FromHandle(window);
    if (wnd == nullptr || !IsWindow(window)) return;
    CClientDC dc(wnd);
    CBrush brush(kZoneMarkColour);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.SetROP2(R2_NOT);
    for (std::size_t s = from; s < to; ++s) {
        if (slots[s].zone == 0) continue;
        const Fld& f = *slots[s].field;
        dc.Rectangle(f.left / reduction, f.top / reduction, f.right / reduction, f.bottom / reduction);
    }
    dc.SelectObject(oldBrush);
}

}  // namespace tessoran::onscreen

namespace {

constexpr tessoran::ScreenCalls kCalls = {
    tessoran::onscreen::openStatusBox,
    tessoran::onscreen::setStatusProgress,
    tessoran::onscreen::pumpStatusMessages,
    tessoran::onscreen::closeStatusBox,
    tessoran::onscreen::statusBoxWindow,
    tessoran::onscreen::runOptionsDialog,
    tessoran::onscreen::openVirtualKeyboard,
    tessoran::onscreen::closeVirtualKeyboard,
    tessoran::onscreen::moveVirtualKeyboard,
    tessoran::onscreen::virtualKeyboardWindow,
    tessoran::onscreen::markZones,
    tessoran::onscreen::stopBoxProcedure,
    tessoran::onscreen::optionsProcedure,
    tessoran::onscreen::statusBoxProcedure,
    tessoran::onscreen::keyboardProcedure,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tessoran::ScreenCalls* tessoranScreenCalls() { return &kCalls; }
