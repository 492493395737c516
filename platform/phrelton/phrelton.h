// Colour enhancement of photographed and scanned pages.
//
// A page's paper should come out white and its ink dark whatever the light
// or the scanner's calibration did to them: each colour channel is stretched
// linearly from its ink level to its paper level, found in the channel's
// histogram, which also takes away a colour cast of the paper.
#pragma once

#include "cpict_info.h"  // for CPICT_INFO

extern "C" {

// Progress in percent (0..100); a non-zero answer stops the enhancement.
typedef int (*PhreltonProgress)(int percent);

enum PhreltonMode : int {
    kPhreltonCamera = 1,   // uneven light and a colour cast: levels taken further into the histogram
    kPhreltonScanner = 4,  // a calibrated scan: only its ends trimmed
};

enum PhreltonResult : int {
    kPhreltonOk = 0,
    kPhreltonBadArgument = -17001,  // no picture, an unknown mode, or a depth other than 8 or 24 bits
    kPhreltonOutOfMemory = -17002,
    kPhreltonStopped = -17003,      // the progress callback asked to stop
};

// Enhances `in` into `out` (same size, depth, resolution and palette count;
// `out`'s pixels and palette are allocated with malloc, as the image
// library's own). An 8-bit image with a palette has its palette enhanced;
// an 8-bit gray image its levels. A channel whose levels span too little to
// tell ink from paper is copied unchanged.
// Returns 0 or an error; on an error `out` is left untouched.
int CameraImageEnhancementWithCB(const CPICT_INFO* in, CPICT_INFO* out, PhreltonProgress progress, int mode);

}  // extern "C"
