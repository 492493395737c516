// Connected components of black pixels as Outline records, on 1-bit page
// images (whole-byte rows, leftmost pixel in the high bit, a set bit black,
// usable width 8 x bytesPerRow).
#pragma once

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;

namespace ostrane {

// Appends to *list one Outline per 8-connected component of black pixels
// inside rect (full-resolution pixels), found in one pass over the rows of
// image, which is already reduced by factor.
//   list     in/out: output list pointer; a head is made on the first outline
//   image    in/out: components below minSize are cleared to white over
//                    their bounding rectangle unless noErase is non-zero
//   rect     in: inclusive rectangle, divided by factor and clamped to the image
//   factor   in: reduction factor, >= 1 (callers with factor > 1 pass noErase)
//   minSize  in: smallest kept width + height, full-resolution pixels
//   maxCount in: extraction gives up when this many outlines are kept
// Returns 1 when done (also for an image without bits or an empty clipped
// rectangle, leaving *list untouched); 0 when the number of outlines kept
// reached maxCount: *list is freed and null; -111 when memory is short:
// *list is freed and null.
// Notes:
//  1. Outline rectangles are the components' reduced rectangles times the
//     factor; pixelCount is the count in reduced pixels.
//  2. Outlines appear in the order their components end: by the row after
//     their last row, then by the order in which the components were opened.
//  3. When more than 5000 kept outlines have a size of 0-4, 5-9 or 10-14
//     pixels, every outline of *list up to 4, 9 or 14 pixels in size is
//     removed (and erased unless noErase), the smallest band first.
int extractOutlines(Outline** list, CPICT_INFO* image, LayoutRect rect, int factor, int minSize, int maxCount,
                    int noErase);

}  // namespace ostrane
