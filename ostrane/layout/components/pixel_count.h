// Black-pixel measures of rectangles of 1-bit page images.
#pragma once

#include <cstdint>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;

namespace ostrane {

// Number of black pixels in rect shrunk by margin percent of its width and
// height on each side, on an image reduced by factor (rect is divided by it
// and clamped to the image).
//   count  out: the number of black pixels; 0 when the reduced rectangle is
//          empty or only one column or one row wide
// Returns 1, or -111 when the run buffer cannot be allocated.
int countBlackPixelsInRect(int* count, const CPICT_INFO* image, LayoutRect rect, int margin, short factor);

// Black pixels of the same reduced rectangle as a percentage of its area;
// 0 for an empty rectangle. Returns 1, or -111 when memory is short.
int getBlackDensityInRect(double* density, const CPICT_INFO* image, LayoutRect rect, int margin, short factor);

// Adds the black pixels of each column (row) of rect, clipped to the image,
// into profile[x - clipped left] (profile[y - clipped top]). The caller
// zeroes profile, which must hold the clipped width (height). rect is left,
// top, right, bottom, inclusive. An image without bits adds nothing.
void countBlackPixelsPerColumn(int* profile, const CPICT_INFO* image, const std::int32_t rect[4]);
void countBlackPixelsPerRow(int* profile, const CPICT_INFO* image, const std::int32_t rect[4]);

}  // namespace ostrane
