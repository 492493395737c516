// What the library calls of its windows (status_box.h), passed on to the
// window module when the process has one, and the window procedures it
// exports for its boxes.
#include "screen.h"

#include <algorithm>
#include <vector>

#include "area_slots.h"
#include "module.h"  // for win::windowModuleEntry
#include "server_state.h"
#include "status_box.h"
#include "tessoran/tessoran.h"

namespace tessoran {

// Both statics are set on the first call and kept, so the module is looked up once; a lookup that
// found nothing is kept as well, and every later call returns null. The callers below must
// therefore test the result.
const ScreenCalls* screen() {
    using Entry = const ScreenCalls* (*)();
    static const auto entry = reinterpret_cast<Entry>(win::windowModuleEntry(
        reinterpret_cast<const void*>(&screen), TESSORAN_SCREEN_LIBRARY, TESSORAN_SCREEN_ENTRY));
    static const ScreenCalls* const calls = entry != nullptr ? entry() : nullptr;
    return calls;
}

void openStatusBox(HWND owner, const char* text) {
    // Cleared even without a window module, since progressCallback ends the reading when it finds
    // the flag set.
    server().stopFlag = 0;
    if (const ScreenCalls* shown = screen()) shown->openStatusBox(owner, text);
}

void setStatusProgress(int percent) {
    if (const ScreenCalls* shown = screen()) shown->setStatusProgress(percent);
}

void pumpStatusMessages() {
    if (const ScreenCalls* shown = screen()) shown->pumpMessages();
}

void closeStatusBox() {
    if (const ScreenCalls* shown = screen()) shown->closeStatusBox();
}

HWND statusBoxWindow() {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? shown->statusBoxWindow() : nullptr;
}

// Without a window module the answer is false and no dialog runs.
bool runOptionsDialog(HWND owner) {
    const ScreenCalls* shown = screen();
    return shown != nullptr && shown->runOptionsDialog(owner);
}

// Returns 0 when there is no window module to open it.
int openVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage) {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? shown->openVirtualKeyboard(target, charMessage, closeMessage) : 0;
}

int closeVirtualKeyboard() {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? shown->closeVirtualKeyboard() : 0;
}

LONG_PTR moveVirtualKeyboard(HWND reference, int position) {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? shown->moveVirtualKeyboard(reference, position) : 0;
}

HWND virtualKeyboardWindow() {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? shown->virtualKeyboardWindow() : nullptr;
}

// Passes the whole list with the range as indexes into it, not a shortened list. Does nothing
// without a window; a reduction of 0 or less is raised to 1, and 4 stays 4.
void markZones(HWND window, const std::vector<AreaSlot>& slots, std::size_t from, std::size_t to) {
    if (window == nullptr) return;
    if (const ScreenCalls* shown = screen())
        shown->markZones(window, slots.data(), from, to, std::max<int>(server().request.reduction, 1));
}

namespace {

// The member pointer names which procedure of the table to call, so the exported functions differ
// in that one argument. FALSE tells the dialog manager that the message was not handled.
INT_PTR passOn(WindowProcedure ScreenCalls::*procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const ScreenCalls* shown = screen();
    return shown != nullptr ? (shown->*procedure)(window, message, wParam, lParam) : FALSE;
}

}  // namespace

}  // namespace tessoran

extern "C" {

// C linkage keeps the four exported names as written, so they can be found by name.
INT_PTR TxMojiBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return tessoran::passOn(&tessoran::ScreenCalls::stopBoxProcedure, window, message, wParam, lParam);
}

INT_PTR setTXBDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return tessoran::passOn(&tessoran::ScreenCalls::optionsProcedure, window, message, wParam, lParam);
}

INT_PTR StatusDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return tessoran::passOn(&tessoran::ScreenCalls::statusBoxProcedure, window, message, wParam, lParam);
}

INT_PTR TxVKeyboadProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return tessoran::passOn(&tessoran::ScreenCalls::keyboardProcedure, window, message, wParam, lParam);
}

}  // extern "C"
