// The page images a page bitmap becomes: the 1-bit page, the gray and the
// colour page, the closed page and the recognised-area mask, made from the
// working image read from the caller's bitmap. Each image is the first
// descriptor of its set; replacing an image releases the one it replaces.
#pragma once

#include "windef.h"  // for HGLOBAL

struct CPICT_INFO;

namespace ostrane {

struct PageImageSets {
    CPICT_INFO* binary;
    CPICT_INFO* gray;
    CPICT_INFO* colour;
    CPICT_INFO* closed;
    CPICT_INFO* mask;
};

// Releases the five descriptors of a set.
void releaseImageSet(CPICT_INFO* set);

// Makes the page images from the working image by its depth and writes the
// kind of page (PageImageKind):
//   1 bit: the working image becomes the binary page (work is emptied);
//   4 bits: 8-bit colour page, gray page from it, binary page from the gray
//           page unless there is one;
//   8 bits with a palette: colour page a copy, gray and binary as for 4 bits;
//   8 bits gray: gray page a copy, binary page from it;
//   24 bits: colour page reduced to 8 bits, gray page, and unless there is
//           one the binary page by binarizeGrayImage under binMode (2 for
//           modes above 2).
// Returns 1, -1 for another depth or a conversion that fails, -111.
int makePageImages(CPICT_INFO* work, const PageImageSets& sets, int binMode, int* pageKind);

// Enlarges the page images of a low-resolution page (as estimated from its
// characters) and the working image with them. With enlargedBitmap the
// enlarged working image is written straight into a new page bitmap
// (writePageBitmap's form) and the working image keeps only its geometry:
// for a caller that hands the page back and needs no pixels of it.
// Writes whether the working image changed and the factor it was enlarged
// by (left as it is when the page stays). Returns 1, 0 without an
// estimate, -111.
int upscaleLowResolutionPage(CPICT_INFO* work, const PageImageSets& sets, int pageKind, int binMode,
                             HGLOBAL* enlargedBitmap, bool* workChanged, double* enlargement);

// The closed page: a 3 x 3 closing of the binary page. Returns 1 or -111.
int makeClosedImage(const CPICT_INFO* binary, CPICT_INFO* closed);
// A white 1-bit image of the binary page's geometry. Returns 1 or -111.
int makeClearedMask(const CPICT_INFO* binary, CPICT_INFO* mask);

// Removes speckle clusters from the whole binary page. Returns 1 or -111.
int removePageSpeckle(CPICT_INFO* binary);

// Binarises the gray page adaptively into the binary page with a window
// half-size of 1.8 mm at the binary page's effective resolution and a
// contrast limit of 10 gray levels. Returns 1 or -111.
int binarizePageAdaptively(const PageImageSets& sets);

}  // namespace ostrane
