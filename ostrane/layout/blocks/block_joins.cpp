// Blocks that are pieces of one text line join: neighbours on the line, and
// small blocks (punctuation, marks, broken characters) with the block beside
// them.
#include "layout/blocks/block_joins.h"

#include <algorithm>
#include <cstdint>

#include "records/outline.h"                    // for sortOutlineByY
#include "records/status.h"                     // for kSuccess, kOutOfMemory
#include "layout/blocks/block_joins_loop.h"           // for joinRecords, Visit
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/layout_thresholds.h"          // for pitchPercent
#include "layout/lines/strings_area.h"               // for area tests and rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

namespace ostrane {

namespace {

using joins::anyOtherOutlineOverlaps;
using joins::gapBetween;
using joins::overlapsVertically;
using joins::Visit;

// Table areas join blocks on a line across this share of the usual gap, percent.
constexpr int kTableGapPercent = 120;
// The middle band of two joining blocks leaves out a tenth of their width on
// each side: t = width x 5, band margin = t x 2 / 100.
constexpr int kBandWidthFactor = 5;
constexpr int kBandMarginPercent = 2;
// A small block is at most this many character widths wide and high ...
constexpr int kSmallBlockChars = 3;
// ... and joins a block within this share of the character pitch, percent.
constexpr int kSmallBlockReachPercent = 230;

// Some record of the list overlaps the rectangle without lying inside it.
bool anyOtherOutlineStraddles(const Outline* head, const LayoutRect& rect, const Outline* b, const Outline* c) {
    if (head == nullptr) return false;
    for (const Outline* x = head->next; x != head; x = x->next) {
        const bool inside =
            x->left >= rect.left && x->right <= rect.right && x->top >= rect.top && x->bottom <= rect.bottom;
        if (x != b && x != c && overlaps(rect, *x) && !inside) return true;
    }
    return false;
}

// The width of the gap (both edges counted) when c lies wholly beside the
// group, 0 when they overlap horizontally.
std::int64_t sideGap(const LayoutRect& g, const Outline& c) {
    if (g.right < c.left) return std::int64_t{c.left} - g.right + 1;
    if (c.right < g.left) return std::int64_t{g.left} - c.right + 1;
    return 0;
}

// The union without a tenth of its width on each side.
LayoutRect middleBand(const LayoutRect& u) {
    const std::int64_t margin = std::int64_t{widthOf(u)} * kBandWidthFactor * kBandMarginPercent / 100;
    return {static_cast<std::int32_t>(u.left + margin), u.top, static_cast<std::int32_t>(u.right - margin), u.bottom};
}

}  // namespace

int joinBlocksOnALine(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    std::int64_t limit = (std::int64_t{context.gapH} + context.charWidth) * layoutThresholds[pitchPercent] / 100;
    if (isTableArea(context)) limit = limit * kTableGapPercent / 100;
    const Outline* const* lists = context.outlineLists;

    sortOutlineByY(head);
    return joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (!overlapsVertically(g, c)) return Visit::PassOver;
        const std::int64_t gap = sideGap(g, c);
        if (gap == 0 || gap >= limit) return Visit::PassOver;
        const LayoutRect between = gapBetween(g, c);
        if (anySeparatorMeetsRectV(lists[vSeparators], between) == 1 ||
            anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], between) == 1 ||
            anySeparatorMeetsRectV(lists[kVertFrameEdgeList], between) == 1) {
            return Visit::PassOver;
        }
        if (c.top < g.top || c.bottom > g.bottom) {
            // A block standing between or under the two keeps apart blocks of different lines.
            const LayoutRect band = middleBand(unite(g, c));
            if (anyOtherOutlineOverlaps(head, band, &b, &c) ||
                anyOtherOutlineOverlaps(lists[tables], band, nullptr, nullptr)) {
                return Visit::PassOver;
            }
        }
        return Visit::Accept;
    });
}

int absorbSmallBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const std::int64_t small = std::int64_t{kSmallBlockChars} * context.charWidth;
    const std::int64_t reach = (std::int64_t{context.charWidth} + context.gapH) * kSmallBlockReachPercent / 100;
    const std::int32_t w = context.charWidth;
    const Outline* const* lists = context.outlineLists;

    sortOutlineByY(head);
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (widthOf(c) > small || heightOf(c) > small) return Visit::PassOver;
        if (c.top > g.bottom) return Visit::End;
        if (!overlapsVertically(g, c)) return Visit::PassOver;
        if (c.right < g.left - reach || c.left > g.right + reach) return Visit::PassOver;
        const LayoutRect u = unite(g, c);
        if (anySeparatorMeetsRectV(lists[vSeparators], u) == 1 ||
            anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], u) == 1 ||
            anySeparatorMeetsRectV(lists[kVertFrameEdgeList], u) == 1 ||
            anySeparatorMeetsRectH(lists[kHorzWhiteSpaceList], u) == 1 ||
            anySeparatorMeetsRectV(lists[kVertWhiteSpaceList], u) == 1 ||
            anyOtherOutlineOverlaps(lists[pictures], u, nullptr, nullptr)) {
            return Visit::PassOver;
        }
        if (c.top < g.top || c.bottom > g.bottom) {
            // Reaching into the next line: only when no block of that line stands beside.
            const LayoutRect around{u.left - w, u.top - w, u.right + w, u.bottom + w};
            if (anyOtherOutlineStraddles(head, around, &b, &c)) return Visit::PassOver;
        }
        return Visit::Accept;
    });
    sortOutlineByY(head);
    return result;
}

}  // namespace ostrane
