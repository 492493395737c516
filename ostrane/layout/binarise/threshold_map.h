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

// Paints row y of a W x H cell (W values into `row`) by bilinear
// interpolation between the corner thresholds a (top left), b (top right),
// c (bottom left) and d (bottom right); each row starts one step right of
// its left end, and the last row stops one step short of c and d, which the
// next cell paints.
void fillBilinearCellRow(std::uint8_t* row, int width, int height, int y, int a, int b, int c, int d);

// Binarises the gray page into the 1-bit page (of the gray page's geometry):
// black where the gray value is below the threshold map, which is painted
// by bilinear cells between neighbouring block centres, band by band and
// column by column, a cell's last row and column painted again by the next
// cell. The first and last centres of each axis lie on the page edges, so
// every pixel of the page has a threshold; a single block row or column is
// spread over the whole height or width. The map is painted one row at a
// time, and once for the rows of a band whose thresholds do not change
// downwards.
void binarizeByBlockThresholds(const CPICT_INFO* gray, CPICT_INFO* binary, const GrayBlock* blocks, int columns,
                               int rows);

// The whole binarisation of a gray page against its block threshold map, as
// the exported call gives it (the notes of its declaration hold here).
// Returns 1, -111, -132 or the code of CheckCPictParameter.
int binariseWithBlockThresholds(CPICT_INFO* gray, CPICT_INFO* binary);

}  // namespace ostrane
