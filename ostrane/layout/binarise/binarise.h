// Binarisation of 8-bit gray pages (0 black, 255 white) into 1-bit pages
// (set bit black). Results: 1 success, -111 memory exhausted, -132 an image
// that cannot be analysed (not 8 bits per pixel, no pixels), or a code of the
// image library's CheckCPictParameter passed through.
#pragma once

#include "records/status.h"  // for the result codes

#include "cpict_info.h"      // for CPICT_INFO
#include "layout/layout_context.h"  // for LayoutRect

namespace ostrane {

enum BinarizeMode : int {
    kBinarizeAuto = 0,            // one Otsu threshold for the page
    kBinarizeThresholdMap = 1,    // block threshold map (binariseWithBlockThresholds)
    kBinarizeChooseByHistogram = 2,
};

// Choices of chooseBinarizeMethod.
enum BinarizeChoice : int {
    kChoiceFixed128 = -1,
    kChoiceAutoThreshold = 0,
    kChoiceThresholdMap = 2,
};


// Makes `binary` a new 1-bit image of the gray image's geometry and
// resolutions (white), or reuses the bits it holds when they are large
// enough. Returns 1, or -111 when they are too small or memory is short.
int prepareBinaryOutput(const CPICT_INFO* gray, CPICT_INFO* binary);

// 1-bit image (prepared as by prepareBinaryOutput): black where the gray
// value is at most the threshold. Returns 1 or -111; an image without rows
// gives 1 and no output.
int binarizeByThreshold(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold);

// Write the bits of an already sized 1-bit image: black at or below the
// threshold, or (for white text on a dark ground) above it.
void thresholdBelowOrEqual(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold);
void thresholdAbove(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold);

// Page-wide Otsu binarisation.
//  noiseFlag 1: threshold raised by 8 (at most 255), then the image library's
//               noise reduction.
//  invertCheck: mostly dark pages (or half-dark pages with a dark border) are
//               binarised inverted.
int binarizeGrayAuto(const CPICT_INFO* gray, CPICT_INFO* binary, int noiseFlag, int invertCheck);

// The binarisation modes of BinarizeMode; any other mode gives 1 and leaves
// the 1-bit image untouched. The block threshold map may write the gray
// image's resolution (see binariseWithBlockThresholds).
int binarizeGrayImage(CPICT_INFO* gray, CPICT_INFO* binary, int mode);

// Histogram analysis of mode 2: writes a BinarizeChoice. Returns 1 or -132.
int chooseBinarizeMethod(int* choice, const CPICT_INFO* gray);

// Binarises the rectangle of the gray image (clipped to it) with
// binarizeGrayAuto and pastes it into the 1-bit page image at the rectangle.
int binarizeGrayRect(const CPICT_INFO* gray, LayoutRect rect, CPICT_INFO* page, int invertCheck);

// Binarises a rectangle of the source into the page image: from a colour
// source by local binarisation when useColour is set, else by
// binarizeGrayRect with the invert check. Returns 1 or -111 only.
int binarizeRect(const CPICT_INFO* source, LayoutRect rect, CPICT_INFO* page, int useColour);

// Sobel edge image as a new 8-bit image: 255 - (|Gx| + |Gy|), 0 for edges of
// 256 and more; the outermost rows and columns are 255. Returns 1 or -111.
int computeEdgeImage(const CPICT_INFO* gray, CPICT_INFO* edges);

// Layout-guided binarisation for unevenly lit pages: the edge image of the
// gray page is binarised and laid out as one page area; every text line found
// (of text and line fields, also in the cells of groups) is then binarised
// again, 2 pixels beyond its rectangle, from its own histogram; the rest of
// the page keeps the edge result.
//   colour     in: the colour page, used when useColour is set and it has bits
//   gray       in: the gray page (8 bits per pixel)
//   page       in/out: on 1, its bits are released and it becomes the new
//              1-bit image; otherwise it is left as it was
//   useColour  in: binarise the lines from the colour page
// Returns 1; 0 when the gray page cannot be analysed, the layout fails or
// finds no field; -111 when memory is short.
// Notes:
//  1. The grown line rectangles are clipped to the width field and the
//     height: the padding bits of the rows stay white.
//  2. The working layout parameters are left as the layout run set them.
int binarizeByLayoutBlocks(const CPICT_INFO* colour, const CPICT_INFO* gray, CPICT_INFO* page, int useColour);

// Adaptive binarisation: a pixel is black when the (2r+1)^2 windows on both
// sides of it along one axis and along one diagonal are brighter than it by
// more than `contrast` gray levels (0: a fifth of the page's Otsu class-mean
// difference). Returns 1 or -111; an image without rows gives 1, no output.
int binarizeGrayAdaptive(const CPICT_INFO* gray, CPICT_INFO* binary, int halfSize, int contrast);

}  // namespace ostrane
