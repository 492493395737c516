// Typical character size and typical gaps of an area, measured from its
// components (the context's `outlines` list, sorted by top edge beforehand),
// and the robust averages they use. Nearly every later layout limit is a
// multiple of these values.
#pragma once

namespace ostrane {

struct LayoutContext;

// Removes the exact duplicates among the small components (at most 2 mm in
// both directions) that start on the same row as the first of them.
// Returns the number of outlines left; 0 for a missing or empty list.
int removeDuplicateSmallOutlines(LayoutContext& context);

// Sets `charWidth` and `charHeight` from the outlines of plausible size.
//   aspectTolerance  percent; callers pass layout threshold charAspectTolerance
// Returns 1, or 0 when the list is empty (nothing written).
// Notes:
//  1. The class word of every outline is used as a flag: 1 took part in the
//     estimate, -1 did not.
//  2. Three ever looser passes are tried; when none finds enough outlines,
//     all outlines are averaged.
int estimateCharSize(LayoutContext& context, int aspectTolerance);

// Sets `gapH` (`gapV`), the typical white gap between side-by-side (stacked)
// characters, from the nearest neighbour of each flagged outline.
//   heightPercent  percent of `charHeight` a neighbour must reach; callers pass 70
//   fraction       out: share of the gaps that agree with the result, 0..1
// Returns 1, 0 when no gap was found (fraction 0, nothing written), or -111
// when the gap buffer cannot be allocated.
int estimateGapH(LayoutContext& context, int heightPercent, double* fraction);
int estimateGapV(LayoutContext& context, int heightPercent, double* fraction);

// The same estimates; residual (out) also measures how well each box lines up
// with its neighbours: the mean squared distance from a least-squares line
// through (centre, bottom) of a box and its neighbours (vertical variant: the
// line runs down the column), averaged over the boxes with at least four
// neighbours; -1 when such boxes do not outnumber the other boxes with gaps.
int estimateGapHWithBaseline(LayoutContext& context, int heightPercent, double* fraction, double* residual);
int estimateGapVWithBaseline(LayoutContext& context, int heightPercent, double* fraction, double* residual);

// Typical value of a sample that may hold outliers: trimmedMean for at most
// 100 values, histogramMode above. count must be at least 1.
//   fraction  out: share of the values the result averages, 0..1
int robustTypicalValue(const int* values, int count, double* fraction);
// Mean of the values within one standard deviation of the mean.
int trimmedMean(const int* values, int count, double* fraction);
// Mean around the fullest 20-pixel bin below 400, trimmed by one standard
// deviation; for large samples in linear time.
int histogramMode(const int* values, int count, double* fraction);

}  // namespace ostrane
