// Block by block writing directions of mixed areas.
#include "layout/driver/block_directions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fld_attr.h"
#include "layout/blocks/block_direction_merges.h"
#include "layout/components/layout_charsize.h"
#include "layout/components/outline_filters.h"  // for mergeOverlappingOutlines
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for rectOf, isEmptyList
#include "layout/pictures/picture_separation.h"
#include "records/layout_lists.h"  // for copyFldList, copyRecgList
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Neighbours must be at least this share of the character height, percent.
constexpr int kGapNeighbourHeightPercent = 70;
// A one-line block of fewer than this many characters per unit of its aspect
// ratio (plus the constant) follows its shape.
constexpr int kShortLinePerAspect = 3;
constexpr int kShortLineConstant = 3;
// Gaps below this share of the smaller character side are tight.
constexpr double kTightGapShare = 0.7;
// The baseline residuals must differ by more than this share of the gap difference.
constexpr double kResidualContrast = 0.5;
// A block at least this many characters across and down is measured by its gaps.
constexpr int kMinCharsAcross = 2;
constexpr int kMinCharsDown = 3;
// Gap ratios outside this band, wide gaps or unreliable estimates settle by the ratio alone.
constexpr double kWideGapShare = 0.55;
constexpr double kReliableAgreement = 0.36;
constexpr double kMinGapRatio = 0.7;
constexpr double kMaxGapRatio = 1.4285714285714286;
constexpr int kMaxOutlinesForTrial = 10000;
constexpr double kGapRatioWithoutVerticalGap = 100;

bool isTableArea(const FldAttr& a) { return a.areaType == kAreaTable; }
bool isVerticalDirection(std::uint8_t d) { return d == kDirectionVertical || d == kDirectionMeasuredVertical; }

int countCharacters(const Outline& block) {
    int n = 0;
    const Outline* lines = block.subOutlines;
    if (lines == nullptr) return 0;
    for (const Outline* l = lines->next; l != lines; l = l->next) n += countOutlines(l->subOutlines);
    return n;
}

// Copies of every character of the block into *list, sorted by top.
int copyCharacters(const Outline& block, Outline** list) {
    if (ensureOutlineList(list) != kSuccess) return kOutOfMemory;
    const Outline* lines = block.subOutlines;
    if (lines == nullptr) return kSuccess;
    for (const Outline* l = lines->next; l != lines; l = l->next) {
        Outline* copies = nullptr;
        if (copyOutlineList(l->subOutlines, &copies) != kSuccess || appendOutlineList(&copies, list) != kSuccess) {
            releaseOutlines(&copies);
            return kOutOfMemory;
        }
    }
    sortOutlineByY(*list);
    return kSuccess;
}

// A context of the block alone: its rectangle, the area's attributes, images
// and ruled lines, and copies of its characters.
int prepareBlockContext(const Outline& block, const LayoutContext& context, LayoutContext& trial) {
    trial.extractRect = trial.areaRect = rectOf(block);
    trial.attr = context.attr;
    trial.origAttr = context.origAttr;
    trial.image = context.image;
    trial.altImage = context.altImage;
    trial.lineFreeImage = context.lineFreeImage;
    trial.rules = context.rules;
    if (copyFldList(context.fields, &trial.fields) != kSuccess || copyRecgList(context.recgs, &trial.recgs) != kSuccess) {
        return kOutOfMemory;
    }
    return copyCharacters(block, &trial.outlineLists[outlines]);
}

// The measuring steps of page measurement: pictures apart, pieces of one
// character merged, pictures apart again.
int cleanBlockCharacters(LayoutContext& trial, const LayoutContext& context) {
    if (separatePictures(trial) == kOutOfMemory) return kOutOfMemory;
    if (trial.attr.areaType == kAreaText) releaseOutlines(&trial.outlineLists[pictures]);
    mergeOverlappingOutlines(trial.outlineLists[outlines], context.gapV, layoutThresholds[mergeMinSize],
                             layoutThresholds[mergeMaxSize]);
    absorbSmallOutlinesTwice(trial);
    return separatePictures(trial) == kOutOfMemory ? kOutOfMemory : kSuccess;
}

struct GapMeasure {
    int found;        // 1 found, 0 not
    double fraction;  // share of the gaps that agree
    double residual;  // how badly boxes line up along that direction
};

