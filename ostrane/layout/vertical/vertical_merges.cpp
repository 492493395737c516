// Merging vertical blocks into their final extent: short blocks continue
// each other across small blanks, blocks of one tier side by side or stacked
// join, neighbouring and overlapping blocks collapse, and the text of one
// ruled cell of a table becomes one block.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/blocks/block_output_refit.h"  // for refitBlocks
#include "layout/columns_tables/cell_grid.h"   // for hasCellGrid, cellCount, cellAt
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Stacked short blocks: width ratio bounds, and the blank below 2.3 vertical pitches.
constexpr double kMinWidthRatio = 0.7;
// The reciprocal of the lower bound, so it hardly matters which block is the divisor: widths 80
// and 100 give 0.8 or 1.25, and both pass.
constexpr double kMaxWidthRatio = 1.0 / 0.7;
// With a vertical pitch of 20 px the blank limit is 46 px.
constexpr int kStackedBlankPercent = 230;
// Lines with more than this many characters give a block's mean line width.
constexpr int kMeasuredLineCharacters = 2;
// Adjacent short lines: their union narrower than 1.3 neighbouring lines, lower than 3 column widths.
constexpr int kAdjacentWidthPercent = 130;
constexpr int kAdjacentHeightColumns = 3;
// A block of two lines over a column: overlap, height against the column, percent.
constexpr int kCapOverlapPercent = 70;
constexpr int kCapHeightPercent = 130;
// Stacked blocks of one tier stay within a sixth of the content height.
constexpr int kTierHeightDivisor = 6;
// Overlapping blocks collapse while their union stays within 110 % of the larger.
constexpr double kOverlapGrowth = 1.1;
// Blocks of a ruled cell lie within this distance of each other, px.
constexpr std::int32_t kRuledCellReach = 1000;

