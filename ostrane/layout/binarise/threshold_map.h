// Block threshold map for gray pages whose lighting or background varies:
// square blocks of a fixed physical size are grouped into brightness
// classes, each class gets one Otsu-based threshold, and the thresholds are
// interpolated bilinearly between block centres into a per-pixel map.
#pragma once

#include <array>
#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

namespace ostrane {

struct GrayBlock {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    std::uint8_t threshold = 0;  // the block's class threshold
    std::int16_t mean = 0;       // rounded mean gray value
    double deviation = 0.0;      // sample standard deviation of the gray values
    std::int16_t level = 0;      // brightness level: deviation / 2 + mean, truncated
    std::int32_t classIndex = 0;
    std::int32_t centreX = 0, centreY = 0;  // interpolation node
    std::array<std::int32_t, 256> histogram{};
    std::int32_t pixelCount = 0;
};

// Block side in pixels: 40/300 inch, or the shorter side of a page smaller
// than that.
int blockSideFor(int dpi, int width, int height);

// Lays out columns x rows blocks of side `side`, row by row: each spans
// side + 1 pixels (limited by the page) and shares its last row and column
// with the next block; the first and last blocks of a row or column have
// their interpolation node on the page edge.
void layoutBlocks(GrayBlock* blocks, int columns, int rows, int side, int width, int height);

// Histogram, mean, deviation and level of the block's rectangle of the gray
// image; returns the rounded mean.
int blockStatistics(GrayBlock* block, const CPICT_INFO* gray);

// Groups the blocks into brightness classes of 12 levels and writes each
// class's threshold into its blocks. Thresholds are kept within 0..255.
// A class whose histogram is one bell curve of scanner noise (bare paper or
// a solid area) keeps all its pixels on one side: its threshold lies four
// standard deviations below a light class's mean or above a dark one's.
void assignBlockThresholds(GrayBlock* blocks, int columns, int rows);

// Fills a W x H cell whose top-left pixel is `cell` (rows `bytesPerRow` apart) by bilinear interpolation
// between the corner thresholds a (top left), b (top right), c (bottom left)
// and d (bottom right); the last row stops one step short of c and d, which
// the next cell paints.
void fillBilinearCell(std::uint8_t* cell, int width, int height, int bytesPerRow, int a, int b, int c, int d);

// Paints the map (an 8-bit image of the page's geometry) by bilinear cells
// between neighbouring block centres. The first and last centres of each axis
// lie on the page edges, so every pixel of the page is painted; a single
// block row or column is spread over the whole height or width.
void buildThresholdMap(CPICT_INFO* map, const GrayBlock* blocks, int columns, int rows);

// Black where the gray value is below the map value at the same position.
void binarizeByThresholdMap(const CPICT_INFO* gray, CPICT_INFO* binary, const CPICT_INFO* map);

// The whole binarisation of a gray page against its block threshold map, as
// the exported call gives it (the notes of its declaration hold here).
// Returns 1, -111, -132 or the code of CheckCPictParameter.
int binariseWithBlockThresholds(CPICT_INFO* gray, CPICT_INFO* binary);

}  // namespace ostrane
