// Camera-shake and defocus correction of 24-bit photographs of pages.
//
// The blur is modelled as a straight camera motion (length and direction)
// followed by a defocus disk; DrevantGetPSF estimates the three values from
// the image, DrevantGetImage restores the image by Wiener deconvolution.
// Pixel rows are exactly width x 3 bytes (blue, green, red), without padding.
#pragma once

#include <cstdint>

extern "C" {

// Progress in percent (0..100); a non-zero answer stops the operation.
typedef int (*DrevantProgress)(void* context, int percent);

enum DrevantResult : int {
    kDrevantOk = 0,
    kDrevantBadArgument = -16001,
    kDrevantNoBlur = -16002,   // the estimate found the image sharp: the values are all 0
    kDrevantOutOfMemory = -16003,
    kDrevantStopped = -16004,  // the progress callback asked to stop
};

// Estimates the blur of the image.
//   rows           in: width x 3 bytes per row, height rows
//   shakeLength    out: length of the motion, pixels (0: none)
//   shakeAngle     out: its direction, degrees counter-clockwise from the x axis (0..180)
//   defocusRadius  out: radius of the defocus disk, pixels (0: none)
// Returns 0, kDrevantNoBlur (values 0), or an error.
// Notes:
//  1. The blur is judged on the square of the image with the most contrast;
//     an image smaller than that square is judged whole.
int DrevantGetPSF(const std::uint8_t* rows, int width, int height, double* shakeLength, double* shakeAngle,
                  double* defocusRadius, DrevantProgress progress, void* context);

// Restores the image blurred as the three values say into `out` (same size).
//   noiseLevel  the sensor noise the restoration must not amplify, gray levels
//   detail      contrast of the finest detail kept, as a fraction of 80 gray
//               levels; together they set the Wiener filter's noise-to-signal
//               ratio (noiseLevel / (80 x detail))^2
// Notes:
//  1. Restored values close to the paper level of their neighbourhood become
//     paper, so that the faint ripples a restoration leaves on plain paper
//     are not read as ink.
// Returns 0 or an error; `out` is complete only on 0.
int DrevantGetImage(const std::uint8_t* rows, std::uint8_t* out, int width, int height, double shakeLength,
                    double shakeAngle, double defocusRadius, double noiseLevel, double detail,
                    DrevantProgress progress, void* context);

}  // extern "C"