// For every block R, every other block S that `joins(R, S)` accepts is
// merged into R and R's scan starts again; R's lines are sorted when its
// scan ends. Returns 1 or -111.
template <class Joins, class AfterMerge>
int mergeBlocksWhere(Outline* blocks, Joins joins, AfterMerge afterMerge) {
    // The first block of a pair survives and grows, and the second is absorbed. An allocation
    // failure ends the work at once and leaves the merges made so far in place.
    if (isEmptyList(blocks)) return kSuccess;
    for (Outline* r = blocks->next; r != blocks; r = r->next) {
        bool merged = false;
        for (Outline* s = blocks->next; s != blocks; s = s->next) {
            if (s == r || !joins(*r, *s)) continue;
            if (mergeInto(s, r) == nullptr) return kOutOfMemory;
            if (afterMerge(r) != kSuccess) return kOutOfMemory;
            merged = true;
            // Going back to the head is needed twice over: s has just been absorbed, and the
            // larger r may now satisfy joins with a block it refused earlier in the scan.
            s = blocks;
        }
        // The lines are sorted once per grown block, not after each merge, so a predicate must not
        // rely on the order of r's lines during the scan.
        if (merged && sortOutlineList(r->subOutlines) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

template <class Joins>
int mergeBlocksWhere(Outline* blocks, Joins joins) {
    return mergeBlocksWhere(blocks, joins, [](Outline*) -> int { return kSuccess; });
}

// Sorting follows the refit so that the list order matches the rectangles the refit leaves behind.
int refitAndSort(Outline* blocks) {
    if (isEmptyList(blocks)) return kSuccess;
    refitBlocks(blocks);
    return sortOutlineList(blocks);
}

// The exceptions a and b are recognised by address, not by rectangle. Pass nullptr for both when
// the list cannot hold the two blocks, as with tables and pictures.
bool anyOtherOverlaps(const Outline* head, const LayoutRect& rect, const Outline* a, const Outline* b) {
    if (isEmptyList(head)) return false;
    for (const Outline* x = head->next; x != head; x = x->next) {
        if (x != a && x != b && overlaps(rect, *x)) return true;
    }
    return false;
}

// The vertical blank between two blocks over the union's width; inverted
// (bottom above top) when they overlap.
LayoutRect blankBetween(const Outline& a, const Outline& b) {
    // For rows 0 to 99 above rows 120 to 200 this gives rows 100 to 119. The columns are those of
    // the union, so a rule beside the narrower block still counts as lying in the blank.
    const LayoutRect u = unite(rectOf(a), b);
    const Outline& upper = a.top <= b.top ? a : b;
    const Outline& lower = a.top <= b.top ? b : a;
    return {u.left, upper.bottom + 1, u.right, lower.top - 1};
}

// Mean width of the lines holding more than two characters, or -1.
std::int64_t meanLineWidth(const Outline& block) {
    // Lines of one or two characters are skipped because they would distort the mean: widths 30
    // and 33 with five characters each and 60 with two give 31. The block must own a line list.
    std::int64_t sum = 0, count = 0;
    for (const Outline* l = block.subOutlines->next; l != block.subOutlines; l = l->next) {
        if (countOutlines(l->subOutlines) <= kMeasuredLineCharacters) continue;
        sum += widthOf(*l);
        ++count;
    }
    return count == 0 ? -1 : sum / count;
}

bool hasOneOrTwoLines(const Outline& b) {
    const int n = countOutlines(b.subOutlines);
    return n == 1 || n == 2;
}

bool crossedByAny(const LayoutContext& context, const LayoutRect& rect, std::initializer_list<int> horizontal,
                  std::initializer_list<int> vertical) {
    for (const int id : horizontal) {
        if (horizontalCrossed(context.outlineLists[id], rect)) return true;
    }
    for (const int id : vertical) {
        if (verticalCrossed(context.outlineLists[id], rect)) return true;
    }
    return false;
}

// The row lines of the area, top to bottom (their y).
struct RowLines {
    // Only a reference is held, so the object must not outlive the context. A count of 0 for a
    // null array keeps the loops below from touching it.
    const LayoutContext& context;
    int count() const { return context.hLines == nullptr ? 0 : context.hLineCount; }
    std::int32_t at(int i) const { return context.hLines[i].y1; }
    // A row line exactly on the top or bottom edge does not count as inside.
    bool anyStrictlyInside(std::int32_t top, std::int32_t bottom) const {
        for (int i = 0; i < count(); ++i) {
            if (at(i) > top && at(i) < bottom) return true;
        }
        return false;
    }
    // Needs the row lines in ascending y. With lines at 100 and 200, rows 110 to 190 qualify and
    // rows 90 to 190 do not. The space above the first line or below the last is not covered, so
    // fewer than two lines always give false.
    bool betweenTwo(const LayoutRect& u) const {
        for (int i = 0; i + 1 < count(); ++i) {
            if (at(i) < u.top && u.bottom < at(i + 1)) return true;
        }
        return false;
    }
};

// Checks the line count of n only; the caller checks that of s.
bool shortBlocksContinue(const LayoutContext& context, const Outline* blocks, const Outline& s, const Outline& n) {
    if (!hasOneOrTwoLines(n)) return false;
    const double ratio = static_cast<double>(widthOf(s)) / widthOf(n);
    if (ratio < kMinWidthRatio || ratio > kMaxWidthRatio || !overlapsHorizontally(s, n)) return false;
    const std::int64_t f = meanLineWidth(s), l = meanLineWidth(n);
    // The bounds differ by direction: f = 30 against l = 20 is refused, f = 20 against l = 30
    // passes, and f = 20 against l = 40 is refused. A block without a measurable line, mean -1,
    // skips this test.
    if (f >= 0 && l >= 0 && (2 * f >= 3 * l || l >= 2 * f)) return false;
    const LayoutRect blank = blankBetween(s, n);
    if (crossedByAny(context, blank, {hSeparators, kHorzFrameEdgeList}, {kVertFrameEdgeList})) return false;
    const LayoutRect u = unite(rectOf(s), n);
    if (anyOtherOverlaps(blocks, u, &s, &n) || anyOtherOverlaps(context.outlineLists[tables], u, nullptr, nullptr)) {
        return false;
    }
    // Overlapping blocks have a negative blank height and therefore pass this limit.
    return std::int64_t{heightOf(blank)} < std::int64_t{pitchY(context)} * kStackedBlankPercent / 100;
}

// The roles are not interchangeable: r is the column that may carry a cap and s is the candidate
// cap. A pair that fails as a cap can still join as two parts of one tier, under stricter limits
// on height and row lines.
bool stackedInTier(const LayoutContext& context, const Outline* blocks, const Outline& r, const Outline& s) {
    if (!overlapsHorizontally(r, s)) return false;
    const LayoutRect blank = blankBetween(r, s);
    const std::int64_t d = heightOf(blank);  // negative when they overlap
    const std::int64_t gapLimit = std::int64_t{pitchY(context)} * kStackedBlankPercent / 100;
    const std::int64_t overlap = std::min(r.right, s.right) - std::max(r.left, s.left) + 1;
    // Example: r is 40 wide and 300 high, s is 40 wide and 50 high with two lines, and they share
    // 30 columns. Then 3000 > 2800, 5000 < 5200 and 100 < 300, so s is a cap if the blank is small
    // enough.
    const bool cap = overlap * 100 > std::int64_t{kCapOverlapPercent} * widthOf(s) && d + 1 < gapLimit &&
                     countOutlines(s.subOutlines) == 2 &&
                     std::int64_t{heightOf(s)} * 100 < std::int64_t{kCapHeightPercent} * widthOf(r) &&
                     2 * heightOf(s) < heightOf(r);
    const LayoutRect u = unite(rectOf(r), s);
    if (!cap) {
        // A content height of 3000 allows a union of at most 500. Caps skip this test, since a
        // long column with its cap would soon exceed it.
        if (heightOf(u) > heightOf(context.textExtent) / kTierHeightDivisor) return false;
        if (RowLines{context}.anyStrictlyInside(u.top, u.bottom)) return false;
        if (d > gapLimit) return false;
    }
    // Only the blank is tested for crossings, so a rule running through one of the blocks
    // themselves does not prevent the join.
    if (crossedByAny(context, blank, {hSeparators, kHorzWhiteSpaceList, kHorzFrameEdgeList}, {kVertFrameEdgeList})) {
        return false;
    }
    return !anyOtherOverlaps(blocks, u, &r, &s) && !anyOtherOverlaps(context.outlineLists[tables], u, nullptr, nullptr);
}

}  // namespace

int mergeShortStackedBlocks(LayoutContext& context) {
    // The refinement runs before the list is examined because the tests below count and measure
    // the lines of each block.
    if (refineBlockLines(context, nullptr, nullptr, nullptr) != kSuccess) return kOutOfMemory;
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    if (sortOutlineList(blocks) != kSuccess) return kOutOfMemory;
    // The line count of s is read again for each candidate, so growth limits itself: once s holds
    // three lines or more it takes no further block.
    const int merged = mergeBlocksWhere(blocks, [&](const Outline& s, const Outline& n) {
        return hasOneOrTwoLines(s) && shortBlocksContinue(context, blocks, s, n);
    });
    if (merged != kSuccess) return merged;
    return refitAndSort(blocks);
}

int joinAdjacentShortLines(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    // The loop below treats list neighbours as neighbouring lines, running from right to left, so
    // the lines must be sorted first.
    if (sortBlockTree(blocks, 2) != kSuccess) return kOutOfMemory;
    const std::int64_t maxHeight = std::int64_t{kAdjacentHeightColumns} * context.columnWidth;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        Outline* lines = b->subOutlines;
        if (isEmptyList(lines)) continue;
        for (Outline* c = lines->next; c != lines && c->next != lines;) {
            Outline* n = c->next;
            // The yardstick is the wider of the two lines just outside the pair. A pair with no
            // line on either side has none and falls back to the column width.
            std::int64_t h = std::max(c->prev != lines ? widthOf(*c->prev) : 0,
                                      n->next != lines ? widthOf(*n->next) : 0);
            if (h == 0) h = context.columnWidth;
            const LayoutRect u = unite(rectOf(*c), *n);
            // Since c lies to the right of n, this difference is the span of the pair. With h = 20
            // the limit is 26: c ending at column 110 and n starting at 90 span 21 and join if
            // their union is also low enough.
            if (std::int64_t{c->right} - n->left + 1 < h * kAdjacentWidthPercent / 100 && heightOf(u) < maxHeight) {
                if (mergeInto(n, c) == nullptr) return kOutOfMemory;
                if (c->next == lines) break;
                // While a line still follows the joined one, pairs are tried again from the
                // block's first line, because the joined width now serves as yardstick for the
                // pairs beside it.
                c = lines->next;
                continue;
            }
            c = c->next;
        }
    }
    return sortOutlineList(blocks);
}

int mergeBlocksInTier(LayoutContext& context, int reach) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    sortOutlineByY(blocks);
    // The reach is counted in character widths: 2 at a width of 20 px lets blocks 40 px apart
    // join.
    const std::int64_t k = std::int64_t{reach} * context.charWidth;
    const RowLines rows{context};
    const int merged = mergeBlocksWhere(blocks, [&](const Outline& s, const Outline& p) {
        if (!overlapsVertically(s, p) || p.right < s.left - k || s.right + k < p.left) return false;
        const LayoutRect u = unite(rectOf(s), p);
        // With row lines at 100 and 200, a union over rows 110 to 190 or 20 to 90 is one tier. A
        // block s over rows 80 to 150 already spans a line and is no longer bound by them. Without
        // row lines no case holds, and nothing merges.
        const bool oneTier = rows.betweenTwo(u) || (rows.count() > 0 && u.bottom < rows.at(0)) ||
                             rows.anyStrictlyInside(s.top, s.bottom);
        if (!oneTier) return false;
        if (crossedByAny(context, u, {hSeparators}, {vSeparators})) return false;
        return !anyOtherOverlaps(blocks, u, &s, &p) &&
               !anyOtherOverlaps(context.outlineLists[tables], u, nullptr, nullptr) &&
               !anyOtherOverlaps(context.outlineLists[pictures], u, nullptr, nullptr);
    });
    if (merged != kSuccess) return merged;
    return sortOutlineList(blocks);
}

