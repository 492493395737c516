// The progress box of ImmediateLayout: hidden at first, it appears after 3
// seconds of layout and then every 2 seconds shows the whole seconds elapsed
// and the next of four animation frames. Its timer runs only while messages
// are dispatched (pumpProgressMessages), on the caller's thread. The box is
// the screen module's (api/screen.h).
#pragma once

#include "windef.h"  // for HWND

class CDialog;

namespace ostrane {

// Marks the library busy and starts the progress clock over parent (may be
// null); without the library's messages (ShowMessage 0) or without a screen
// there is no box. A running clock is restarted.
void startLayoutProgress(HWND parent);
// Stops the clock, destroys the box and clears busy.
void stopLayoutProgress();
// Whether a layout with a progress box is running.
bool layoutProgressBusy();
// While busy, handles every waiting message of the thread, the box's included.
void pumpProgressMessages();

// The timer procedure: shows the box when it is not shown, writes the
// seconds since the start and moves the animation on by one frame.
void advanceLayoutProgress();
// The box while busy (shown or not), for its tests; null otherwise.
CDialog* layoutProgressBox();

}  // namespace ostrane
