// Sample choice shared by the two orientation probes.
#pragma once

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;

namespace ostrane {

// Smallest sample component (width + height, px) whatever the resolution.
inline constexpr int kMinSampleComponent = 20;
// Samples closer than this to the edge of their cell (px) may be cut by it.
inline constexpr int kSampleEdgeMargin = 16;

// Sample sizes at a resolution (px): smallest component (0.5 mm, at least
// kMinSampleComponent), largest side (5 mm), smallest both ways (1.1 mm), and
// how far apart pieces of one character may lie (0.2 mm).
struct SampleSizes {
    int minComponent, large, small, mergeSlack;
};
SampleSizes sampleSizesFor(int resolution);

// Components of rect with a side up to `large`, pieces within `mergeSlack`
// merged, then those smaller than `small` both ways dropped. Returns 1, 0
// (too many components: *list null), -111.
int extractSampleOutlines(Outline** list, CPICT_INFO* image, const LayoutRect& rect, const SampleSizes& sizes,
                          int maxCount);

// Whether neither side of the outline exceeds factor times the other.
bool isSquarish(const Outline& o, int factor);

// The page operation's result from the collecting step's (1 decided with
// *angle, 0 undecided, -111), turning the image when asked.
int finishOrientation(CPICT_INFO* image, bool applyRotation, int* angle, int collected);

}  // namespace ostrane
