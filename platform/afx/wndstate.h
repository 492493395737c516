// What a CWnd keeps about its window on the Qt side.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>

#include "windef.h"
#include "windowclass.h"  // for WNDPROC

struct CWndState {
    QPointer<QWidget> widget;
    bool ownsWidget = false;
    int controlId = 0;
    DWORD style = 0;
    WNDPROC classProcedure = nullptr;  // the procedure of the window's registered class
    std::map<UINT_PTR, int> timers;  // window timer id -> Qt timer id
    bool acceptsFiles = false;
    bool painting = false;           // inside WM_PAINT sent for a Qt paint event

    // The message the widget is delivering from a Qt event, and whether the
    // window procedure passed it on to DefWindowProc (Qt's default handling).
    UINT qtMessage = 0;
    bool defaultRequested = false;

    // Marks drawn outside painting, shown over the next paint: copied
    // drawing, and an XOR mask (black leaves the screen as it is).
    QImage overlay;
    QImage xorMask;
};
