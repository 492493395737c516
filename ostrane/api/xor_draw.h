// XOR feedback drawn on the caller's window: drawn twice, it disappears.
// Page coordinates become display coordinates as x / zoom - scroll x (16-bit
// integer division); zoom 0 or less draws nothing, and so does a process
// without a screen (api/screen.h).
#pragma once

#include "afxtypes.h"  // for COLORREF

class CDC;
struct Fld;
struct RuledLineSet;

namespace ostrane {

// The outline of the rectangle, edge pixels included, on the device context
// and scroll position of the running call (libraryState()), in the mode
// R2_NOTXORPEN. Returns the drawing mode before, or 0 without a device
// context or with a zoom of 0 or less.
int drawXorRect(int x1, int y1, int x2, int y2, int zoom);
// Fills the rectangle (corners in any order) with colour in the mode
// R2_XORPEN; an empty rectangle draws nothing. dc's pen, brush and mode are
// restored.
void drawXorFilledRect(CDC* dc, int x1, int y1, int x2, int y2, int zoom, int scrollX, int scrollY,
                       COLORREF colour);
// drawXorFilledRect for the rectangle of every field of the list.
void drawXorFlds(CDC* dc, const Fld* list, COLORREF colour, int zoom, int scrollX, int scrollY);
// Every horizontal and vertical segment as a one-pixel line of colour in the
// mode R2_XORPEN.
void drawXorRuledLines(CDC* dc, const RuledLineSet* set, COLORREF colour, int zoom, int scrollX, int scrollY);

}  // namespace ostrane
