// Removal of dense clusters of tiny components (dirt, halftone dots) before
// layout analysis.
#pragma once

#include "layout/layout_context.h"  // for LayoutContext, LayoutRect

namespace ostrane {

// Finds clusters of tiny outlines of the context's first outline list inside
// rect and removes the small outlines in each cluster's box, clearing their
// rectangles in the context's 1-bit image unless noErase is non-zero.
// Lengths scale with the image's resolution (pageResolution).
// Returns 1, or -111 when memory is short.
// Notes:
//  1. With more than 30000 tiny outlines in rect, every outline of the list
//     up to 50 pixels in size (width + height) is removed instead, wherever
//     it lies; the others keep the class and mark of the tiny test (1 and 1
//     for tiny ones inside rect, else 0 and 1).
//  2. Otherwise every outline ends with class -1 and mark 0.
//  3. The cluster walks stop at the first outline lying too low, so the list
//     is expected to run roughly top to bottom, as extraction leaves it.
int removeSpeckleNoise(LayoutContext& context, LayoutRect rect, int noErase);

}  // namespace ostrane
