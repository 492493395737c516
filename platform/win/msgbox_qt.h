// What platform_win hands to the on-screen half of MessageBoxA, which it
// loads only when a box is to be shown (see msgbox_qt.cpp).
#pragma once

#include "msgbox.h"

// File name of the on-screen half, beside platform_win.
#define WIN_QT_MESSAGE_BOX_LIBRARY "libplatform_win_qtbox.so"
// Name of its entry point: int winShowQtMessageBox(const QtMessageBox*).
#define WIN_QT_MESSAGE_BOX_ENTRY "winShowQtMessageBox"

// The entry's answer when the process has no QApplication to show a box on.
constexpr int kNoQtApplication = -1;

struct QtMessageBox {
    HWND owner;
    win::OwnerWidgetResolver resolveOwner;
    const char* text;     // UTF-8
    const char* caption;  // UTF-8
    UINT type;
    const int* buttons;   // left to right, as results
    int buttonCount;
    int defaultResult;
};

using ShowQtMessageBox = int (*)(const QtMessageBox* request);
