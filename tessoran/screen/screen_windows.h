// The window module of the library (see screen.h): what it does for each
// entry of its table, as status_box.h describes.
#pragma once

#include <cstddef>

#include "windef.h"

namespace tessoran {

struct AreaSlot;

namespace onscreen {

void openStatusBox(HWND owner, const char* text);
void setStatusProgress(int percent);
void pumpStatusMessages();
void closeStatusBox();
HWND statusBoxWindow();
bool runOptionsDialog(HWND owner);
int openVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage);
int closeVirtualKeyboard();
LONG_PTR moveVirtualKeyboard(HWND reference, int position);
HWND virtualKeyboardWindow();
void markZones(HWND window, const AreaSlot* slots, std::size_t from, std::size_t to, int reduction);

INT_PTR stopBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR optionsProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR statusBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR keyboardProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace onscreen

}  // namespace tessoran
