/*
 * Keeps the percentages of horizontal segmentation in three stages: a constant table, the defaults
 * filled from it, and the working copy that the segmentation reads. initHorzSegParams must run
 * before the first reset, since a reset copies whatever the defaults hold. All three stages share
 * the index order of HorzSegParam.
 */
#include "recognition/horz_seg_params.h"

#include <algorithm>
#include <iterator>

#include "layout/tuning_params.h"  // for TuningParam

namespace ostrane {

namespace {

using enum Unit;

// In the order of HorzSegParam.
constexpr TuningParam kHorzSeg[kHorzSegParamCount] = {
    {"hSegMergeWidestPercent", 120, Percent, "pre-merge: widest union, of the expected character width"},
    {"hSegMergeReachPercent", 25, Percent, "pre-merge: small-box size and gap allowance, of the expected width"},
    {"hSegMergeOverlapPercent", 7, Percent, "pre-merge: least overlap of two large boxes, of the expected width"},
    {"hSegMergeSmallGapPercent", 8, Percent, "pre-merge: gap allowance next to a small box, of the expected width"},
    {"hSegFragmentSizePercent", 37, Percent, "fragments: size limit and merge gap, of the line height"},
    {"hSegFragmentPlacePercent", 30, Percent, "fragments: centre within this lowest part of the line height"},
    {"hSegPieceGapPercent", 30, Percent, "small pieces: gap limit, of the character gap"},
    {"hSegPieceCentrePercent", 70, Percent, "small pieces: centre-distance limit, of the character pitch"},
    {"hSegUnread8", 125, Percent, "kept for the table's shape; no reader"},
    {"hSegNarrowPiecePercent", 175, Percent, "narrow pieces: width limit, of the character width"},
    {"hSegSmallWidthPercent", 125, Percent, "small pieces and narrow pairs: width limit, of the character width"},
    {"hSegHalfPitchWidthPercent", 120, Percent,
     "half pitch: least box width, of the width (then halved); also the reach of a poor rest"},
    {"hSegHalfPitchTolerancePercent", 60, Percent, "half pitch: tolerance, of the width (then halved)"},
    {"hSegUnread13", 125, Percent, "kept for the table's shape; not read in any mode that runs"},
    {"hSegLatticeWidestPercent", 150, Percent, "lattice: widest merged group, of the character width"},
    {"hSegUnread15", 30, Percent, "kept for the table's shape; no reader"},
    {"hSegUnread16", 70, Percent, "kept for the table's shape; no reader"},
    {"hSegWordGapLeastPercent", 40, Percent, "alphanumeric spaces: least gap threshold, of the character width"},
    {"hSegWordGapMostPercent", 80, Percent, "alphanumeric spaces: largest gap threshold, of the character width"},
    {"hSegWordGapFallbackPercent", 250, Percent,
     "alphanumeric spaces: threshold without alphanumeric pairs, of the gap"},
};

}  // namespace

// Static storage, so every entry is 0 until initHorzSegParams has run; a reset before that would
// turn limits such as the fragment size into 0.
std::int32_t horzSegDefaults[kHorzSegParamCount];
std::int32_t horzSegParams[kHorzSegParamCount];

std::span<const TuningParam> horzSegParamTable() { return kHorzSeg; }

void initHorzSegParams() { writeTuningDefaults(kHorzSeg, horzSegDefaults); }

// A value written to the working table lasts only until the next reset; one that must outlive
// resets belongs in horzSegDefaults.
void resetHorzSegParams() { std::copy(std::begin(horzSegDefaults), std::end(horzSegDefaults), horzSegParams); }

}  // namespace ostrane
