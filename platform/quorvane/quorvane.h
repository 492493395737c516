// Perspective correction stand-in: finds the corners of a page photographed
// at an angle and straightens the page into a rectangle.
#pragma once

#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

extern "C" {

// Finds the four corners of the page in a photograph: the largest light
// region against a darker surround.
//   x, y          out: four values each, top-left, top-right, bottom-right,
//                 bottom-left, in pixels of picture
//   minPageShare  the share of the picture the page must cover at least;
//                 0 or less takes a fifth
//   reserved      0
// Returns 1 when a page was found; 0 when none stands out (the corners are
// then the picture's own); -1 for a missing argument or an image of a depth
// other than 8 or 24 bits.
std::int16_t searchTransformCoordinatesSmart(const CPICT_INFO* picture, int* x, int* y, double minPageShare,
                                             int reserved);

// Straightens the quadrilateral x, y (corners in the order above) of source
// into a new image in target, cut inset pixels inside its sides so that the
// surround does not show; the target takes the longer of each pair of
// opposite sides, the source's depth, palette and resolution.
//   reserved  0
// Returns 1; 0 for a quadrilateral that cannot be straightened; -111 when
// memory is short; -132 for an image of a depth other than 4, 8 or 24 bits.
// target is changed only on 1.
std::int16_t perspectiveDistortionCorrectionAndCrop(const CPICT_INFO* source, CPICT_INFO* target, const int* x,
                                                    const int* y, int inset, int reserved);

}  // extern "C"
