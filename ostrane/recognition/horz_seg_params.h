// Percentages of the horizontal-line character segmentation: defaults written
// once at initialisation, and the working table the segmentation reads, reset
// from the defaults before every layout or recognition run. Default and
// reason of each entry: kHorzSeg in horz_seg_params.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace ostrane {

struct TuningParam;

enum HorzSegParam : int {
    hSegMergeWidestPercent,
    hSegMergeReachPercent,
    hSegMergeOverlapPercent,
    hSegMergeSmallGapPercent,
    hSegFragmentSizePercent,
    hSegFragmentPlacePercent,
    hSegPieceGapPercent,
    hSegPieceCentrePercent,
    hSegUnread8,
    hSegNarrowPiecePercent,
    hSegSmallWidthPercent,
    hSegHalfPitchWidthPercent,
    hSegHalfPitchTolerancePercent,
    hSegUnread13,
    hSegLatticeWidestPercent,
    hSegUnread15,
    hSegUnread16,
    hSegWordGapLeastPercent,
    hSegWordGapMostPercent,
    hSegWordGapFallbackPercent,
    kHorzSegParamCount
};

extern std::int32_t horzSegDefaults[kHorzSegParamCount];
extern std::int32_t horzSegParams[kHorzSegParamCount];

// Writes the 20 defaults; called once when the library initialises.
void initHorzSegParams();
// Copies every default into its working entry. Cannot fail.
void resetHorzSegParams();
// The table, in the order of HorzSegParam.
std::span<const TuningParam> horzSegParamTable();

}  // namespace ostrane
