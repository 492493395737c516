// Joins across small blanks once the blocks exist: blocks stacked with a
// small gap, side-by-side pieces of one column (tables), lines broken by a
// short blank, and one-character blocks just above or below a block.
#include <algorithm>
#include <cstdint>

#include "cpict_info.h"
#include "layout/image/bitimage_rows.h"  // for pixel
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// The union of stacked blocks is tested this share of its height in from top and bottom, percent.
constexpr int kStackedInsetPercent = 10;
// Side-by-side pieces of one table column lie within this share of the column width, percent.
constexpr int kSplitColumnPercent = 125;
// Broken lines: the union stays within this share of each width, percent.
constexpr int kBrokenLineWidthPercent = 170;
// A short block is at most this share of a character height, percent, and
// joins within this share of the vertical pitch, percent.
constexpr int kShortBlockPercent = 130;
constexpr int kShortBlockReachPercent = 70;
// The foot of a column searched for a punctuation mark, percent of a
// character height: a comma or full stop at the top of its cell.
constexpr int kPunctuationSearchPercent = 40;

bool blackAt(const CPICT_INFO& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height && bitrows::pixel(&image, x, y);
}

// Whether the column ends in a punctuation mark: the ink below the last
// blank row of its foot is small both ways.
bool endsInPunctuation(const CPICT_INFO& image, const Outline& column, int charWidth, int charHeight) {
    const int highest = column.bottom - charHeight * kPunctuationSearchPercent / 100;
    const auto rowHasInk = [&](int y) {
        for (int x = column.left; x <= column.right; ++x)
            if (blackAt(image, x, y)) return true;
        return false;
    };
    int blank = column.bottom;
    while (blank >= highest && rowHasInk(blank)) --blank;
    if (blank < highest || blank == column.bottom) return false;
    int inkTop = column.bottom + 1, inkLeft = column.right + 1, inkRight = column.left - 1;
    for (int y = blank + 1; y <= column.bottom; ++y) {
        for (int x = column.left; x <= column.right; ++x) {
            if (!blackAt(image, x, y)) continue;
            inkTop = std::min(inkTop, y);
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
        }
    }
    return (column.bottom - inkTop + 1) * 3 <= charHeight && (inkRight - inkLeft + 1) * 2 <= charWidth;
}

// Whether at least half the columns that end at the block's foot end in a
// punctuation mark: commas set level across the columns, the rest of their
// cells blank.
bool endsInPunctuationRow(const LayoutContext& context, const Outline& block) {
    if (context.image == nullptr || isEmptyList(block.subOutlines)) return false;
    const std::int32_t reach = std::max(1, context.charHeight / 2);
    int columns = 0, punctuated = 0;
    for (const Outline* l = block.subOutlines->next; l != block.subOutlines; l = l->next) {
        if (block.bottom - l->bottom > reach) continue;
        ++columns;
        punctuated += endsInPunctuation(*context.image, *l, context.charWidth, context.charHeight);
    }
    return columns > 0 && 2 * punctuated >= columns;
}

// Whether the upper of two pieces of a column ends in a punctuation mark.
bool upperEndsInPunctuation(const LayoutContext& context, const Outline& p, const Outline& q) {
    const Outline& upper = q.top > p.bottom ? p : q;
    return context.image != nullptr && endsInPunctuation(*context.image, upper, context.charWidth, context.charHeight);
}

LayoutRect blankAboveOrBelow(const Outline& a, const Outline& b, std::int32_t left, std::int32_t right) {
    if (a.bottom < b.top) return {left, a.bottom, right, b.top};
    return {left, b.bottom, right, a.top};
}

bool anyOtherOverlaps(const Outline* head, const LayoutRect& rect, const Outline* a, const Outline* b) {
    for (const Outline* x = head->next; x != head; x = x->next) {
        if (x != a && x != b && overlaps(rect, *x)) return true;
    }
    return false;
}

