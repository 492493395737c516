// Percentages of the vertical-line character segmentation. They do not depend
// on the resolution: the working values are the defaults after every reset.
#pragma once

#include <cstdint>

namespace ostrane {

enum VertSegParam : int {
    vSegMergeMaxPercent,        // union of merged pieces, of the character size
    vSegMergeGapPercent,        // reach of the merge steps; smaller boxes are fragments
    vSegMinOverlapPercent,      // least vertical overlap of two non-fragments
    vSegFragmentGapPercent,     // distance within which a fragment is merged
    vSegPunctSizePercent,       // of the line width, punctuation candidate size
    vSegPunctPosPercent,        // of the line width, candidate centre from the right edge
    vSegSplitGapPercent,        // least gap to the neighbour
    vSegSplitCentrePercent,     // least centre distance to the neighbour
    vSegSplitHeightPercent,     // largest height of a box treated on its own
    vSegJoinSizePercent,        // size limit of the small-box join
    vSegLowBoxPercent,          // boxes lower than this are examined
    vSegPitchPercent,           // pitch estimate of multilingual lines
    vSegPitchTolerancePercent,  // pitch tolerance
    vSegFinalPercent,           // limit of the final re-marking
    kVertSegParamCount
};

extern std::int32_t vertSegDefaults[kVertSegParamCount];
extern std::int32_t vertSegParams[kVertSegParamCount];

void initVertSegParams();
// Copies every default into its working entry.
void resetVertSegParams();

}  // namespace ostrane
