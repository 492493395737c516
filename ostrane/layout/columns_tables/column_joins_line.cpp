// Blocks standing side by side on one text line join once the columns are
// known: a small neighbour (a mark, a broken character) or a close one that
// crosses no column entry, and short blocks of similar height.
#include <cstdint>

#include "records/circular_list.h"       // for list::count
#include "records/outline.h"             // for sortOutlineByY
#include "records/status.h"              // for kSuccess
#include "layout/blocks/block_joins_loop.h"    // for joinRecords, Visit, gapBetween, anyOtherOutlineOverlaps
#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/columns_tables/column_joins.h"
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/lines/line_repair.h"                // for joinLinePieces, repairBlockLines
#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

namespace ostrane {

namespace {

using joins::anyOtherOutlineOverlaps;
using joins::gapBetween;
using joins::overlapsVertically;
using joins::Visit;

// Neighbours on a line join within this share of the character pitch, percent.
constexpr int kReachPercent = 230;
// A small neighbour overlaps the block over more than this share of its height, percent ...
constexpr int kSmallOverlapPercent = 70;
// ... has at most this many lines ...
constexpr int kSmallMaxLines = 2;
// ... and is narrower than this share of the block's height, percent.
constexpr int kSmallWidthPercent = 130;
// A close neighbour keeps the union within this part of the text width.
constexpr int kTextWidthDivisor = 3;
// Short blocks have one or two lines ...
constexpr int kShortMaxLines = 2;
// ... and heights in this ratio of each other.
constexpr double kShortHeightRatioLow = 0.7;
constexpr double kShortHeightRatioHigh = 1.4285714285714286;
// Lines with more boxes than this count towards a block's mean line height.
constexpr int kMeanLineMinBoxes = 2;

std::int64_t reachOf(const LayoutContext& context) {
    return (std::int64_t{context.gapH} + context.charWidth) * kReachPercent / 100;
}

int lineCount(const Outline& block) { return list::count(block.subOutlines); }

// Some column entry lies strictly between the rectangle's left and right edges.
bool columnEntryInside(const LayoutContext& context, const LayoutRect& r) {
    if (context.vLines == nullptr) return false;
    for (int i = 0; i < context.vLineCount; ++i) {
        if (context.vLines[i].x1 > r.left && context.vLines[i].x1 < r.right) return true;
    }
    return false;
}

// Mean height of the lines holding more than two boxes; 0 when there are none.
std::int64_t meanLineHeight(const Outline& block) {
    std::int64_t sum = 0, n = 0;
    const Outline* lines = block.subOutlines;
    if (lines == nullptr) return 0;
    for (const Outline* line = lines->next; line != lines; line = line->next) {
        if (list::count(line->subOutlines) <= kMeanLineMinBoxes) continue;
        sum += line->bottom - line->top;
        ++n;
    }
    return n == 0 ? 0 : (sum + n) / n;
}

}  // namespace

int joinNeighbourBlocksOnALine(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const std::int64_t third = std::int64_t{widthOf(context.textExtent)} / kTextWidthDivisor;
    const std::int64_t reach = reachOf(context);
    const Outline* const* lists = context.outlineLists;

    const auto judge = [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (!overlapsVertically(g, c)) return Visit::PassOver;
        const std::int64_t overlap = std::int64_t{std::min(g.bottom, c.bottom)} - std::max(g.top, c.top) + 1;
        const std::int64_t distance =
            g.right < c.left ? std::int64_t{c.left} - g.right : std::int64_t{g.left} - c.right;
        const bool small = overlap > std::int64_t{heightOf(c)} * kSmallOverlapPercent / 100 && distance + 1 < reach &&
                           lineCount(c) <= kSmallMaxLines &&
                           widthOf(c) < std::int64_t{heightOf(g)} * kSmallWidthPercent / 100 &&
                           2 * std::int64_t{widthOf(c)} < widthOf(g) &&
                           // A mark on the block's lines is never taller than the block: a dark
                           // fold or border strip standing beside a paragraph would otherwise
                           // draw all the paragraph's lines into one.
                           heightOf(c) <= heightOf(g);
        const LayoutRect u = unite(g, c);
        if (!small && (widthOf(u) > third || columnEntryInside(context, u))) return Visit::PassOver;
        const LayoutRect gap = gapBetween(g, c);
        if (!small && widthOf(gap) > reach) return Visit::PassOver;
        // The vertical white gaps take the horizontal crossing test here.
        if (anySeparatorMeetsRectV(lists[vSeparators], gap) == 1 ||
            anySeparatorMeetsRectH(lists[kVertWhiteSpaceList], gap) == 1 ||
            anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], gap) == 1 ||
            anySeparatorMeetsRectV(lists[kVertFrameEdgeList], gap) == 1) {
            return Visit::PassOver;
        }
        if (anyOtherOutlineOverlaps(head, u, &b, &c) || anyOtherOutlineOverlaps(lists[tables], u, nullptr, nullptr)) {
            return Visit::PassOver;
        }
        return Visit::Accept;
    };
    // The joined lines may be pieces of one text line.
    const auto joinPieces = [&](Outline& b) {
        return joinLinePieces(&b, context, lists[vSeparators], lists[kVertWhiteSpaceList], nullptr);
    };
    const int result = joins::joinRecords(head, true, judge, joinPieces);
    if (result != kSuccess) return result;
    return refitBlocks(head);
}

int joinShortBlocksOnALine(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const std::int64_t reach = reachOf(context);
    const Outline* const* lists = context.outlineLists;
    sortOutlineByY(head);
    if (repairBlockLines(context, nullptr, nullptr, nullptr) != kSuccess) return kOutOfMemory;

    // Whether a block is short is settled when its visit starts.
    const Outline* visited = nullptr;
    bool shortBlock = false;
    const auto isShort = [](const Outline& r) {
        const int n = lineCount(r);
        return n >= 1 && n <= kShortMaxLines;
    };
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (&b != visited) {
            visited = &b;
            shortBlock = isShort(b);
        }
        if (!shortBlock) return Visit::End;
        if (!isShort(c)) return Visit::PassOver;
        const double ratio = static_cast<double>(heightOf(g)) / heightOf(c);
        if (ratio < kShortHeightRatioLow || ratio > kShortHeightRatioHigh || !overlapsVertically(g, c)) {
            return Visit::PassOver;
        }
        const std::int64_t hB = meanLineHeight(b), hC = meanLineHeight(c);
        if (hB > 0 && hC > 0 && (2 * hB >= 3 * hC || hC >= 2 * hB)) return Visit::PassOver;
        const LayoutRect gap = gapBetween(g, c);
        if (anySeparatorMeetsRectV(lists[vSeparators], gap) == 1 ||
            anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], gap) == 1 ||
            anySeparatorMeetsRectV(lists[kVertFrameEdgeList], gap) == 1) {
            return Visit::PassOver;
        }
        if (anyOtherOutlineOverlaps(head, gap, &b, &c) ||
            anyOtherOutlineOverlaps(lists[tables], gap, nullptr, nullptr)) {
            return Visit::PassOver;
        }
        return widthOf(gap) < reach ? Visit::Accept : Visit::PassOver;
    });
    if (result != kSuccess) return result;
    refitBlocks(head);
    sortOutlineByY(head);
    return kSuccess;
}

}  // namespace ostrane