int mergeStackedBlocksInTier(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const Outline* barrierA = context.outlineLists[hSeparators];
    const Outline* barrierB = context.outlineLists[kHorzWhiteSpaceList];
    const int merged = mergeBlocksWhere(
        blocks, [&](const Outline& r, const Outline& s) { return stackedInTier(context, blocks, r, s); },
        [&](Outline* r) -> int {
            // The lines are put in order before mergeLinesInBlock works on them. Doing this after
            // each merge matters because the block may later be tested as a cap itself, where its
            // number of lines decides.
            if (sortOutlineList(r->subOutlines) != kSuccess) return kOutOfMemory;
            return mergeLinesInBlock(r, context, barrierA, barrierB, nullptr);
        });
    if (merged != kSuccess) return merged;
    // The block list is refitted but not sorted here; a caller that depends on list order must
    // sort it.
    refitBlocks(blocks);
    return kSuccess;
}

int mergeOverlappingBlocks(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    for (Outline* r = blocks->next; r != blocks; r = r->next) {
        const double areaR = static_cast<double>(widthOf(*r)) * heightOf(*r);
        for (Outline* s = blocks->next; s != blocks; s = s->next) {
            if (s == r || !overlaps(rectOf(*r), *s)) continue;
            const LayoutRect u = unite(rectOf(*r), *s);
            const double areaS = static_cast<double>(widthOf(*s)) * heightOf(*s);
            // Two blocks of 100 by 100 shifted by 5 columns have a union of 10500, within the
            // limit of 11000, and merge; shifted by 20 the union is 12000 and they stay apart. The
            // areas are doubles, so large pages cannot overflow 32 bits.
            if (static_cast<double>(widthOf(u)) * heightOf(u) > kOverlapGrowth * std::max(areaS, areaR)) continue;
            if (mergeInto(s, r) == nullptr) return kOutOfMemory;
            s = blocks;
        }
    }
    return refitAndSort(blocks);
}