// The block's direction by what its gaps say, by a trial layout where they
// say too little, or by its shape; -111 when the trial runs out of memory.
int directionByGaps(const LayoutContext& trial, const GapMeasure& h, const GapMeasure& v, int duplicatesLeft,
                    const Outline& block, LayoutContext& context) {
    const int w = widthOf(block);
    const int ht = heightOf(block);
    const double p = h.fraction * v.fraction;
    const int byShape = ht >= w ? kBlockVertical : kBlockHorizontal;
    if (h.found == 1 && v.found == 1) {
        const double m = std::min(trial.charWidth, trial.charHeight);
        const int d = std::abs(trial.gapH - trial.gapV);
        const double contrast = d == 0 ? std::fabs(h.residual - v.residual) : std::fabs(h.residual - v.residual) / d;
        if (kTightGapShare * m > trial.gapV && v.residual > 0 && h.residual > v.residual && contrast > kResidualContrast) {
            return kBlockVertical;
        }
        if (kTightGapShare * m > trial.gapH && h.residual > 0 && h.residual < v.residual &&
            contrast > kResidualContrast) {
            return kBlockHorizontal;
        }
        if (kMinCharsAcross * trial.charWidth < w && kMinCharsDown * trial.charHeight < ht) {
            const double y = trial.gapV == 0 ? kGapRatioWithoutVerticalGap : static_cast<double>(trial.gapH) / trial.gapV;
            const bool settledByRatio =
                (kWideGapShare * std::max(trial.charWidth, trial.charHeight) < std::max(trial.gapH, trial.gapV) &&
                 p > kReliableAgreement) ||
                y < kMinGapRatio || y > kMaxGapRatio || trial.attr.fixedArea == kAreaBinarisationPage ||
                duplicatesLeft > kMaxOutlinesForTrial;
            if (settledByRatio) return y > 1 ? kBlockVertical : kBlockHorizontal;
            std::uint8_t answer = kDirectionMeasuredHorizontal;
            if (decideDirectionByTrialLayoutMixed(&answer, rectOf(block), 1, context) == kOutOfMemory) {
                return kOutOfMemory;
            }
            return answer == kDirectionMeasuredHorizontal ? kBlockHorizontal : kBlockVertical;
        }
        return byShape;
    }
    if (h.found == 1 && v.found == 0 && p > 0) return kBlockHorizontal;
    if (h.found == 0 && v.found == 1 && p > 0) return kBlockVertical;
    return byShape;
}

// Measures the block's characters on their own and writes the direction.
int measureBlockDirection(Outline& block, LayoutContext& context) {
    ScopedLayoutContext scoped;
    LayoutContext& trial = scoped.get();
    if (prepareBlockContext(block, context, trial) != kSuccess) return kOutOfMemory;
    const int left = removeDuplicateSmallOutlines(trial);
    if (left == 1) {
        block.flag = kBlockHorizontal;
        return kSuccess;
    }
    if (cleanBlockCharacters(trial, context) != kSuccess) return kOutOfMemory;
    if (estimateCharSize(trial, layoutThresholds[charAspectTolerance]) == 0) return kSuccess;
    GapMeasure h{};
    GapMeasure v{};
    h.found = estimateGapHWithBaseline(trial, kGapNeighbourHeightPercent, &h.fraction, &h.residual);
    if (h.found == kOutOfMemory) return kOutOfMemory;
    if (h.found == 0) trial.gapH = trial.charWidth / 2;
    v.found = estimateGapVWithBaseline(trial, kGapNeighbourHeightPercent, &v.fraction, &v.residual);
    if (v.found == kOutOfMemory) return kOutOfMemory;
    if (v.found == 0) trial.gapV = trial.charHeight;
    const int direction = directionByGaps(trial, h, v, left, block, context);
    if (direction == kOutOfMemory) return kOutOfMemory;
    block.flag = static_cast<std::uint8_t>(direction);
    return kSuccess;
}

// The per-block decision, then the joins and clean-up of the blocks of the
// other direction than the area's.
int decideEachBlock(LayoutContext& context, BlockDirection minority) {
    Outline* blocks = context.outlineLists[outlines];
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (decideBlockDirection(*b, context) == kOutOfMemory) return kOutOfMemory;
    }
    if (mergeSameDirectionNeighbours(context, minority) == kOutOfMemory) return kOutOfMemory;
    if (mergeBlocksNearby(context) == kOutOfMemory) return kOutOfMemory;
    absorbIntoBlocksOf(context, minority);
    return kSuccess;
}

BlockDirection tableBlockDirection(const FldAttr& a) {
    return isVerticalDirection(a.direction) ? kBlockVertical : kBlockHorizontal;
}

// Table areas take the area's direction; an area whose direction was
// measured as `mixed` decides block by block and tidies the blocks of the
// other direction; any other area's blocks all take `plain`.
int setDirectionsOfBlocks(LayoutContext& context, std::uint8_t mixed, BlockDirection minority, BlockDirection plain) {
    if (isEmptyList(context.outlineLists[outlines])) return kSuccess;
    const FldAttr& a = context.attr;
    if (isTableArea(a)) {
        setAllBlockDirections(context, tableBlockDirection(a));
        return kSuccess;
    }
    if (a.direction == mixed) return decideEachBlock(context, minority);
    setAllBlockDirections(context, plain);
    return kSuccess;
}

}  // namespace

int decideBlockDirection(Outline& block, LayoutContext& context) {
    const int w = widthOf(block);
    const int h = heightOf(block);
    const int aspect = std::max(w, h) / std::max(1, std::min(w, h));
    const int n = countCharacters(block);
    const bool mixedHorizontal = context.attr.direction == kDirectionMeasuredHorizontal;
    if (n == 1) {
        block.flag = mixedHorizontal ? kBlockHorizontal : kBlockVertical;
        return kSuccess;
    }
    if (countOutlines(block.subOutlines) == 1 && n < kShortLinePerAspect * aspect + kShortLineConstant) {
        if (mixedHorizontal && w >= h) {
            block.flag = kBlockHorizontal;
            return kSuccess;
        }
        if (!mixedHorizontal && w < h) {
            block.flag = kBlockVertical;
            return kSuccess;
        }
    }
    return measureBlockDirection(block, context);
}

int setBlockDirections(LayoutContext& context) {
    return setDirectionsOfBlocks(context, kDirectionMeasuredVertical, kBlockHorizontal, kBlockVertical);
}

int setHorzBlockDirections(LayoutContext& context) {
    return setDirectionsOfBlocks(context, kDirectionMeasuredHorizontal, kBlockVertical, kBlockHorizontal);
}

}  // namespace ostrane
