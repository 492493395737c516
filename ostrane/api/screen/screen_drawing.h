// Drawing of the screen module (see api/screen.h): the caller's window, the
// XOR marks and separators, and the pictures of the boxes.
#pragma once

#include "afxtypes.h"  // for COLORREF
#include "windef.h"    // for HWND

class CDC;
struct Fld;
struct RuledLineSet;

namespace ostrane::onscreen {

CDC* openWindowDc(HWND window, bool withMarkingBrush);
void closeWindowDc(CDC* dc);
void repaintWindow(HWND window);

int drawXorOutline(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY);
void drawXorFilledRect(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY, COLORREF colour);
void drawXorRuledLines(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX, int scrollY);
int drawSeparators(CDC* dc, const Fld* horizontal, const Fld* vertical, int scrollX, int scrollY, int zoom,
                   COLORREF colour);

// Draws a language icon of the stop box with its top left at (x, y); unknown
// ids draw nothing.
void drawLanguageIcon(CDC& dc, unsigned iconId, int x, int y);
inline constexpr int kLanguageIconSize = 32;

// Draws animation frame 0..3 of the layout progress box with its top left at (x, y).
void drawProgressFrame(CDC& dc, int frame, int x, int y);
inline constexpr int kProgressFrameSize = 32;

}  // namespace ostrane::onscreen
