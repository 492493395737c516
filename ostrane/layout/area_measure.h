// Character metrics and writing direction of an area, measured from its
// components before it is cut into lines.
#pragma once

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Estimates `charWidth`, `charHeight`, `gapH` and `gapV` from the context's
// outlines and settles a writing direction of 4 (decide) in the working
// attributes: 2 horizontal or 3 vertical (0 or 1 for table areas).
//   areaRect  in: the rectangle whose width and height the shape rules use
// Returns 1, 0 when no character size could be estimated, -111 when memory
// is short; on 0 and -111 the context's lists are released.
// Notes:
//  1. Every outline ends with class -1 and mark 0.
//  2. An alphabetic area deciding its direction becomes horizontal (0).
int measureArea(LayoutContext& context, const LayoutRect& areaRect);

// Whether the area is Latin script: the context's character-sized outlines
// are read one by one (Japanese engine, or GBK while a GBK language is set)
// and more than four answers, at least 80 % of them Latin letters or digits,
// make it Latin. Returns 1 Latin, 0 otherwise, also when a read fails or no
// reader is installed.
int probeLatinScript(LayoutContext& context);

}  // namespace ostrane
