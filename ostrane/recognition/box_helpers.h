// Black-pixel measures of character boxes on a 1-bit page image (1 = black,
// most significant bit leftmost): profiles, shrinking a box to its ink, and
// the letter colour of a box on the colour page.
#pragma once

#include "records/status.h"  // for the result codes

#include <cstdint>

#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn, countBlackPixelsPerRow

struct CPICT_INFO;

namespace ostrane {


// The colour of the letters inside rect (left, top, right, bottom) on the
// colour page, three 8-bit components with the first in the low byte.
// The dominant ink colour measured by the image-correction library.
// Returns 0 (black) for a missing or 1-bit image, an all-zero rectangle, or
// a box in which no ink stands out.
// layoutImage, when given, is the page the rectangle's coordinates belong
// to: a colour page of another size is read at the rectangle scaled to it.
std::int32_t getLetterColor(const std::int32_t rect[4], const CPICT_INFO* colourImage,
                            const CPICT_INFO* layoutImage = nullptr);

// Narrows left and right to the first and last black column within the
// box's rows (left clipped to 0 and right to the image's last column first).
// Top and bottom stay; without a black column nothing changes.
// Returns 1, or -111 when the profile cannot be allocated.
int shrinkToBlackColumns(std::int32_t rect[4], const CPICT_INFO* image);

// Narrows top and bottom to the first and last black row (clipped to the
// image first). Returns 1, kNoBlackRow (rect unchanged) or -111.
int shrinkToBlackRows(std::int32_t rect[4], const CPICT_INFO* image);

}  // namespace ostrane
