// Thresholds of gray-level histograms by discriminant analysis (Otsu's
// method), and the same analysis over the histogram of a gray image.
#pragma once

#include <array>
#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

namespace ostrane {

using GrayHistogram = std::array<std::int64_t, 256>;
using NormalisedHistogram = std::array<double, 256>;

// Threshold of a normalised histogram of `count` levels: the level that
// maximises the between-class variance, the lower class ending at it.
// Out: separability = best between-class variance / total variance (0 when
// the total variance is 0).
// Notes:
//  1. Among equal maxima the highest level wins.
//  2. 0 when no level splits the histogram (all weight on one level).
std::int16_t otsuThreshold(const double* histogram, int count, double* separability);

// As otsuThreshold, with the means and weights of the lower class (levels up
// to the threshold) and of the upper class.
// Notes:
//  1. When no level splits the histogram, the threshold is the last level b
//     whose share is exactly 1 (0 if none); the means are b / 2 and
//     b + (count - b) / 2 (integer divisions), both weights 0.5, separability 0.
std::int16_t findOtsuThreshold(const double* histogram, int count, double* separability, double* lowerMean,
                               double* upperMean, double* lowerWeight, double* upperWeight);

// Counts of the gray levels of the image's pixels (width x height, no padding).
GrayHistogram grayHistogramOf(const CPICT_INFO* gray);

// Counts divided by their total; all zero when the total is 0.
NormalisedHistogram normalise(const GrayHistogram& counts);

// Whether the image is an 8-bit gray image with plain pixel rows to analyse
// (storage flag 0).
bool isAnalysableGray(const CPICT_INFO* gray);

// Otsu threshold of the image's histogram (preset 128), its separability and
// the share of pixels at or below it. Returns 1, or -132 for an image that is
// not an 8-bit gray image with pixels.
int autoThresholdOfImage(int* threshold, const CPICT_INFO* gray, double* separability, double* darkRatio);

// findOtsuThreshold over the image's histogram (threshold preset 128).
// Returns 1 or -132 as autoThresholdOfImage.
int otsuStatisticsOfImage(int* threshold, const CPICT_INFO* gray, double* separability, double* lowerMean,
                          double* upperMean, double* lowerWeight, double* upperWeight);

}  // namespace ostrane
