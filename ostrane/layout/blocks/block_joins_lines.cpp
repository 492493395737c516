// Lines of one block that are pieces of one text line join: pieces stacked
// over each other (table areas) and pieces beside each other.
#include <algorithm>
#include <cstdint>

#include "records/status.h"  // for kSuccess, kOutOfMemory
#include "layout/blocks/block_joins.h"
#include "layout/blocks/block_joins_loop.h"           // for joinRecords, Visit
#include "layout/layout_context.h"             // for LayoutContext
#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectV

namespace ostrane {

namespace {

using joins::overlapsHorizontally;
using joins::Visit;

// Stacked pieces are at most this share of the line height tall together, percent.
constexpr int kStackedHeightPercent = 125;
// Pieces beside each other reach at most this share of either's height, percent.
constexpr int kSideBySideHeightPercent = 170;
// The band of two pieces beside each other, less a tenth of its height at top
// and bottom, must be free of other lines: m = height x 5 x 2 / 100.
constexpr int kBandHeightFactor = 5;
constexpr int kBandMarginPercent = 2;

// Runs the join on the lines of every block. judge(lines, group, line, candidate).
template <class Judge>
int joinLinesOfEveryBlock(LayoutContext& context, Judge judge) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* block = head->next; block != head; block = block->next) {
        Outline* lines = block->subOutlines;
        const int result = joins::joinRecords(
            lines, false,
            [&](const LayoutRect& g, const Outline& l, const Outline& c) { return judge(lines, g, l, c); });
        if (result != kSuccess) return result;
    }
    return kSuccess;
}

// Another line of the list than l and c lies in the band of the union.
bool otherLineInBand(const Outline* lines, const LayoutRect& u, const Outline& l, const Outline& c) {
    const std::int64_t m = std::int64_t{heightOf(u)} * kBandHeightFactor * kBandMarginPercent / 100;
    for (const Outline* f = lines->next; f != lines; f = f->next) {
        if (f == &l || f == &c) continue;
        if (f->top > u.bottom - m) break;
        if (overlapsHorizontally(u, *f) && f->bottom >= u.top + m) return true;
    }
    return false;
}

}  // namespace

int joinStackedLines(LayoutContext& context, Outline* obstacles) {
    const std::int64_t limit = std::int64_t{context.lineHeight} * kStackedHeightPercent / 100;
    return joinLinesOfEveryBlock(context, [&](const Outline*, const LayoutRect& g, const Outline&, const Outline& c) {
        if (std::int64_t{c.bottom} - g.top + 1 < limit) return Visit::End;
        if (!overlapsHorizontally(g, c)) return Visit::PassOver;
        const std::int64_t joined =
            g.top < c.bottom ? std::int64_t{c.bottom} - g.top + 1 : std::int64_t{g.bottom} - c.top + 1;
        if (joined > limit) return Visit::PassOver;
        const LayoutRect between{c.right, std::min(g.top, c.top), g.left, std::max(g.bottom, c.bottom)};
        return anySeparatorMeetsRectV(obstacles, between) == 1 ? Visit::PassOver : Visit::Accept;
    });
}

int joinSideBySideLines(LayoutContext& context, Outline* obstacles) {
    const std::int64_t spacing = context.lineSpacing;
    const std::int64_t maxGap = context.charWidth;
    return joinLinesOfEveryBlock(context, [&](const Outline* lines, const LayoutRect& g, const Outline& l,
                                              const Outline& c) {
        if (std::int64_t{c.top} - g.bottom + 1 < spacing) return Visit::End;
        const bool onTheLeft = c.right < g.left;
        if (!onTheLeft && c.left <= g.right) return Visit::PassOver;
        const std::int64_t gap = onTheLeft ? std::int64_t{g.left} - c.right + 1 : std::int64_t{c.left} - g.right + 1;
        if (gap > maxGap) return Visit::PassOver;
        const std::int64_t extent = g.top < c.bottom ? std::int64_t{c.bottom} - g.top : std::int64_t{g.bottom} - c.top;
        if (extent + 1 > std::int64_t{heightOf(g)} * kSideBySideHeightPercent / 100 ||
            extent + 1 > std::int64_t{heightOf(c)} * kSideBySideHeightPercent / 100) {
            return Visit::PassOver;
        }
        const std::int32_t top = std::min(g.top, c.top), bottom = std::max(g.bottom, c.bottom);
        const LayoutRect between =
            onTheLeft ? LayoutRect{c.right, top, g.left, bottom} : LayoutRect{g.right, top, c.left, bottom};
        if (anySeparatorMeetsRectV(obstacles, between) == 1) return Visit::PassOver;
        return otherLineInBand(lines, unite(g, c), l, c) ? Visit::PassOver : Visit::Accept;
    });
}

}  // namespace ostrane
