// Window classes: a name registered with a window procedure and the looks of
// its windows. The table is plain data, without Qt, so that a library
// registers its classes when it is loaded, also in a process that never
// shows a window; the window framework (platform/afx) makes the windows of a
// class by its name.
#pragma once

#include "windef.h"

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using ATOM = WORD;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;  // bytes kept with each window, zeroed at creation
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a system colour as (HBRUSH)(COLOR_x + 1), or null
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
using WNDCLASS = WNDCLASSA;

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;

// The system colour of a window's face, given as a class background.
constexpr int COLOR_BTNFACE = 15;
// The system cursors: their handles are their ids.
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);

// Registers a class under its name (without regard to case). 0 with
// ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER
// without a name or a window procedure, or with negative extra bytes.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST for a name not registered.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// The class as registered (its name pointer is the table's own, valid until
// the class is unregistered); FALSE with ERROR_CLASS_DOES_NOT_EXIST.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* windowClass);

#define RegisterClass RegisterClassA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define LoadCursor LoadCursorA
