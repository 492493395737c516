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

// ---- Letter colour of a character box --------------------------------------

// The colour of the letters of one box: red, green, blue, each 0..255 in a
// 16-bit value.
struct MILetterColor {
    std::uint16_t values[3];
};

extern "C" {

// Measures the dominant ink colour inside the inclusive rectangle of image.
// Ink is what mask (a 1-bit image of the same page) marks black, or without
// a mask the pixels darker than the middle of the rectangle's lightness
// range (a flat dark rectangle, such as a ruled line's own, is all ink). Of
// the ink, the most frequent colour (in steps of 32 per component) wins, and
// the mean of its pixels is reported, so that the light rims of anti-aliased
// letters do not wash the colour out.
// Returns 1; 0 when the rectangle clipped to the image holds no ink (a
// blank or flat box; the colour is black); -130 for a null argument or an
// image without pixels, or a mask that is not 1 bit deep; -131 for a depth
// other than 1, 8 or 24. A 1-bit image has black letters.
int MIGetLetterColorFromCPICT(const CPICT_INFO* image, const CPICT_INFO* mask, const RECT* rect,
                              MILetterColor* colour);

}  // extern "C"

// ---- Letter and background colour of a rectangle ---------------------------

// Colours measured in one rectangle: three bytes each in the image's pixel
// byte order (blue, green, red), and for 8-bit images the pixel value
// (palette index or gray level) that stands for the colour.
struct MILetterBackgroundColor {
    std::uint8_t letter[3];
    std::uint8_t background[3];
    int letterValue;      // 8-bit images only, else 0
    int backgroundValue;  // 8-bit images only, else 0
};

extern "C" {

// Measures the letter and the background colour inside the inclusive
// rectangle of image, with mask (a 1-bit image of the same page) telling
// letters (black) from background (white).
// Returns 1; 0 when the rectangle, clipped to both images, holds no pixel
// (colour: white background, black letters); -130 for a missing image or
// mask, a mask that is not 1 bit deep or a null argument; -131 for an image
// depth other than 8 or 24.
// Notes:
//  1. 24-bit: each byte is the mean over the pixels of its class.
//  2. 8-bit: the value is the most frequent pixel value of its class (ties:
//     the smaller value), so that a palette image gets an index that is in
//     its palette; the bytes are that value's palette colour, or the gray
//     level three times.
//  3. A class without pixels reports white (background) or black (letters).
int MIGetLetterBackgroundColorFromCPICT(const CPICT_INFO* image, const CPICT_INFO* mask, const RECT* rect,
                                        MILetterBackgroundColor* colours);

}  // extern "C"

// ---- Ruled-line removal that restores touched characters --------------------

// One ruled line from (x1, y1) to (x2, y2), page pixels; a horizontal line
// runs along x, a vertical one along y.
struct BezzoltRuledLine {
    std::int32_t x1, y1, x2, y2;
};

extern "C" {

// Erases the ruled lines inside the inclusive rectangle from lineFree, and
// keeps the pixels of the characters the lines touched or crossed. image is
// read to find each line's thickness and the strokes that cross it; lineFree
// (1 bit, same geometry) is written inside the rectangle only.
//   params  in: two sizes (typical character width and height, pixels) that
//           bound the thickness of a line, and an alphabetic flag
// Returns 1; -130 for a missing image, images of different geometry or
// depth other than 1, or null arguments.
// Notes:
//  1. A line's thickness is the median run of black pixels across it over
//     its length (at most a quarter of the larger size, at least 3 pixels).
//     Where the run across it is longer (a character touches or crosses the
//     line), the line's band is erased unless the pixels just beyond both
//     sides of the band are black: a stroke passing through the line keeps
//     its pixels, a character touching it from one side keeps its own. Where
//     a line of the other direction crosses, the band is erased all the same.
//  2. The alphabetic flag does not change the rule: descenders crossing an
//     underline pass through it and are kept the same way.
int DeleteLineRestoreTouchedCharacter(const CPICT_INFO* image, const BezzoltRuledLine* horizontal,
                                      int horizontalCount, const BezzoltRuledLine* vertical, int verticalCount,
                                      const RECT* rect, CPICT_INFO* lineFree, const std::int16_t params[3]);

}  // extern "C"

// ---- Distortion of photographed pages ---------------------------------------

extern "C" {

// Straightens source so that the quadrilateral x, y (four corners: top-left,
// top-right, bottom-right, bottom-left) becomes a rectangle, keeping the
// whole picture round it (white where the picture ends). The target takes
// the depth, palette and resolution of the source; its size holds the whole
// straightened picture, at most twice the source's each way.
// Returns 1; 0 for a quadrilateral that cannot be straightened or a picture
// that would grow past that limit; -111 when memory is short; -132 for a
// depth other than 4, 8 or 24 bits. target is changed only on 1.
std::int16_t perspectiveDistortionCorrection(const CPICT_INFO* source, CPICT_INFO* target, const int* x,
                                             const int* y);

// Removes barrel (strength above 0) or pincushion (below 0) distortion from
// source into target of the same size: strength 10 undoes a lens that pulls
// the corners of the region in by a fifth of their distance from its centre
// beyond what it does at the centre (radial coefficient -0.2), and each step
// a tenth of that.
//   region  left, top, right, bottom in pixels: the lens's centre is the
//           region's centre, its radius the region's half diagonal
// Returns 1; 0 for a strength outside -10..10 or an empty region; -111;
// -132 as above. target is changed only on 1.
std::int16_t BarrelDistortionCorrection(const CPICT_INFO* source, CPICT_INFO* target, double strength,
                                        const int region[4]);

// Corrects a photographed page in place: finds the page against its surround,
// measures the lens's barrel or pincushion distortion from the bend of the
// page's edges, and replaces image with the page straightened into a
// rectangle (the surround cut away).
// Returns 1 when corrected; 0 when no page stands out from a surround (the
// image is left as it is: a scan, or a photograph of the page alone); -111
// when memory is short; -132 for a depth other than 8 or 24 bits.
int AutoDistortionCorrection(CPICT_INFO* image);

}  // extern "C"
