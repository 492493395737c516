// Rotation of 1-bit images by any angle and their zooms. Images as in
// bitimage.h (whole-byte rows, most significant bit leftmost, set bit black).
#pragma once

struct CPICT_INFO;

namespace ostrane {

// Rotates source by `degrees` about its centre into a new image, nearest
// pixel. A positive angle turns the picture counter-clockwise on the screen,
// which straightens text lines that fall towards the right by that angle.
//   rotated  out: a new descriptor (source's other fields) with fresh bits
//   resize   1: the canvas grows to hold the whole rotated image (bytes per
//            row a multiple of 4); 0: the source's geometry
// Returns 1, or -111 when memory is short (rotated not written).
// Notes:
//  1. A source without bits gives 1 and a copy of its descriptor.
//  2. Corners the source does not cover are white.
int rotateImageNearest(CPICT_INFO* rotated, const CPICT_INFO* source, double degrees, int resize);

// rotateImageNearest with four samples per pixel, a quarter pixel from its
// point; the pixel is black when two of them fall on black. Strokes at a
// slant keep smooth edges instead of the steps a single sample leaves.
int rotateImageSmooth(CPICT_INFO* rotated, const CPICT_INFO* source, double degrees, int resize);

// rotateImageSmooth in place: the image's bits are released and replaced.
// Returns 1, or -111 with the image unchanged.
int rotateImageByAngle(CPICT_INFO* image, double degrees, int resize);

// Nearest-neighbour zoom by sx across and sy down into a new image (bytes per
// row a multiple of 4). Returns 1 (also for a source without bits: a copy of
// its descriptor), or -111.
int zoomImageByRound(CPICT_INFO* zoomed, const CPICT_INFO* source, double sx, double sy);

// Zoom of the shapes of columns 0..xLimit: every component's outer contour is
// traced, resampled through a closed cubic spline at the new scale and filled
// again, so that enlarged shapes keep smooth edges. The canvas is the
// bounding box of the resampled contours (bytes per row a multiple of 4).
// Returns 1, or -111.
// Notes:
//  1. Isolated single pixels start no contour: they vanish; an image of
//     nothing else gives an empty image (no bits, 0 x 0).
//  2. On -111 *zoomed holds source's descriptor with null bits, never
//     source's own bits, so that releasing it releases nothing twice.
int zoomImageBySpline(CPICT_INFO* zoomed, const CPICT_INFO* source, int xLimit, double sx, double sy);

}  // namespace ostrane
