// Separators inside blocks go, the two halves of a text line split into two
// lines join again, and blocks side by side within one column join.
#include <algorithm>
#include <cstdint>

#include "records/circular_list.h"       // for list::isEmpty
#include "records/outline.h"             // for removeOutline, sortOutlineByY
#include "records/status.h"              // for kSuccess, kOutOfMemory
#include "layout/blocks/block_joins_loop.h"    // for joinRecords, Visit, gapBetween, anyOtherOutlineOverlaps
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/columns_tables/column_joins.h"
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/lines/strings_area.h"               // for rectangle helpers, areaDpi, tenthsOfMillimetre
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

namespace ostrane {

namespace {

using joins::anyOtherOutlineOverlaps;
using joins::gapBetween;
using joins::overlapsVertically;
using joins::Visit;

// A line pair is one line when together lower than this share of the lines around, percent ...
constexpr int kPairHeightPercent = 130;
// ... and narrower than this many line heights, ...
constexpr int kPairWidthLines = 3;
// ... or, overlapping, when the upper line is this many times taller than what the lower adds.
constexpr double kPairTallerFactor = 3.5;
// Blocks of one column join across at most this gap, tenths of a millimetre (0.32 inch).
constexpr double kColumnGapTenths = 80;

// The segment's rectangle lies strictly inside the block.
bool liesStrictlyInside(const LayoutRect& s, const Outline& block) {
    return block.top < s.top && s.bottom < block.bottom && block.left < s.left && s.right < block.right;
}

void dropInside(Outline* separators, const Outline& block, bool horizontal) {
    if (separators == nullptr) return;
    for (Outline* s = separators->next; s != separators; s = s->next) {
        // A horizontal segment may run upwards, a vertical one leftwards.
        const LayoutRect r =
            horizontal ? LayoutRect{s->left, std::min(s->top, s->bottom), s->right, std::max(s->top, s->bottom)}
                       : LayoutRect{std::min(s->left, s->right), s->top, std::max(s->left, s->right), s->bottom};
        if (liesStrictlyInside(r, block)) s = removeOutline(s);
    }
}

// Both lines of the pair are one text line.
bool pairIsOneLine(const Outline& p, const Outline& q, std::int64_t lineHeight) {
    const LayoutRect u = unite(rectOf(p), q);
    if (widthOf(u) < kPairWidthLines * lineHeight) return true;
    const bool overlapStrictly = p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
    const std::int64_t added = heightOf(q) - std::max<std::int64_t>(0, std::int64_t{p.bottom} - q.top + 1);
    return overlapStrictly && heightOf(p) > static_cast<double>(added) * kPairTallerFactor;
}

int joinLinePairsOfBlock(Outline* lines, std::int32_t lineHeight) {
    for (Outline* p = lines->next; p != lines && p->next != lines; p = p->next) {
        Outline* q = p->next;
        const std::int64_t before = p->prev != lines ? heightOf(*p->prev) : 0;
        const std::int64_t after = q->next != lines ? heightOf(*q->next) : 0;
        std::int64_t reference = std::max(before, after);
        if (reference == 0) reference = lineHeight;
        if (std::int64_t{q->bottom} - p->top + 1 >= reference * kPairHeightPercent / 100) continue;
        if (!pairIsOneLine(*p, *q, lineHeight)) continue;
        const LayoutRect u = unite(rectOf(*p), *q);
        if (moveMembersAndDelete(q, p) == nullptr) return kOutOfMemory;
        setRect(*p, u);
        if (p->next == lines) break;
        p = lines;  // the grown line starts the walk again at the first pair
    }
    return kSuccess;
}

// Some pair of consecutive column entries has both rectangles between it.
bool inOneColumn(const LayoutContext& context, const LayoutRect& g, const Outline& c) {
    const std::int32_t left = std::min(g.left, c.left), right = std::max(g.right, c.right);
    for (int i = 0; i + 1 < context.vLineCount; ++i) {
        if (context.vLines[i].x1 < left && right < context.vLines[i + 1].x1) return true;
    }
    return false;
}

}  // namespace

int dropSeparatorsInsideBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    Outline* hs = context.outlineLists[hSeparators];
    Outline* vs = context.outlineLists[vSeparators];
    if (isEmptyList(head) || (isEmptyList(hs) && isEmptyList(vs))) return kSuccess;
    for (const Outline* block = head->next; block != head; block = block->next) {
        dropInside(hs, *block, true);
        dropInside(vs, *block, false);
    }
    return kSuccess;
}

int joinLinePairs(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    sortOutlineByY(head);
    for (Outline* block = head->next; block != head; block = block->next) {
        if (list::isEmpty(block->subOutlines)) continue;
        sortOutlineByY(block->subOutlines);
        if (joinLinePairsOfBlock(block->subOutlines, context.lineHeight) != kSuccess) return kOutOfMemory;
    }
    sortOutlineByY(head);
    return kSuccess;
}

int joinBlocksWithinColumn(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || context.vLines == nullptr || context.vLineCount <= 1) return kSuccess;
    const std::int64_t maxGap = tenthsOfMillimetre(areaDpi(context), kColumnGapTenths);
    // Table areas keep their white columns apart only with the column-gaps option.
    const bool whiteGapsSeparate = !isTableArea(context) || context.attr.layoutOpt3 == 1;
    const Outline* const* lists = context.outlineLists;
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (list::isEmpty(b.subOutlines)) return Visit::End;
        if (list::isEmpty(c.subOutlines) || !overlapsVertically(g, c) || !inOneColumn(context, g, c)) {
            return Visit::PassOver;
        }
        const LayoutRect gap = gapBetween(g, c);
        if (std::int64_t{gap.right} - gap.left + 1 > maxGap) return Visit::PassOver;
        if (anySeparatorMeetsRectV(lists[vSeparators], gap) == 1 ||
            (whiteGapsSeparate && anySeparatorMeetsRectV(lists[kVertWhiteSpaceList], gap) == 1) ||
            anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], gap) == 1 ||
            anySeparatorMeetsRectV(lists[kVertFrameEdgeList], gap) == 1) {
            return Visit::PassOver;
        }
        const LayoutRect u = unite(g, c);
        if (anyOtherOutlineOverlaps(head, u, &b, &c) || anyOtherOutlineOverlaps(lists[tables], u, nullptr, nullptr)) {
            return Visit::PassOver;
        }
        return Visit::Accept;
    });
    if (result != kSuccess) return result;
    return refitBlocks(head);
}

}  // namespace ostrane
