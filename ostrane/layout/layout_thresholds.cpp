/*
 * Holds the layout thresholds as a table of units and defaults and derives from it the values the
 * layout steps read. Data runs one way: writeLayoutThresholdDefaults fills the defaults array, and
 * scaleLayoutThresholds turns that into the working array for a resolution. The defaults must be
 * written first, as both scaling paths start from that array. The enumerators index the table and
 * both arrays alike, so a row out of place would hand a step another threshold's value.
 */
#include "layout/layout_thresholds.h"

#include <algorithm>

#include "layout/tuning_params.h"

namespace ostrane {

namespace {

using enum Unit;

// In the order of LayoutThreshold.
constexpr TuningParam kThresholds[kLayoutThresholdCount] = {
    {"minComponentSize", 35, TenthPixels, "smallest component kept by outline extraction"},
    {"charAspectTolerance", 80, Percent, "aspect tolerance of the character size estimate"},
    {"minCharWidth", 20, Pixels, "lower width limit of a character box"},
    {"minCharHeight", 20, Pixels, "lower height limit of a character box"},
    {"dotMaxLengthPercent", 70, Percent, "dot or dash length against the character size"},
    {"dotMaxThicknessPercent", 40, Percent, "dot or dash thickness against the character size"},
    {"dotJoinGapPercentH", 50, Percent, "of character width + horizontal gap"},
    {"dotScanGapPercentH", 120, Percent, "of character width + horizontal gap"},
    {"minDottedLengthH", 100, Pixels, "shortest horizontal dotted separator"},
    {"dotJoinGapPercentV", 50, Percent, "of character height + vertical gap"},
    {"dotScanGapPercentV", 120, Percent, "of character height + vertical gap"},
    {"minDottedLengthV", 100, Pixels, "shortest vertical dotted separator"},
    {"reservedLength30", 30, Pixels, "no reader"},
    {"reservedLength7", 7, Pixels, "no reader"},
    {"sepFragmentMarginV", 3, Pixels, "widening of fragments along vertical separators"},
    {"sepFragmentMarginH", 3, Pixels, "widening of fragments along horizontal separators"},
    {"sepFragmentMaxWidthV", 7, Pixels, "widest fragment along vertical separators"},
    {"sepFragmentMaxHeightH", 7, Pixels, "highest fragment along horizontal separators"},
    {"smallOutlineSize", 40, TenthPixels, "outlines this small go to the small-outline list"},
    {"lineLikeLongPercent", 300, Percent, "of the character size, long side of a line-like outline"},
    {"lineLikeShortPercent", 40, Percent, "of the character size, short side of a line-like outline"},
    {"pictureMinHeight", 200, Pixels, "higher outlines are picture candidates"},
    {"pictureMinWidth", 200, Pixels, "wider outlines are picture candidates"},
    {"maxAspectPercent", 3000, Percent, "longer over shorter side of a line-like outline"},
    {"pageFramePercent", 95, Percent, "of the image size, the page frame"},
    {"mergeMinSize", 25, TenthPixels, "least size of outlines merged by overlap"},
    {"mergeMaxSize", 70, Pixels, "largest merged extent"},
    {"stringJoinPercent", 120, Percent, "of horizontal gap + character width"},
    {"whiteGapPercentA", 120, Percent, "of vertical gap + character height"},
    {"whiteGapPercentB", 330, Percent, "of vertical gap + character height"},
    {"pitchPercent", 80, Percent, "of character width + horizontal gap"},
    {"lineSpacingPercent", 150, Percent, "of the line spacing"},
    {"overlapMarginPercent", 20, Percent, "of a box height"},
    {"smallBlockSize", 4, Pixels, "blocks no higher than this are specks and do not count as text"},
    {"blockNoiseSize", 50, TenthPixels, "least width + height of a small outline that is kept beside a line"},
    {"separatorStepPercent", 100, Percent, "of the character width"},
    {"separatorLimit", 300, Count, "most steps of the separator search"},
    {"lineHeightPercent", 60, Percent, "raised for a while by the caption steps"},
    {"lineHeightLimitPercent", 155, Percent, "of the line height"},
    {"tallBlockPercent", 200, Percent, "of the line spacing"},
    {"wideBlockPercent", 130, Percent, "of a length"},
};

}  // namespace

// Zero until writeLayoutThresholdDefaults has run. Kept apart from the working values so that a
// second scaling starts from the tuned numbers again and does not compound the first.
std::int32_t layoutThresholdDefaults[kLayoutThresholdCount];
// Shared by all layout steps and valid for the dpi last scaled for. Scaling again also discards
// changes made to an entry in between, such as a raised lineHeightPercent.
std::int32_t layoutThresholds[kLayoutThresholdCount];

std::span<const TuningParam> layoutThresholdTable() { return kThresholds; }

void writeLayoutThresholdDefaults() { writeTuningDefaults(kThresholds, layoutThresholdDefaults); }

void scaleLayoutThresholds(int /*flag*/, std::int16_t dpi) {
    scaleTuningTable(kThresholds, layoutThresholdDefaults, layoutThresholds, dpi);
}

// Takes the smaller of two sizes: the working one and the default scaled to the scan's own
// resolution. If they come to 5 and 3, the result is 3; if they come to 3 and 5, it is again 3.
std::int32_t dotSpeckSize(std::int16_t scanDpi) {
    const std::int32_t working = layoutThresholds[minComponentSize];
    // Without a known resolution there is nothing to scale by, so the working value stands.
    if (scanDpi <= 0) return working;
    // Scales this single entry from its default and leaves layoutThresholds as it is, so the other
    // steps keep their values. The unit goes along because the table mixes lengths with
    // percentages and counts.
    const std::int32_t atScan = scaleTuningValue(layoutThresholdDefaults[minComponentSize],
                                                 kThresholds[minComponentSize].unit, resolutionFactor(scanDpi));
    // The minimum means this size can only loosen the working limit: a scan value above it would
    // drop components that the working threshold keeps.
    return std::min(working, atScan);
}

}  // namespace ostrane
