// The extent of the area's text, which the column search reads, and the
// figure-like blocks outside it.
#include <algorithm>
#include <cstdint>

#include "records/outline.h"          // for removeOutline
#include "records/status.h"           // for kSuccess, kOutOfMemory
#include "fld_attr.h"                // for FldAttr
#include "layout/pictures/block_area_kind.h"  // for classifyBlockArea, isPictureKind
#include "layout/blocks/block_filters.h"
#include "layout/layout_context.h"     // for LayoutContext
#include "layout/layout_thresholds.h"  // for smallBlockSize
#include "layout/lines/strings_area.h"       // for area tests and rectangle helpers

namespace ostrane {

namespace {

// A flat block is text-shaped when higher than half a line ...
constexpr int kFlatTextHeightDivisor = 2;
// ... an upright one when wider than half a character, percent.
constexpr int kUprightTextWidthPercent = 50;
// Blocks overlapping the extent stay unasked when an upright one is a quarter
// character wide or a flat one a third of a line high.
constexpr int kUprightKeepWidthDivisor = 4;
constexpr int kFlatKeepHeightDivisor = 3;

// A bounding box that starts empty.
class Extent {
public:
    void widen(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        const LayoutRect r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        rect_ = empty_ ? r
                       : LayoutRect{std::min(rect_.left, r.left), std::min(rect_.top, r.top),
                                    std::max(rect_.right, r.right), std::max(rect_.bottom, r.bottom)};
        empty_ = false;
    }
    void widenBy(const Outline* list) {
        if (list == nullptr) return;
        for (const Outline* r = list->next; r != list; r = r->next) widen(r->left, r->top, r->right, r->bottom);
    }
    bool empty() const { return empty_; }
    const LayoutRect& rect() const { return rect_; }

private:
    LayoutRect rect_{};
    bool empty_ = true;
};

bool isUpright(const Outline& b) { return heightOf(b) > widthOf(b); }

bool isTextShaped(const LayoutContext& context, const Outline& b) {
    if (isUpright(b))
        return std::int64_t{widthOf(b)} > std::int64_t{context.charWidth} * kUprightTextWidthPercent / 100;
    return heightOf(b) > context.lineHeight / kFlatTextHeightDivisor;
}

// Blocks of text size overlapping the text extent are kept without asking the classifier.
bool keptUnasked(const LayoutContext& context, const Outline& b) {
    const bool textSize = isUpright(b) ? widthOf(b) >= context.charWidth / kUprightKeepWidthDivisor
                                       : heightOf(b) >= context.lineHeight / kFlatKeepHeightDivisor;
    return overlaps(context.textExtent, b) && textSize && heightOf(b) > layoutThresholds[smallBlockSize];
}

}  // namespace

int measureTextExtent(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const bool table = isTableArea(context);
    Extent extent;
    if (blocks != nullptr) {
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            if (table || isTextShaped(context, *b)) extent.widen(b->left, b->top, b->right, b->bottom);
        }
    }
    if (table) {
        extent.widenBy(context.outlineLists[hSeparators]);
        extent.widenBy(context.outlineLists[vSeparators]);
    }
    context.textExtent = context.attr.wholeAreaExtent == 1 || extent.empty() ? context.areaRect : extent.rect();

    if (table || isAlphabeticArea(context) || context.attr.fixedArea == kAreaBinarisationPage || isEmptyList(blocks)) {
        return kSuccess;
    }
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (keptUnasked(context, *b)) continue;
        std::int16_t kind = 0;
        if (classifyBlockArea(context, rectOf(*b), &kind) != kSuccess) return kOutOfMemory;
        if (isPictureKind(kind)) b = removeOutline(b);
    }
    return kSuccess;
}

}  // namespace ostrane
