// Two short layouts of single areas: the character boxes of a
// fixed-character area, registered once when the area is made, and the
// one-line layout that takes every component of an area as one text line.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Fld;
struct LayoutResult;
struct RuledLineSet;

namespace ostrane {

// Boxes the components of a fixed-character area (horizontally, whatever
// the area's direction) and appends at most 50 of them to the area's recgs,
// relative to the area's top-left corner. The page image is never changed.
// Returns 1; 0 when the area holds no components (or more than the
// extraction's limit); -111 when memory is short (boxes appended so far stay).
int layoutFixedCharsArea(Fld* area, CPICT_INFO* image, const RuledLineSet* rules);

// Lays out every area of result.inputFlds but the excluded ones as one text
// field of one line holding all its components; the fields are appended to
// result.blockFlds and numbered, and inputFlds is freed.
// Returns 1, or -111 when memory is short (every list of result is freed).
// The context is released after every area, whatever the caller's mode.
int layOutAreasAsOneLine(LayoutResult& result, CPICT_INFO* image, CPICT_INFO* lineFreeImage);

}  // namespace ostrane
