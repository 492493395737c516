// The 41 layout thresholds: defaults tuned at 250 dpi, filled once at
// initialisation, and the working table every layout step reads, rescaled for
// the resolution of the image about to be analysed.
#pragma once

#include <cstdint>

namespace ostrane {

enum LayoutThreshold : int {
    minComponentSize,        // px/10: smallest component kept by outline extraction
    charAspectTolerance,     // %: aspect tolerance of the character size estimate
    minCharWidth,            // px: lower width limit of a character box
    minCharHeight,           // px: lower height limit of a character box
    dotMaxLengthPercent,     // %: dot or dash length against the character size
    dotMaxThicknessPercent,  // %: dot or dash thickness against the character size
    dotJoinGapPercentH,      // %: of character width + horizontal gap
    dotScanGapPercentH,      // %: of character width + horizontal gap
    minDottedLengthH,        // px: shortest horizontal dotted separator
    dotJoinGapPercentV,      // %: of character height + vertical gap
    dotScanGapPercentV,      // %: of character height + vertical gap
    minDottedLengthV,        // px: shortest vertical dotted separator
    reservedLength30,        // px: no reader
    reservedLength7,         // px: no reader
    sepFragmentMarginV,      // px: widening of fragments along vertical separators
    sepFragmentMarginH,      // px: widening of fragments along horizontal separators
    sepFragmentMaxWidthV,    // px: widest fragment along vertical separators
    sepFragmentMaxHeightH,   // px: highest fragment along horizontal separators
    smallOutlineSize,        // px/10: outlines this small go to the small-outline list
    lineLikeLongPercent,     // %: of the character size, long side of a line-like outline
    lineLikeShortPercent,    // %: of the character size, short side of a line-like outline
    pictureMinHeight,        // px: higher outlines are picture candidates
    pictureMinWidth,         // px: wider outlines are picture candidates
    maxAspectPercent,        // %: longer over shorter side of a line-like outline
    pageFramePercent,        // %: of the image size, the page frame
    mergeMinSize,            // px/10: least size of outlines merged by overlap
    mergeMaxSize,            // px: largest merged extent
    stringJoinPercent,       // %: of horizontal gap + character width
    whiteGapPercentA,        // %: of vertical gap + character height
    whiteGapPercentB,        // %: of vertical gap + character height
    pitchPercent,            // %: of character width + horizontal gap
    lineSpacingPercent,      // %: of the line spacing
    overlapMarginPercent,    // %: of a box height
    smallBlockSize,          // px
    blockNoiseSize,          // px/10
    separatorStepPercent,    // %: of the character width
    separatorLimit,          // count
    lineHeightPercent,       // %: raised for a while by the caption steps
    lineHeightLimitPercent,  // %: of the line height
    tallBlockPercent,        // %: of the line spacing
    wideBlockPercent,        // %: of a length
    kLayoutThresholdCount
};

extern std::int32_t layoutThresholdDefaults[kLayoutThresholdCount];
extern std::int32_t layoutThresholds[kLayoutThresholdCount];

// Recomputes layoutThresholds from the defaults for a resolution in dpi. The
// flag is not used (callers pass 1).
void scaleLayoutThresholds(int flag, std::int16_t dpi);

// Writes the defaults; called once when the library initialises.
void writeLayoutThresholdDefaults();

}  // namespace ostrane
