// The windows of the multilingual server (status box, options dialog,
// virtual keyboard, the zones marked over the caller's picture) need the
// window framework and with it Qt Widgets. They live in a module of their
// own, libtessoran_screen.so beside the library, loaded at the first call
// that shows something in a process that has Qt Widgets (see
// win::windowModuleEntry); without it nothing is shown, dialogs answer as
// cancelled and the server reads on. status_box.h is what the library calls.
#pragma once

#include <cstddef>

#include "windef.h"

namespace tessoran {

struct AreaSlot;

using WindowProcedure = INT_PTR (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The module's entries, as status_box.h describes them; every pointer is set.
struct ScreenCalls {
    void (*openStatusBox)(HWND owner, const char* text);
    void (*setStatusProgress)(int percent);
    void (*pumpMessages)();
    void (*closeStatusBox)();
    HWND (*statusBoxWindow)();
    bool (*runOptionsDialog)(HWND owner);
    int (*openVirtualKeyboard)(HWND target, UINT charMessage, UINT closeMessage);
    int (*closeVirtualKeyboard)();
    LONG_PTR (*moveVirtualKeyboard)(HWND reference, int position);
    HWND (*virtualKeyboardWindow)();
    // Inverts the zones of slots [from, to) over window; a second call
    // takes the marks away.
    void (*markZones)(HWND window, const AreaSlot* slots, std::size_t from, std::size_t to, int reduction);
    // The window procedures the library exports for its boxes.
    WindowProcedure stopBoxProcedure;
    WindowProcedure optionsProcedure;
    WindowProcedure statusBoxProcedure;
    WindowProcedure keyboardProcedure;
};

// The module's entries, loaded at the first call; null without Qt Widgets
// or without the module.
const ScreenCalls* screen();

}  // namespace tessoran

// File name and entry of the module: const tessoran::ScreenCalls* tessoranScreenCalls().
#define TESSORAN_SCREEN_LIBRARY "libtessoran_screen.so"
#define TESSORAN_SCREEN_ENTRY "tessoranScreenCalls"