int mergeNeighbouringBlocks(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const std::int64_t k = context.charWidth;
    const int merged = mergeBlocksWhere(blocks, [&](const Outline& r, const Outline& s) {
        // Blocks must share rows and lie no more than about one character width apart. Unlike
        // mergeBlocksInTier, this needs no row lines.
        if (!overlapsVertically(r, s) || s.right < r.left - k || r.right + k < s.left) return false;
        return !crossedByAny(context, unite(rectOf(r), s), {hSeparators, kHorzWhiteSpaceList, kHorzFrameEdgeList},
                             {vSeparators, kVertFrameEdgeList});
    });
    if (merged != kSuccess || refitAndSort(blocks) != kSuccess) return kOutOfMemory;
    // Runs last because it compares areas, which must be those of the merged and refitted blocks.
    return mergeOverlappingBlocks(context);
}

int mergeAllUnlessSeparated(LayoutContext& context) {
    // Distance plays no part: a separator crossing the union is the only thing that keeps two
    // blocks apart, even when it touches neither of them. Blocks are neither refitted nor sorted
    // afterwards.
    return mergeBlocksWhere(context.outlineLists[outlines], [&](const Outline& r, const Outline& s) {
        return !crossedByAny(context, unite(rectOf(r), s), {hSeparators}, {vSeparators});
    });
}