// The union shrunk by a share of its height at top and bottom.
LayoutRect shrunkVertically(const LayoutRect& u, int percent) {
    const std::int32_t inset = heightOf(u) * percent / 100;
    return {u.left, u.top + inset, u.right, u.bottom - inset};
}

bool stackedBlocksJoin(const LayoutContext& context, const Outline* head, const Outline& r, const Outline& s,
                       std::int64_t gapLimit) {
    const LayoutRect u = unite(rectOf(r), s);
    const LayoutRect band = blankAboveOrBelow(r, s, u.left, u.right);
    if (horizontalCrossed(context.outlineLists[hSeparators], band) ||
        horizontalCrossed(context.outlineLists[kHorzFrameEdgeList], band) ||
        verticalCrossed(context.outlineLists[kVertFrameEdgeList], band)) {
        return false;
    }
    if (!(s.left >= r.left && s.right <= r.right)) {
        const LayoutRect inner = shrunkVertically(u, kStackedInsetPercent);
        if (anyOtherOverlaps(head, inner, &r, &s)) return false;
        const Outline* tables = context.outlineLists[ostrane::tables];
        if (!isEmptyList(tables) && anyOtherOverlaps(tables, inner, nullptr, nullptr)) return false;
    }
    if (s.top <= r.bottom && s.bottom >= r.top) return false;
    // Under a row of punctuation the blank is larger by the rest of its cells.
    const Outline& upper = s.top > r.bottom ? r : s;
    const Outline& lower = s.top > r.bottom ? s : r;
    const std::int64_t limit = gapLimit + (endsInPunctuationRow(context, upper) ? pitchY(context) : 0);
    return lower.top - upper.bottom + 1 < limit;
}

bool brokenLinesJoin(const LayoutContext& context, const Outline* lines, const Outline& p, const Outline& q,
                     const Outline* barriers) {
    const std::int64_t blank = q.top > p.bottom ? q.top - p.bottom + 1 : p.top - q.bottom + 1;
    if (blank > context.charHeight) {
        // Under a comma or full stop the blank is larger by the rest of its cell.
        if (blank > std::int64_t{context.charHeight} + pitchY(context) || !upperEndsInPunctuation(context, p, q))
            return false;
    }
    const std::int64_t w = q.left < p.right ? p.right - q.left : q.right - p.left;
    if (std::int64_t{widthOf(p)} * kBrokenLineWidthPercent / 100 < w + 1 ||
        std::int64_t{widthOf(q)} * kBrokenLineWidthPercent / 100 < w + 1) {
        return false;
    }
    const LayoutRect u = unite(rectOf(p), q);
    if (horizontalCrossed(barriers, blankAboveOrBelow(p, q, u.left, u.right))) return false;
    const std::int32_t tenth = (5 * widthOf(u)) * 2 / 100;
    for (const Outline* j = lines->next; j != lines && j->right >= u.left + tenth; j = j->next) {
        if (j == &p || j == &q) continue;
        if (j->right >= u.left + tenth && j->left <= u.right - tenth && j->bottom >= u.top && j->top <= u.bottom) {
            return false;
        }
    }
    return true;
}

bool shortBlockJoins(const LayoutContext& context, const Outline* head, const Outline& r, const Outline& s) {
    const LayoutRect u = unite(rectOf(r), s);
    for (const int id : {static_cast<int>(hSeparators), kHorzFrameEdgeList, kHorzWhiteSpaceList}) {
        if (horizontalCrossed(context.outlineLists[id], u)) return false;
    }
    for (const int id : {kVertFrameEdgeList, kVertWhiteSpaceList}) {
        if (verticalCrossed(context.outlineLists[id], u)) return false;
    }
    if (s.left < r.left || s.right > r.right) {
        const LayoutRect grown{u.left - context.charHeight, u.top - context.charHeight, u.right + context.charHeight,
                               u.bottom + context.charHeight};
        for (const Outline* x = head->next; x != head; x = x->next) {
            if (x != &r && x != &s && overlaps(grown, *x) && !contains(grown, *x)) return false;
        }
    }
    const Outline* pictureList = context.outlineLists[pictures];
    return isEmptyList(pictureList) || !anyOtherOverlaps(pictureList, u, nullptr, nullptr);
}

