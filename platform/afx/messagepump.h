// Message pumping for long operations on the main thread, and the busy state
// that keeps commands from re-entering a running operation.
//
// A long loop calls AfxPumpMessages (or the PeekMessage loop of the original
// code) now and then, so that the window repaints and a Stop button pressed
// meanwhile is handled; the loop then polls its own stop flag.
#pragma once

#include "afxmsg.h"  // for MSG

// Handles every waiting event (input, paints, timers, posted messages).
void AfxPumpMessages();

// Messages are handed to their windows while this runs; it then reports that
// none is left, so the original "while (PeekMessage(...)) dispatch" loops
// end after one pass.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
#define PeekMessage PeekMessageA
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
#define DispatchMessage DispatchMessageA

// While an object of this class lives, every menu, toolbar and accelerator
// command is disabled and ignored; the previous states come back when the
// last one goes. Nests.
class CBusyState {
public:
    CBusyState();
    ~CBusyState();
    CBusyState(const CBusyState&) = delete;
    CBusyState& operator=(const CBusyState&) = delete;
};

BOOL AfxIsBusy();
