// The windows of the multilingual server: the status box shown while the
// engine reads (language picture, progress bar, stop button), the options
// dialog of setTXBParam, the virtual keyboard and the zones marked over the
// caller's picture. They are the window module's (screen.h): without it
// nothing is shown and the options dialog answers as cancelled.
#pragma once

#include <cstddef>
#include <vector>

#include "windef.h"  // for HWND

namespace tessoran {

struct AreaSlot;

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

// Marks the zones of slots [from, to) over window by inverting; a second
// call takes the marks away.
void markZones(HWND window, const std::vector<AreaSlot>& slots, std::size_t from, std::size_t to);

}  // namespace tessoran
