// The windows of the multilingual server: the status box shown while the
// engine reads (language picture, progress bar, stop button), the options
// dialog of setTXBParam and the virtual keyboard.
#pragma once

#include "windef.h"  // for HWND

namespace tessoran {

// Opens the modeless status box owned by owner with text (UTF-8) and clears
// the stop flag. An open box is kept.
void openStatusBox(HWND owner, const char* text);
// Shows percent (0..100) in the open box.
void setStatusProgress(int percent);
// Handles the waiting messages, so that the stop button is seen.
void pumpStatusMessages();
void closeStatusBox();
// The open status box's window; null when closed.
HWND statusBoxWindow();

// Runs the options dialog over the server values; true after OK.
bool runOptionsDialog(HWND owner);

// The virtual keyboard.
int openVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage);
int closeVirtualKeyboard();
LONG_PTR moveVirtualKeyboard(HWND reference, int position);
HWND virtualKeyboardWindow();

}  // namespace tessoran
