// Reading order of a whole layout result, through a context built from it.
#include <algorithm>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "layout/reading_order/reading_order.h"

namespace ostrane {

namespace {

// Metrics of a result without text blocks.
constexpr int kDefaultMetric = 50;
constexpr std::int16_t kHorzSeparatorClass = 1;
constexpr std::int16_t kVertSeparatorClass = 2;

// Copies already made stay in the list when an allocation fails, so the caller must free the
// context on failure too. A null separator list counts as success and leaves the target untouched.
int separatorsToOutlines(const Fld* separators, std::int16_t classCode, Outline** list) {
    if (separators == nullptr) return kSuccess;
    for (const Fld* f = separators->next; f != separators; f = f->next) {
        Outline* s = createOutline(list);
        if (s == nullptr) return kOutOfMemory;
        s->left = f->left;
        s->top = f->top;
        s->right = f->right;
        s->bottom = f->bottom;
        s->classCode = classCode;
        s->mark = -1;
    }
    return kSuccess;
}

// Anything that is neither figure nor group counts as text here, a wider test than the kClassText
// one in getDominantDirection.
bool isTextBlock(const Fld& f) { return f.attr.classCode != kClassFigure && f.attr.classCode != kClassGroup; }

// The means of the text fields' metrics go to the members `writing` names.
struct ResultMetrics {
    std::int32_t LayoutContext::*size;     // from the fields' charWidth
    std::int32_t LayoutContext::*gap;      // from their charGap
    std::int32_t LayoutContext::*spacing;  // from their lineHeight
};

// With no blocks, the rectangle and the metrics keep the values the context came with, but the
// separators are still copied. Means are truncated: widths 10, 11 and 13 sum to 34 and give 11.
int contextFromResultWith(const LayoutResult& result, LayoutContext& context, const ResultMetrics& metrics) {
    const Fld* blocks = result.blockFlds;
    if (!list::isEmpty(blocks)) {
        LayoutRect& r = context.extractRect;
        // Starting from the first block lets the loop grow the rectangle without sentinel values.
        r = LayoutRect{blocks->next->left, blocks->next->top, blocks->next->right, blocks->next->bottom};
        long long width = 0, gap = 0, spacing = 0;
        int count = 0;
        for (const Fld* f = blocks->next; f != blocks; f = f->next) {
            r.left = std::min(r.left, f->left);
            r.top = std::min(r.top, f->top);
            r.right = std::max(r.right, f->right);
            r.bottom = std::max(r.bottom, f->bottom);
            // The skip comes after the rectangle has grown, so figures and groups extend the area
            // but stay out of the means.
            if (!isTextBlock(*f)) continue;
            width += f->charWidth;
            gap += f->charGap;
            spacing += f->lineHeight;
            ++count;
        }
        // The count is zero when the area holds only figures and groups; the default then avoids a
        // division by zero.
        context.*metrics.size = count > 0 ? static_cast<int>(width / count) : kDefaultMetric;
        context.*metrics.gap = count > 0 ? static_cast<int>(gap / count) : kDefaultMetric;
        context.*metrics.spacing = count > 0 ? static_cast<int>(spacing / count) : kDefaultMetric;
    }
    if (separatorsToOutlines(result.horzSeparators, kHorzSeparatorClass, &context.outlineLists[hSeparators]) !=
        kSuccess) {
        return kOutOfMemory;
    }
    return separatorsToOutlines(result.vertSeparators, kVertSeparatorClass, &context.outlineLists[vSeparators]);
}

}  // namespace

int contextFromResult(const LayoutResult& result, LayoutContext& context) {
    return contextFromResultWith(
        result, context, {&LayoutContext::charWidth, &LayoutContext::gapH, &LayoutContext::lineSpacing});
}

// The fields' charWidth, charGap and lineHeight are averaged as for a horizontal page, but land in
// the members that describe a vertical one.
int contextFromResultVertical(const LayoutResult& result, LayoutContext& context) {
    return contextFromResultWith(
        result, context, {&LayoutContext::charHeight, &LayoutContext::gapV, &LayoutContext::columnSpacing});
}

// The separators are sorted even when there are no blocks to order.
int reorderResultHorizontal(LayoutResult& result) {
    sortFldByY(result.blockFlds);
    sortFldByY(result.horzSeparators);
    sortFldByX(result.vertSeparators);
    if (list::isEmpty(result.blockFlds)) return kSuccess;
    LayoutContext context;
    createLayoutContext(context);
    // The first failure skips the remaining steps, yet the context is freed on every path from
    // here. orderBlocks comes last because it reads the separator lists filled before it.
    int status = contextFromResult(result, context);
    if (status == kSuccess) status = addVirtualSeparators(result.blockFlds, context);
    if (status == kSuccess) status = orderBlocks(result.blockFlds, context, PageDirection::kHorizontal);
    freeLayoutContext(context);
    return status;
}

int reorderResultVertical(LayoutResult& result) {
    sortFldByRightDesc(result.blockFlds);
    sortFldByY(result.horzSeparators);
    sortFldByX(result.vertSeparators);
    if (list::isEmpty(result.blockFlds)) return kSuccess;
    LayoutContext context;
    createLayoutContext(context);
    int status = contextFromResultVertical(result, context);
    if (status == kSuccess) status = addSeparatorsBetweenFields(result.blockFlds, context);
    // Inside orderBlocks the incoming list order only settles ties between blocks with the same
    // top and left in the turned frame.
    if (status == kSuccess) status = orderBlocks(result.blockFlds, context, PageDirection::kVertical);
    freeLayoutContext(context);
    return status;
}

// Text fields vote by area, not by number: one horizontal field of 5000 outweighs two others of
// 2400 each, giving 1. A tie, a null list or a list without text also gives 1.
int getDominantDirection(std::int16_t* ordering, const Fld* fields) {
    long double other = 0;
    long double horizontal = 0;
    if (fields != nullptr) {
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            if (f->attr.classCode != kClassText) continue;
            // Widening before the multiplication keeps the product of large sides from overflowing
            // int.
            const long double area = static_cast<long double>(widthOf(*f)) * heightOf(*f);
            (f->attr.direction != kDirectionHorizontal ? other : horizontal) += area;
        }
    }
    *ordering = other > horizontal ? 2 : 1;
    return kSuccess;
}

}  // namespace ostrane
