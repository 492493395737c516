// Whole-page measurement run before any area is laid out: the typical
// character size of the page and the effective resolution derived from it.
#pragma once

#include <cstdint>

struct CPICT_INFO;

namespace ostrane {

// Typical character size (the larger of width and height, pixels) of a 1-bit
// page, measured as one text area at a nominal 150 dpi.
//   size   out: written when a first estimate was made (also when the
//          clean-up estimate fails afterwards)
//   image  in: the page, left as it was (the measurement erases the speckle
//          of a page with very many components, and small components, on a
//          copy)
// Returns 1 measured, 0 no characters found (or too many components),
// -111 when memory is short.
// Notes:
//  1. The working layout thresholds are left scaled for 150 dpi.
int measurePageCharSize(int* size, CPICT_INFO* image);

// Effective resolution of a 1-bit page: the resolution at which its typical
// character would be a tenth of an inch tall, at least width / 80.
//   resolution  out: the measured value, -1 unless the result is 1
//   image       in: the page, left as it was (see measurePageCharSize)
// Returns 1 measured, 0 no characters found, -111 when memory is short.
// Notes:
//  1. The page's nominal resolution plays no part: 40-pixel characters give
//     400 whatever it says.
int measureEffectiveResolution(std::int16_t* resolution, CPICT_INFO* image);

}  // namespace ostrane
