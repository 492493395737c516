/*
 * Measures character size and gaps of an area and settles whether it is written horizontally or
 * vertically. The steps build on each other: outlines are sorted and thinned out, the character
 * size is estimated from them, then the gaps, and only then the direction. Clear shapes decide at
 * once; other areas are judged by their gaps or, when these are too alike, by a trial layout.
 * Results go into the context, whose lists are cleared when the measurement fails.
 */
#include "layout/area_measure.h"

#include <algorithm>
#include <cstdint>

#include "records/outline.h"
#include "records/status.h"
#include "layout/driver/block_directions.h"  // for decideDirectionByTrialLayout, decideDirectionByTrialLayoutMixed
#include "layout/components/layout_charsize.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"  // for charAspectTolerance

namespace ostrane {

namespace {

// Neighbours must be at least this share of the character height, percent.
constexpr int kGapNeighbourHeightPercent = 70;
// An area this many times longer one way than the other is written that way.
constexpr int kShapeRatio = 10;
// Tables use this only for wide areas: 301 x 100 is horizontal at once, while a tall table goes on
// to the measurements.
constexpr int kTableShapeRatio = 3;
// An area at most this many characters across one way follows its shape.
constexpr int kNarrowInChars = 3;
// The vertical-writing test decides only when gaps are this small against
// the character (or the gap estimates agree this little) and nearly equal.
constexpr double kSmallGapShare = 0.55;
constexpr double kWeakAgreement = 0.36;
// The two limits are reciprocals, so swapping the horizontal and vertical gap does not change
// whether they count as nearly equal.
constexpr double kMinGapRatio = 0.7;
constexpr double kMaxGapRatio = 10.0 / 7.0;
constexpr int kMaxOutlinesForTest = 10001;

// Table areas keep 0 and 1 for the decided directions.
void tableDirectionToPlain(FldAttr& a) {
    if (a.direction == kDirectionMeasuredHorizontal) a.direction = kDirectionHorizontal;
    if (a.direction == kDirectionMeasuredVertical) a.direction = kDirectionVertical;
}

// A square area counts as vertical.
std::uint8_t byShape(int w, int h) { return w <= h ? kDirectionMeasuredVertical : kDirectionMeasuredHorizontal; }

int decideByMeasurements(LayoutContext& context, const LayoutRect& rect, bool gapsFound, double agreement,
                         int outlineCount) {
    FldAttr& a = context.attr;
    const int w = widthOf(rect);
    const int h = heightOf(rect);
    // With characters 20 wide, an area up to 60 wide follows its shape: so few characters give no
    // reliable gaps.
    if (!gapsFound || w <= kNarrowInChars * context.charWidth || h <= kNarrowInChars * context.charHeight) {
        a.direction = byShape(w, h);
        return kSuccess;
    }
    // A vertical gap of 0 would divide by zero; 100 lies outside the nearly equal band and leads
    // to vertical unless the area is a table.
    const double x = context.gapV == 0 ? 100.0 : static_cast<double>(context.gapH) / context.gapV;
    if (a.areaType == kAreaTable) return decideDirectionByTrialLayout(rect, context);
    const int m = std::max(context.charWidth, context.charHeight);
    const int g = std::max(context.gapH, context.gapV);
    // For characters of 40 the gap limit is 22. Gaps of 18 and 20 give x = 0.9 and are ambiguous;
    // gaps of 10 and 20 give x = 0.5 and are decided directly as horizontal.
    const bool gapsAmbiguous =
        (g <= kSmallGapShare * m || agreement <= kWeakAgreement) && x >= kMinGapRatio && x <= kMaxGapRatio;
    if (gapsAmbiguous && a.fixedArea != kAreaBinarisationPage && outlineCount < kMaxOutlinesForTest) {
        return decideDirectionByTrialLayoutMixed(&a.direction, rect, a.directionFlag, context);
    }
    // Characters stand closer together along the line than across it, so the smaller gap shows the
    // writing direction. Equal gaps give horizontal.
    a.direction = x <= 1 ? kDirectionMeasuredHorizontal : kDirectionMeasuredVertical;
    return kSuccess;
}

int releaseWith(LayoutContext& context, int result) {
    clearLayoutContext(context);
    return result;
}

}  // namespace

int measureArea(LayoutContext& context, const LayoutRect& areaRect) {
    sortOutlineByY(context.outlineLists[outlines]);
    // Counted after the duplicates are gone; this number later limits the trial layout.
    const int outlineCount = removeDuplicateSmallOutlines(context);
    if (estimateCharSize(context, layoutThresholds[charAspectTolerance]) == 0) return releaseWith(context, 0);

    double fh = 0;
    double fv = 0;
    const int hOk = estimateGapH(context, kGapNeighbourHeightPercent, &fh);
    if (hOk == kOutOfMemory) return releaseWith(context, kOutOfMemory);
    // The substitutes give later steps a usable gap, but the direction does not rest on them: if
    // either estimate failed, decideByMeasurements goes by shape.
    if (hOk == 0) context.gapH = context.charWidth / 2;
    const int vOk = estimateGapV(context, kGapNeighbourHeightPercent, &fv);
    if (vOk == kOutOfMemory) return releaseWith(context, kOutOfMemory);
    if (vOk == 0) context.gapV = context.charHeight;

    // Done before the early returns below, so that areas with a given direction are reset as well.
    setOutlineClass(context.outlineLists[outlines], -1);
    setOutlineMark(context.outlineLists[outlines], 0);

    FldAttr& a = context.attr;
    // Handled before the shape rules, which would make a tall, narrow Latin column vertical.
    if (isAlphabeticArea(a) && a.direction == kDirectionByPage) {
        a.direction = kDirectionHorizontal;
        return kSuccess;
    }
    const bool table = a.areaType == kAreaTable;
    // A table may arrive with a measured direction already set; it is converted here because the
    // next line returns. The call at the end does the same for a direction decided below.
    if (table) tableDirectionToPlain(a);
    if (a.direction != kDirectionByPage) return kSuccess;

    const int w = widthOf(areaRect);
    const int h = heightOf(areaRect);
    int result = kSuccess;
    // Multiplying instead of dividing avoids rounding. A ratio of exactly 3, or 10 for other
    // areas, is not enough and goes on to the measurements.
    if (table && h * kTableShapeRatio < w) {
        a.direction = kDirectionMeasuredHorizontal;
    } else if (!table && h * kShapeRatio < w) {
        a.direction = kDirectionMeasuredHorizontal;
    } else if (!table && h > kShapeRatio * w) {
        a.direction = kDirectionMeasuredVertical;
    } else {
        // The product of the two agreements is low as soon as one is: 0.9 and 0.4 give 0.36, which
        // still counts as weak.
        result = decideByMeasurements(context, areaRect, hOk == 1 && vOk == 1, fh * fv, outlineCount);
        if (result == kOutOfMemory) return releaseWith(context, kOutOfMemory);
    }
    if (table) tableDirectionToPlain(a);
    return kSuccess;
}

}  // namespace ostrane
