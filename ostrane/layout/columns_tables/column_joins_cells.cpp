// Table areas: blocks are cut at the cell columns of the grid, and the pieces
// that belong to one cell are joined again.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cpict_info.h"                 // for CPICT_INFO
#include "records/circular_list.h"       // for list::unlink
#include "records/outline.h"             // for createOutline, removeOutline, sortOutlineByX/Y
#include "records/status.h"              // for kSuccess, kOutOfMemory
#include "layout/blocks/block_joins_loop.h"    // for joinRecords, Visit
#include "layout/blocks/block_output_refit.h"  // for refitBlock, refitBlocks
#include "layout/columns_tables/cell_grid.h"  // for hasCellGrid, cellCount, cellAt
#include "layout/columns_tables/column_joins.h"
#include "layout/components/layout_charsize.h"            // for robustTypicalValue
#include "layout/layout_context.h"             // for LayoutContext
#include "layout/lines/layout_strings.h"             // for appendOutlineNode
#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV
#include "morvash.h"                           // for MALLOC, FREE

namespace ostrane {

namespace {

using joins::Visit;

// Gaps narrower than this share of the character gap are no cell border, percent.
constexpr int kMinGapPercent = 50;
// A gap lies on a cell column when within this share of W of the cell's left edge, percent.
constexpr int kEdgeTolerancePercent = 150;
// A gap wide enough to split reaches this share of W ...
constexpr int kSplitGapPercentOfW = 110;
// ... or this share of the typical gap of the block, but at least half of W, percent.
constexpr int kSplitGapPercentOfTypical = 250;
constexpr int kSplitGapFloorPercentOfW = 50;
// Table blocks join within this distance, px (not scaled).
constexpr std::int32_t kReach = 1000;

// An array from the allocator, zero-filled, released with it.
template <class T>
class Buffer {
public:
    explicit Buffer(std::int32_t count)
        : bytes_(sizeof(T) * static_cast<std::size_t>(std::max(count, 1))), values_(static_cast<T*>(MALLOC(bytes_))) {
        if (values_ != nullptr) std::memset(static_cast<void*>(values_), 0, bytes_);
    }
    ~Buffer() { FREE(values_, bytes_); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    bool allocated() const { return values_ != nullptr; }
    T& operator[](std::int32_t i) { return values_[i]; }
    const T* data() const { return values_; }

private:
    std::size_t bytes_;
    T* values_;
};

struct Gap {
    std::int32_t left, right;
    std::int32_t width() const { return right - left + 1; }
};

bool liesInImage(const Outline& b, const CPICT_INFO* image) {
    return image != nullptr && b.left >= 0 && b.top >= 0 && b.right <= image->width && b.bottom <= image->height;
}

// Every box of every line of the block adds its height to the columns it
// covers (profile: one zeroed column per pixel of the block's width); each run
// of empty columns at least minWidth wide is a gap, stored left to right in
// gaps (room for width / 2 + 1). Returns the gap count.
int profileBlockGaps(const Outline& block, std::int32_t minWidth, Buffer<std::int32_t>& profile, Buffer<Gap>& gaps) {
    const std::int32_t width = widthOf(block);
    for (const Outline* line = block.subOutlines->next; line != block.subOutlines; line = line->next) {
        if (line->subOutlines == nullptr) continue;
        for (const Outline* box = line->subOutlines->next; box != line->subOutlines; box = box->next) {
            const bool overlapsStrictly = box->left < block.right && box->right > block.left &&
                                          box->top < block.bottom && box->bottom > block.top;
            if (!overlapsStrictly) continue;
            const std::int32_t from = std::max(box->left, block.left) - block.left;
            const std::int32_t to = std::min(box->right, block.right) - block.left;
            for (std::int32_t x = from; x <= to; ++x) profile[x] += heightOf(*box);
        }
    }
    int count = 0;
    for (std::int32_t x = 0; x < width;) {
        if (profile[x] != 0) {
            ++x;
            continue;
        }
        const std::int32_t start = x;
        while (x < width && profile[x] == 0) ++x;
        const Gap gap{block.left + start, block.left + x - 1};
        if (gap.width() >= minWidth) gaps[count++] = gap;
    }
    return count;
}

// Where the block is to be cut: *found tells whether a white gap wide enough
// lies on the left edge of a cell, *cut is then its middle.
int findCellColumnCut(const LayoutContext& context, const Outline& block, bool* found, std::int32_t* cut) {
    *found = false;
    const std::int32_t width = widthOf(block);
    Buffer<std::int32_t> profile(width);
    Buffer<Gap> gaps(width / 2 + 1);
    if (!profile.allocated() || !gaps.allocated()) return kOutOfMemory;
    const std::int32_t w = context.charWidth;
    const int count = profileBlockGaps(block, context.gapH * kMinGapPercent / 100, profile, gaps);
    if (count == 0) return kSuccess;

    Buffer<std::int32_t> widths(count);
    if (!widths.allocated()) return kOutOfMemory;
    for (int i = 0; i < count; ++i) widths[i] = gaps[i].width();
    double fraction = 0;
    const std::int32_t typical = robustTypicalValue(widths.data(), count, &fraction);
    const std::int32_t limit = std::max(typical * kSplitGapPercentOfTypical / 100, w * kSplitGapFloorPercentOfW / 100);
    const std::int32_t minSplit = std::min(w * kSplitGapPercentOfW / 100, limit);
    const std::int32_t tolerance = w * kEdgeTolerancePercent / 100;
    for (int i = 0; i < count; ++i) {
        if (gaps[i].width() < minSplit) continue;
        for (int k = 0; k < cellCount(context); ++k) {
            const std::int32_t v = cellAt(context, k).left;
            if (v - tolerance < gaps[i].right && gaps[i].left < v + tolerance) {
                *found = true;
                *cut = (gaps[i].left + gaps[i].right) / 2;
                return kSuccess;
            }
        }
    }
    return kSuccess;
}

// Moves the boxes of the line from the first whose centre lies right of x to
// `piece`: the whole line when that is its first box.
int moveLineRightOf(Outline* line, std::int32_t x, Outline* piece) {
    Outline* boxes = line->subOutlines;
    if (list::isEmpty(boxes)) return kSuccess;
    sortOutlineByX(boxes);
    Outline* first = boxes->next;
    while (first != boxes && (first->left + first->right) / 2 <= x) first = first->next;
    if (first == boxes) return kSuccess;
    if (ensureOutlineList(&piece->subOutlines) != kSuccess) return kOutOfMemory;
    if (first == boxes->next) {
        list::unlink(line);
        return appendOutlineNode(line, &piece->subOutlines);
    }
    Outline* rest = createOutline(&piece->subOutlines);
    if (rest == nullptr || ensureOutlineList(&rest->subOutlines) != kSuccess) return kOutOfMemory;
    rest->classCode = line->classCode;
    rest->mark = line->mark;
    rest->flag = line->flag;
    while (first != boxes) {
        Outline* following = first->next;
        list::unlink(first);
        appendOutlineNode(first, &rest->subOutlines);
        first = following;
    }
    return kSuccess;
}

int moveRightOf(Outline* block, std::int32_t x, Outline* piece) {
    Outline* lines = block->subOutlines;
    if (lines == nullptr) return kSuccess;
    for (Outline* line = lines->next; line != lines;) {
        Outline* following = line->next;
        if (moveLineRightOf(line, x, piece) != kSuccess) return kOutOfMemory;
        line = following;
    }
    return kSuccess;
}

}  // namespace

int splitBlockAtX(LayoutContext& context, Outline* block, std::int32_t x) {
    if (x < block->left || x > block->right) return kSuccess;
    Outline* piece = createOutline(&context.outlineLists[outlines]);
    if (piece == nullptr) return kOutOfMemory;
    piece->classCode = block->classCode;
    piece->mark = block->mark;
    piece->flag = block->flag;
    const int result = moveRightOf(block, x, piece);
    refitBlock(block);
    // A cut right of every box leaves the new block empty; it is no block.
    if (list::isEmpty(piece->subOutlines)) {
        removeOutline(piece);
    } else {
        refitBlock(piece);
    }
    return result;
}

int splitBlocksAtCellColumns(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (!hasCellGrid(context) || isEmptyList(head)) return kSuccess;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (list::isEmpty(block->subOutlines) || !liesInImage(*block, context.image)) continue;
        bool found = false;
        std::int32_t cut = 0;
        if (findCellColumnCut(context, *block, &found, &cut) != kSuccess) return kOutOfMemory;
        if (found && splitBlockAtX(context, block, cut) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int joinBlocksWithinReach(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const Outline* const* lists = context.outlineLists;
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline&, const Outline& c) {
        if (c.bottom < g.top - kReach || c.top > g.bottom + kReach || c.right < g.left - kReach ||
            c.left > g.right + kReach) {
            return Visit::PassOver;
        }
        const LayoutRect u = unite(g, c);
        if (anySeparatorMeetsRectV(lists[vSeparators], u) == 1 || anySeparatorMeetsRectH(lists[hSeparators], u) == 1) {
            return Visit::PassOver;
        }
        return Visit::Accept;
    });
    if (result != kSuccess) return result;
    sortOutlineByY(head);
    return refitBlocks(head);
}

int joinBlocksInSameCell(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (!hasCellGrid(context) || isEmptyList(head)) return kSuccess;
    for (int k = 0; k < cellCount(context); ++k) {
        const LayoutRect cell = cellAt(context, k);
        const std::int32_t left = std::min(cell.left, cell.right), right = std::max(cell.left, cell.right);
        const auto centreInCell = [&](const Outline& r) {
            const std::int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            return x >= left && x <= right && y >= cell.top && y <= cell.bottom;
        };
        const int result = joins::joinRecords(head, true, [&](const LayoutRect&, const Outline& b, const Outline& c) {
            if (!centreInCell(b)) return Visit::End;
            return centreInCell(c) ? Visit::Accept : Visit::PassOver;
        });
        if (result != kSuccess) return result;
    }
    return refitBlocks(head);
}

}  // namespace ostrane
