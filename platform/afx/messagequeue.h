// The thread's message queue: posted messages wait here in posting order and
// go to their window's procedure when the main thread's event loop (or a
// message pump) gets to them. Messages for a window that is gone by then are
// dropped. Posting and sending work from any thread; the window procedure
// always runs on the main thread.
#pragma once

#include "windef.h"

class QEvent;

// FALSE when hwnd names no window.
BOOL postWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure on the main thread and waits for its result;
// 0 when hwnd names no window.
LRESULT sendWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool isPostedMessage(const QEvent* event);