// Joins lines of every block by `judge`, rescanning after each join; the
// blocks are sorted again at the end.
template <class Judge>
int joinLinesInBlocks(LayoutContext& context, Judge judge) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        Outline* lines = b->subOutlines;
        if (isEmptyList(lines)) continue;
        for (Outline* p = lines->next; p != lines; p = p->next) {
            for (Outline* q = lines->next; q != lines; q = q->next) {
                if (q == p) continue;
                const auto visit = judge(lines, *p, *q);
                if (visit < 0) break;
                if (visit == 0) continue;
                if (mergeInto(q, p) == nullptr) return kOutOfMemory;
                q = lines;
            }
        }
    }
    return sortBlockTree(blocks, 2);
}

}  // namespace

int joinStackedVerticalBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (sortOutlineList(head) != kSuccess) return kOutOfMemory;
    const std::int64_t gapLimit = std::int64_t{pitchY(context)} * vertPassParams[vJoinPercent] / 100;
    for (Outline* r = head->next; r != head; r = r->next) {
        for (Outline* s = head->next; s != head; s = s->next) {
            if (s == r) continue;
            if (s->right < r->left) break;
            if (s->left > r->right || !stackedBlocksJoin(context, head, *r, *s, gapLimit)) continue;
            if (mergeInto(s, r) == nullptr || sortOutlineList(r->subOutlines) != kSuccess) return kOutOfMemory;
            s = head;
        }
    }
    return kSuccess;
}

int joinSplitColumnsInBlocks(LayoutContext& context, const Outline* barriers) {
    const std::int64_t reach = std::int64_t{context.columnWidth} * kSplitColumnPercent / 100;
    return joinLinesInBlocks(context, [&](const Outline*, const Outline& p, const Outline& q) {
        if (std::int64_t{p.right} - q.left + 1 > reach) return -1;
        if (!overlapsVertically(p, q)) return 0;
        const std::int64_t width = q.left > p.right ? std::int64_t{q.right} - p.left + 1 : std::int64_t{p.right} - q.left + 1;
        if (width > reach) return 0;
        const LayoutRect u = unite(rectOf(p), q);
        const LayoutRect band{u.left, std::min(p.top, q.bottom), u.right, std::max(p.top, q.bottom)};
        return horizontalCrossed(barriers, band) ? 0 : 1;
    });
}

int joinBrokenLines(LayoutContext& context, const Outline* barriers) {
    return joinLinesInBlocks(context, [&](const Outline* lines, const Outline& p, const Outline& q) {
        if (std::int64_t{p.left} - q.right + 1 > context.columnSpacing) return -1;
        if (overlapsVertically(p, q)) return 0;
        return brokenLinesJoin(context, lines, p, q, barriers) ? 1 : 0;
    });
}

int absorbShortBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const std::int64_t maxHeight = std::int64_t{context.charHeight} * kShortBlockPercent / 100;
    const std::int64_t reach = std::int64_t{pitchY(context)} * kShortBlockReachPercent / 100;
    for (Outline* r = head->next; r != head; r = r->next) {
        for (Outline* s = head->next; s != head; s = s->next) {
            if (s == r || heightOf(*s) > maxHeight) continue;
            if (s->right < r->left) break;
            if (s->left > r->right) continue;
            if (s->bottom < r->top - reach || s->top > r->bottom + reach) continue;
            if (!shortBlockJoins(context, head, *r, *s)) continue;
            if (mergeInto(s, r) == nullptr || sortOutlineList(r->subOutlines) != kSuccess) return kOutOfMemory;
            s = head;
        }
    }
    return sortOutlineList(head);
}

}  // namespace ostrane
