// Runs of black pixels in the rows of a 1-bit image: the shared first step of
// component extraction and pixel counting. Rows are read byte-wise; bytes
// 0x00 and 0xFF are taken whole, mixed bytes by counting leading bits.
#pragma once

#include <cstdint>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;

namespace ostrane {

// One maximal horizontal sequence of black pixels of a row.
struct PixelRun {
    std::int32_t start, end;  // inclusive columns
    std::int32_t component;   // open component the run belongs to, or kNoComponent
};

inline constexpr std::int32_t kNoComponent = -1;

// Divides the four edges by factor (integer division), then clamps left and
// top at 0, right at 8 x bytesPerRow - 1 and bottom at height - 1.
LayoutRect reduceAndClampRect(LayoutRect rect, int factor, const CPICT_INFO& image);

// Collects, left to right, the runs of row y between columns left and right
// (inclusive, inside the row) into runs, which must hold right - left + 1
// entries; a run still open at the right edge ends there. Returns the number
// of runs; their components are kNoComponent.
int collectRowRuns(const CPICT_INFO& image, int y, int left, int right, PixelRun* runs);

}  // namespace ostrane
