// RotateImage's straightening kinds and its rotation by a given angle.
#pragma once

#include <cstdint>

#include "windef.h"  // for RECT

struct CPICT_INFO;
struct FldAttr;

namespace ostrane {

enum RotateImageKind : std::int16_t {
    kRotateDeskewPage = 5,     // measure the whole page and straighten it
    kRotateDeskewSpread = 6,   // the halves left and right of splitX, each on its own
    kRotateDeskewRect = 7,     // one rectangle
    kRotateByAngle = 8,        // the given angle, counter-clockwise
    kRotateDeskewHalves = 9,   // a spread measured as two pages together
};

// Releases the images a set derives from its first (the reduced page and
// the like): after the page turned they no longer fit it.
void releaseDerivedImages(CPICT_INFO* set);

// Rotates an image of any depth counter-clockwise by `degrees` on a canvas
// grown to hold it (white corners). Returns 1 or -111.
int rotateAnyImage(CPICT_INFO* image, double degrees);

// Straightens a gray or colour page before it is binarised again: the skew
// is measured on the binary page (made from the gray page when missing) with
// the library's default attributes; the colour page, the gray page and work
// (the caller's image, may be null) are rotated by it; then the binary page is
// made anew from the gray (or colour) page, guided by its layout blocks.
//   binOption  colour pages: binarise the lines from the colour page
// Returns 1; 1 without a gray page when there is a binary page, else 0; -111.
int deskewPageImages(CPICT_INFO* work, int binOption);

// Kinds 5 to 9 of RotateImage on the caller's image (may be null) and the
// page images. Returns 0, -1 (not rotated: nothing measured, too steep, an
// unknown kind), -111.
int rotateImageByKind(std::int16_t kind, CPICT_INFO* image, const FldAttr* attributes, const RECT* rect, int splitX,
                      int* angle);

}  // namespace ostrane
