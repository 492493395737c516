// Image correction library: local binarisation of colour page regions.
#pragma once

#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for RECT

extern "C" {

// Binarises the inclusive rectangle of a colour (24-bit BGR), 8-bit gray or
// 8-bit palette source into the same rectangle of a 1-bit page image of the
// same geometry: every pixel of the rectangle is written (black or white),
// nothing outside it.
// Returns 1; -111 when memory is short; -130 for a missing image, a
// rectangle outside the source or page, or a page that is not 1 bit deep;
// -131 for a source depth it does not read.
// Notes:
//  1. The threshold of each pixel is Sauvola's T = m (1 + k (s / R - 1)) over
//     the window of about 1/12 inch around it (m, s: mean and standard
//     deviation of the luminance, k = 0.2, R = 128), from integral images of
//     the rectangle; a pixel is black when its luminance is below T. The
//     rectangle's own pixels are the only ones read, so neighbouring text
//     lines do not disturb each other.
//  2. The rectangle is clipped to the smaller of the two images.
int ColorImageLocalBinarization(const CPICT_INFO* source, const RECT* rect, CPICT_INFO* page);

}  // extern "C"
