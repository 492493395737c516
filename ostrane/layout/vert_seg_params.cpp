/*
 * Supplies the percentages for segmenting vertical lines, through a pair of arrays indexed by
 * VertSegParam. Initialisation fills the defaults from the table, and a reset copies them to the
 * working array, so initialisation has to come first. No step takes a resolution: an entry given a
 * pixel unit here would be copied unscaled.
 */
#include "layout/vert_seg_params.h"

#include <algorithm>
#include <iterator>

#include "layout/tuning_params.h"

namespace ostrane {

namespace {

using enum Unit;

// In the order of VertSegParam.
constexpr TuningParam kVertSeg[kVertSegParamCount] = {
    {"vSegMergeWidestPercent", 105, Percent, "pre-merge: widest union, of the expected character height"},
    {"vSegMergeReachPercent", 20, Percent, "pre-merge: small-box size and reach, of the expected height"},
    {"vSegMergeOverlapPercent", 7, Percent, "pre-merge: least overlap of two large boxes, of the expected height"},
    {"vSegMergeSmallGapPercent", 10, Percent, "pre-merge: gap allowance next to a small box, of the expected height"},
    {"vSegFragmentSizePercent", 40, Percent, "fragments: size limit and merge gap, of the line width"},
    {"vSegFragmentPlacePercent", 45, Percent, "fragments: centre within this rightmost part of the line width"},
    {"vSegPieceGapPercent", 30, Percent, "small pieces: gap limit, of the character gap"},
    {"vSegPieceCentrePercent", 70, Percent, "small pieces: centre-distance limit, of the character pitch"},
    {"vSegSmallHeightPercent", 125, Percent, "small pieces: height limit, of the character height"},
    {"vSegPairHeightPercent", 115, Percent, "narrow pairs: tallest pair, of the character height"},
    {"vSegNarrowPiecePercent", 135, Percent, "narrow pieces: height limit, of the character height"},
    {"vSegLeastHeightPercent", 100, Percent, "split: least standard height, of the character height (halved at half pitch)"},
    {"vSegHalfPitchTolerancePercent", 30, Percent, "half pitch: tolerance, of the height (then halved)"},
    {"vSegUnread13", 30, Percent, "kept for the table's shape; no reader"},
};

}  // namespace

// Source of every reset; a value changed here reaches the working array only at the next one.
std::int32_t vertSegDefaults[kVertSegParamCount];
// All zero until the first reset, even after initialisation, which writes the defaults alone.
std::int32_t vertSegParams[kVertSegParamCount];

// The view refers to a table with static storage, so it stays valid for the whole run; it shows
// the built-in defaults, not the current working values.
std::span<const TuningParam> vertSegParamTable() { return kVertSeg; }

void initVertSegParams() { writeTuningDefaults(kVertSeg, vertSegDefaults); }

// Overwrites whatever the working array held: vSegPieceGapPercent changed to 50 is 30 again
// afterwards. Both arrays are sized by kVertSegParamCount, so the copy always fits.
void resetVertSegParams() { std::copy(std::begin(vertSegDefaults), std::end(vertSegDefaults), vertSegParams); }

}  // namespace ostrane
