// Percentages of the vertical-line character segmentation. They do not depend
// on the resolution: the working values are the defaults after every reset.
// Default and reason of each entry: kVertSeg in vert_seg_params.cpp. Entries
// 0..5 mean what the same entries of the horizontal table mean.
#pragma once

#include <cstdint>

namespace ostrane {

enum VertSegParam : int {
    vSegMergeWidestPercent,
    vSegMergeReachPercent,
    vSegMergeOverlapPercent,
    vSegMergeSmallGapPercent,
    vSegFragmentSizePercent,
    vSegFragmentPlacePercent,
    vSegPieceGapPercent,
    vSegPieceCentrePercent,
    vSegSmallHeightPercent,
    vSegPairHeightPercent,
    vSegNarrowPiecePercent,
    vSegLeastHeightPercent,
    vSegHalfPitchTolerancePercent,
    vSegUnread13,
    kVertSegParamCount
};

extern std::int32_t vertSegDefaults[kVertSegParamCount];
extern std::int32_t vertSegParams[kVertSegParamCount];

void initVertSegParams();
// Copies every default into its working entry.
void resetVertSegParams();

}  // namespace ostrane
