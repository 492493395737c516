// The 41 layout thresholds: defaults tuned at 250 dpi, filled once at
// initialisation, and the working table every layout step reads, rescaled for
// the resolution of the image about to be analysed. Unit, default and reason
// of each entry: kThresholds in layout_thresholds.cpp.
#pragma once

#include <cstdint>

namespace ostrane {

enum LayoutThreshold : int {
    minComponentSize,
    charAspectTolerance,
    minCharWidth,
    minCharHeight,
    dotMaxLengthPercent,
    dotMaxThicknessPercent,
    dotJoinGapPercentH,
    dotScanGapPercentH,
    minDottedLengthH,
    dotJoinGapPercentV,
    dotScanGapPercentV,
    minDottedLengthV,
    reservedLength30,
    reservedLength7,
    sepFragmentMarginV,
    sepFragmentMarginH,
    sepFragmentMaxWidthV,
    sepFragmentMaxHeightH,
    smallOutlineSize,
    lineLikeLongPercent,
    lineLikeShortPercent,
    pictureMinHeight,
    pictureMinWidth,
    maxAspectPercent,
    pageFramePercent,
    mergeMinSize,
    mergeMaxSize,
    stringJoinPercent,
    whiteGapPercentA,
    whiteGapPercentB,
    pitchPercent,
    lineSpacingPercent,
    overlapMarginPercent,
    smallBlockSize,
    blockNoiseSize,
    separatorStepPercent,
    separatorLimit,
    lineHeightPercent,
    lineHeightLimitPercent,
    tallBlockPercent,
    wideBlockPercent,
    kLayoutThresholdCount
};

extern std::int32_t layoutThresholdDefaults[kLayoutThresholdCount];
extern std::int32_t layoutThresholds[kLayoutThresholdCount];

// Recomputes layoutThresholds from the defaults for a resolution in dpi. The
// flag is not used (callers pass 1).
void scaleLayoutThresholds(int flag, std::int16_t dpi);
// The smallest component (width + height, pixels) kept by the extractions
// that may meet the dots of a thin dotted rule. Such dots are a few of the
// scanner's pixels whatever size the type is: where the type measures a
// higher resolution than the scan's (small type), this is the size for the
// scan's resolution scanDpi, below layoutThresholds[minComponentSize], and
// the specks between the two are kept only in dot runs
// (dropSpecksOffDotRuns). Otherwise, and when scanDpi is 0 (not known),
// layoutThresholds[minComponentSize].
std::int32_t dotSpeckSize(std::int16_t scanDpi);

// Writes the defaults; called once when the library initialises.
void writeLayoutThresholdDefaults();

}  // namespace ostrane
