// Operations on 1-bit page images shared by the layout steps.
//
// 1-bit images have whole-byte rows, the most significant bit is the leftmost
// pixel and a set bit is black; the usable width of a row is
// 8 x bytesPerRow pixels (padding bits are addressable). Rectangles are
// LayoutRects with all four edges inclusive, in pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpict_info.h"      // for CPICT_INFO
#include "records/image_set.h"  // for kImageSetSize
#include "layout/layout_context.h"  // for LayoutRect

namespace ostrane {

// The resolution (dpi) by which the layout steps scale their lengths: the
// last of the descriptor's three resolution fields.
inline std::int16_t& pageResolution(CPICT_INFO* image) { return image->effectiveDpi; }
inline std::int16_t pageResolution(const CPICT_INFO* image) { return image->effectiveDpi; }

// A descriptor for new bits: `from`'s other fields (resolutions, file name,
// save settings) with the given geometry and no palette, which stays with
// `from`'s descriptor.
CPICT_INFO describeImage(const CPICT_INFO& from, std::uint8_t* bits, int width, int bytesPerRow, int height,
                         int bitsPerPixel);

// Zero-filled buffer for image bits, released by the image library's
// ClearCPictInfo or by releaseImageBuffer; nullptr when memory is short.
std::uint8_t* allocImageBuffer(std::size_t size);
void releaseImageBuffer(std::uint8_t* bits);

// Sets the rectangle white / black. Edges are swapped into order and clipped
// to 0..8 x bytesPerRow - 1 and 0..height - 1.
void clearImageRect(CPICT_INFO* image, LayoutRect rect);
void fillImageRect(CPICT_INFO* image, LayoutRect rect);

// Copies the rectangle from source into destination (same row layout). Edges
// are swapped into order, then clipped to the width field and the height.
void copyImageRect(const CPICT_INFO* source, LayoutRect rect, CPICT_INFO* destination);

// New descriptor with its own copy of the bits. Returns 1 or -111.
int duplicateImage(const CPICT_INFO* source, CPICT_INFO* copy);

// Right-angle turns into a new image; 1 or -111.
// Notes:
//  1. The quarter turns map whole rows including padding bits: the content of
//     rotateImage90Ccw lies in result rows 8*S - width .. 8*S - 1 (S = source
//     bytes per row) and that of rotateImage90Cw in result columns
//     8*newBytesPerRow - height .. 8*newBytesPerRow - 1.
//  2. The quarter turns copy whole groups of eight rows; the last
//     height mod 8 source rows are not copied (their result columns stay white).
//  3. The half turn copies the first height rounded down to an even number of
//     rows; with an odd height the last result row stays white.
int rotateImage90Ccw(const CPICT_INFO* source, CPICT_INFO* rotated);
int rotateImage90Cw(const CPICT_INFO* source, CPICT_INFO* rotated);
int rotateImage180(const CPICT_INFO* source, CPICT_INFO* rotated);

// One byte per pixel of the clipped rectangle (the source byte masked to the
// pixel's bit: 0 white, non-zero black), rows exactly as wide as the
// rectangle. Returns 1 or -111.
int unpackBitsToBytes(const CPICT_INFO* image, LayoutRect rect, CPICT_INFO* bytes);

// Packs the clipped rectangle of a byte image (non-zero black) into a new
// 1-bit image whose rows are (width / 8 + 1) bytes rounded up to a multiple
// of 4 and whose width field is 8 x bytes per row. Returns 1 or -111.
int packBytesToBits(const CPICT_INFO* bytes, LayoutRect rect, CPICT_INFO* image);

// 3 x 3 closing of the source into the destination inside the rectangle;
// pixels outside it are not written. Returns 0, or -1 when the source is not
// 1 bit per pixel or the scratch image cannot be made.
int closeInRect(const CPICT_INFO* source, CPICT_INFO* destination, LayoutRect rect);

// Destination AND mask in the columns strictly between left and right, rows
// top..bottom. Returns 0, or -1 when the images differ in width or height.
int maskImageInRect(const CPICT_INFO* mask, CPICT_INFO* destination, LayoutRect rect);

// Gray version of a 4-, 8- or 24-bit colour page by the image library's
// conversions, returning their result; 0 for any other depth.
int convertToGrayImage(const CPICT_INFO* colour, CPICT_INFO* gray);

// Releases the set of page images starting at `images`.
void clearImageSet(CPICT_INFO* images);

// Kinds of page handed to upscalePageImages.
enum PageKind : int {
    kBinaryPage = 0,
    kGrayPage = 1,
    kColourPage = 2,  // 2, 3 and 4: colour pages
};

// Enlargement factor for a page of the given resolution: 1 from 250 dpi on,
// else 320 / resolution, at most 4.
double upscaleFactorFor(int resolution);

// Enlarges the page images of a page whose effective resolution is
// `resolution` (as estimated from its characters) by upscaleFactorFor:
//  kind 0: the binary page, with the image library's threshold BinThd;
//  kind 1: the gray page, then binarised again under `mode` (2 unless 0, 1
//          or 2), the result replacing the binary page;
//  kinds 2..4: the colour page, from it the gray page and the binary page,
//          then the colour page reduced to 8-bit colour.
// smooth selects the image library's smooth scaling. Writes the factor.
// Returns 1; 0 for a resolution of 0 (no estimate); -111 when memory is
// short. For kinds 0 and 1 another failure ends the scaling with 1; for
// colour pages any result other than 1 is returned. Images replaced so far
// stay replaced. Kinds above 4 scale nothing.
int upscalePageImages(int resolution, CPICT_INFO* binary, CPICT_INFO* gray, CPICT_INFO* colour, int kind,
                      int smooth, int mode, double* factor);

// upscalePageImages at the page's effective resolution, measured from its
// characters on the binary page (measureEffectiveResolution).
//   binary, gray, colour  in/out: the page images; see upscalePageImages
//   kind, smooth          in: see upscalePageImages
//   mode                  in: the page's current binarisation mode, under
//                         which a gray or colour page is binarised again
//   factor                out: the enlargement factor (1 from 250 dpi on)
// Returns 1; 0 when no characters were found (nothing scaled, factor not
// written); -111 when memory is short; for colour pages a failed step's result.
// Notes:
//  1. The measurement leaves the page as it was (it works on a copy).
int upscaleLowResImage(CPICT_INFO* binary, CPICT_INFO* gray, CPICT_INFO* colour, int kind, int smooth, int mode,
                       double* factor);

// Erases every component whose width + height (edges inclusive) is at most
// trunc(resolution x size x 4 / 10000) pixels (size 100 at 400 dpi: 16)
// inside the rectangle, or without one inside the image less its outermost
// pixel frame. Returns 1 or -111.
int eraseSmallComponents(CPICT_INFO* image, const LayoutRect* rect, int size);

// Erases the noise of the rectangle (without one, of the whole image): the
// components too small to be characters at the image's resolution, then
// clusters of tiny specks (removeSpeckleNoise).
//   image  in/out: 1-bit page
//   rect   in: clamped to the image; null for the whole image, frame included
// Returns 1 or -111.
// Notes:
//  1. The working layout thresholds, vertical-pass constants and segmentation
//     parameters are left set for the image's resolution, as by a layout run.
//  2. With too many components to extract, only the components below the
//     minimum size are erased.
int removeNoiseInRect(CPICT_INFO* image, const LayoutRect* rect);

}  // namespace ostrane