int mergeBlocksInRuledCells(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const int merged = mergeBlocksWhere(blocks, [&](const Outline& r, const Outline& s) {
        // s must lie wholly inside r widened by the reach on each side: for r over columns 2000 to
        // 2500, s must stay within 1000 to 3500. The window moves outwards as r grows.
        const bool near = s.left >= r.left - kRuledCellReach && s.right <= r.right + kRuledCellReach &&
                          s.top >= r.top - kRuledCellReach && s.bottom <= r.bottom + kRuledCellReach;
        return near && !crossedByAny(context, unite(rectOf(r), s), {hSeparators}, {vSeparators});
    });
    if (merged != kSuccess) return merged;
    if (!isEmptyList(blocks)) refitBlocks(blocks);
    return kSuccess;
}

int mergeBlocksPerCell(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (!hasCellGrid(context) || isEmptyList(blocks)) return kSuccess;
    sortOutlineByY(blocks);
    std::vector<Outline*> inCell;
    for (int k = 0; k < cellCount(context); ++k) {
        const LayoutRect cell = cellAt(context, k);
        // The members are collected before merging so that the list does not change during the
        // walk. It is walked afresh for each cell, since merges in earlier cells have removed
        // blocks.
        inCell.clear();
        for (Outline* b = blocks->next; b != blocks; b = b->next) {
            // The centre decides the cell, so a block that sticks out a little is still placed:
            // columns 90 to 130 have their centre at 110 and belong to a cell starting at 100.
            const std::int32_t x = (b->left + b->right) / 2, y = (b->top + b->bottom) / 2;
            if (x >= cell.left && x <= cell.right && y >= cell.top && y <= cell.bottom) inCell.push_back(b);
        }
        if (inCell.size() < 2) continue;
        Outline* first = inCell.front();
        for (std::size_t i = 1; i < inCell.size(); ++i) {
            if (mergeInto(inCell[i], first) == nullptr) return kOutOfMemory;
        }
        if (sortOutlineList(first->subOutlines) != kSuccess) return kOutOfMemory;
    }
    // Restores the usual list order, which the sort by y above and the merges have disturbed.
    return sortOutlineList(blocks);
}

}  // namespace ostrane
