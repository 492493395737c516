// Reading order of the blocks of an area as a partial order sorted
// topologically. The rules are written for a horizontal page; a vertical page
// is read by the same rules in its reading frame, the page turned a quarter
// so that frame x runs down the page and frame y leftwards: its tiers become
// the frame's columns, its columns (right to left) the frame's rows.
// In the frame, block a goes before block b when
//  - their columns overlap and a stands above b (a heading over the columns
//    under it, a paragraph over the next one), or
//  - a lies left of b (their columns apart) and nothing stands between them
//    in height across both: no other block, no rule along the rows and no
//    white band across the area (a block read after a section break in the
//    left column does not go before the right column's block above the
//    break).
// Blocks no rule orders go top down. A barrier (a block nothing stands
// beside in the frame) cuts the area: what stands above it goes before it,
// what stands below after it, and it stands between every pair it divides.
#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#include "records/circular_list.h"  // for list::isEmpty, list::unlink, list::linkBefore
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "fld_attr.h"  // for isHorizontalDirection
#include "layout/layout_context.h"
#include "layout/reading_order/reading_order.h"

namespace ostrane {

namespace {

constexpr int kHorzWhiteSpace = workList5;
constexpr int kVertWhiteSpace = workList6;
constexpr std::int16_t kBarrier = 1;

// Two things share columns when they overlap by more than a quarter of the
// narrower one's width: the boxes of a turned page grow into the gutter and
// reach a few pixels into the neighbouring column, which shares none.
constexpr int kSharedColumnDivisor = 4;

// A block in the reading frame.
struct FrameBlock {
    LayoutRect box;
    const Fld* field;
    bool barrier;
};

// The page's separators in the reading frame: those along its rows, which
// stand between blocks one above the other, and those along its columns,
// which stand between blocks side by side.
struct Frame {
    PageDirection direction;
    std::vector<LayoutRect> alongRows;
    std::vector<LayoutRect> alongColumns;
};

template <class Rect>
LayoutRect toFrame(const Rect& r, PageDirection direction) {
    const LayoutRect page{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                          std::max(r.top, r.bottom)};
    if (direction == PageDirection::kHorizontal) return page;
    return LayoutRect{page.top, -page.right, page.bottom, -page.left};
}

// The separator lists whose lines run along the frame's rows, then those
// along its columns.
struct SeparatorLists {
    std::array<int, 2> alongRows;
    std::array<int, 2> alongColumns;
};

SeparatorLists separatorLists(PageDirection direction) {
    const std::array<int, 2> horizontal{hSeparators, kHorzWhiteSpace};
    const std::array<int, 2> vertical{vSeparators, kVertWhiteSpace};
    if (direction == PageDirection::kHorizontal) return {horizontal, vertical};
    return {vertical, horizontal};
}

void appendFramed(std::vector<LayoutRect>& framed, const LayoutContext& context, const std::array<int, 2>& ids,
                  PageDirection direction) {
    for (const int id : ids) {
        const Outline* list = context.outlineLists[id];
        if (list == nullptr) continue;
        for (const Outline* s = list->next; s != list; s = s->next) framed.push_back(toFrame(*s, direction));
    }
}

Frame frameOf(const LayoutContext& context, PageDirection direction) {
    Frame frame{direction, {}, {}};
    const SeparatorLists lists = separatorLists(direction);
    appendFramed(frame.alongRows, context, lists.alongRows, direction);
    appendFramed(frame.alongColumns, context, lists.alongColumns, direction);
    return frame;
}

bool overlapsColumns(int left, int right, const LayoutRect& r) {
    const std::int64_t common = std::min(right, r.right) - std::max(left, r.left) + 1;
    const std::int64_t narrower = std::min(right - left, r.right - r.left) + 1;
    return common > 0 && common * kSharedColumnDivisor > narrower;
}
bool overlapsRows(const LayoutRect& a, const LayoutRect& b) { return a.top <= b.bottom && b.top <= a.bottom; }
bool touchesColumns(const LayoutRect& a, const LayoutRect& b) { return a.left <= b.right && b.left <= a.right; }

// Whether the overlap of two overlapping boxes is a larger share of the
// shorter one's height than of the narrower one's width: they stand side by
// side rather than one on the other.
bool sharesMoreHeightThanWidth(const LayoutRect& a, const LayoutRect& b) {
    const std::int64_t commonWidth = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
    const std::int64_t commonHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
    const std::int64_t narrower = std::min(a.right - a.left, b.right - b.left) + 1;
    const std::int64_t shorter = std::min(a.bottom - a.top, b.bottom - b.top) + 1;
    return commonHeight * narrower > commonWidth * shorter;
}

// A separator along the frame's columns (at least as high as wide) stands
// between blocks when a block in its rows reaches across it or blocks stand
// on both sides of it.
bool separatesBlocks(const LayoutRect& s, const std::vector<FrameBlock>& blocks) {
    if (heightOf(s) < widthOf(s)) return false;
    bool left = false;
    bool right = false;
    for (const FrameBlock& b : blocks) {
        if (!overlapsRows(s, b.box)) continue;
        if (touchesColumns(s, b.box)) return true;
        (b.box.right < s.left ? left : right) = true;
        if (left && right) return true;
    }
    return false;
}

// Barriers: blocks that no other block and no separator between blocks
// stands beside.
void markBarriers(std::vector<FrameBlock>& blocks, const Frame& frame) {
    std::vector<const LayoutRect*> separating;
    for (const LayoutRect& s : frame.alongColumns) {
        if (separatesBlocks(s, blocks)) separating.push_back(&s);
    }
    for (FrameBlock& b : blocks) {
        const auto besideIt = [&](const LayoutRect& r) { return overlapsRows(r, b.box); };
        const bool separatorBeside =
            std::any_of(separating.begin(), separating.end(), [&](const LayoutRect* s) { return besideIt(*s); });
        const bool blockBeside = std::any_of(blocks.begin(), blocks.end(), [&](const FrameBlock& other) {
            return &other != &b && besideIt(other.box);
        });
        b.barrier = !separatorBeside && !blockBeside;
    }
}

// Whether a thing whose rows are top..bottom stands in the height between
// the upper and the lower block: its middle lies in the gap between them.
bool inGapBetween(int top, int bottom, const LayoutRect& upper, const LayoutRect& lower) {
    const int middle = top + (bottom - top) / 2;
    return middle > upper.bottom && middle < lower.top;
}

// Whether something stands between a and b (rows apart) across both: a
// separator along the rows, another block, or a barrier (across all).
bool dividedBetween(const LayoutRect& a, const LayoutRect& b, const std::vector<FrameBlock>& blocks,
                    const Frame& frame) {
    const LayoutRect& upper = a.bottom < b.top ? a : b;
    const LayoutRect& lower = a.bottom < b.top ? b : a;
    const auto across = [&](int left, int right) {
        return overlapsColumns(left, right, a) && overlapsColumns(left, right, b);
    };
    for (const LayoutRect& s : frame.alongRows) {
        if (inGapBetween(s.top, s.bottom, upper, lower) && across(s.left, s.right)) return true;
    }
    for (const FrameBlock& c : blocks) {
        if (&c.box == &a || &c.box == &b || !inGapBetween(c.box.top, c.box.bottom, upper, lower)) continue;
        if (c.barrier || across(c.box.left, c.box.right)) return true;
    }
    return false;
}

bool isTextSetAcross(const Fld& f) { return f.attr.classCode == kClassText && isHorizontalDirection(f.attr.direction); }

// Whether a goes before b by a rule of the partial order; blocks lists the
// blocks of the area (empty: only the separators divide).
bool precedes(const FrameBlock& a, const FrameBlock& b, const std::vector<FrameBlock>& blocks, const Frame& frame) {
    const LayoutRect& p = a.box;
    const LayoutRect& q = b.box;
    if (a.barrier || b.barrier) {
        if (!overlapsRows(p, q)) return p.top < q.top;
    }
    if (overlapsColumns(p.left, p.right, q)) {
        // Blocks sharing more height than width stand side by side (a mark
        // glued to one reaches into its neighbour's column).
        if (overlapsRows(p, q) && sharesMoreHeightThanWidth(p, q)) return p.left + p.right < q.left + q.right;
        // Two pieces of one line set across on a vertical page (a caption
        // split at its wide space, nothing between them) read from the
        // page's left, the frame's bottom.
        if (frame.direction == PageDirection::kVertical && !overlapsRows(p, q) && isTextSetAcross(*a.field) &&
            isTextSetAcross(*b.field) && !dividedBetween(p, q, blocks, frame)) {
            return p.top > q.top;
        }
        return p.top < q.top || (p.top == q.top && p.left < q.left);
    }
    if (p.left + p.right >= q.left + q.right) return false;
    return overlapsRows(p, q) || !dividedBetween(p, q, blocks, frame);
}

bool higher(const FrameBlock& a, const FrameBlock& b) {
    return a.box.top < b.box.top || (a.box.top == b.box.top && a.box.left < b.box.left);
}

}  // namespace

bool compareBlocksForOrder(const Fld& q, const Fld& p, const LayoutContext& context) {
    const Frame frame = frameOf(context, PageDirection::kHorizontal);
    const FrameBlock earlier{toFrame(q, frame.direction), &q, q.laidOut == kBarrier};
    const FrameBlock later{toFrame(p, frame.direction), &p, p.laidOut == kBarrier};
    const std::vector<FrameBlock> none;
    if (precedes(later, earlier, none, frame)) return true;
    if (precedes(earlier, later, none, frame)) return false;
    return higher(later, earlier);
}

int orderBlocks(Fld* blocks, LayoutContext& context, PageDirection direction) {
    if (list::isEmpty(blocks)) return kSuccess;
    std::vector<Fld*> nodes;
    std::vector<FrameBlock> framed;
    std::vector<std::vector<std::size_t>> successors;
    std::vector<int> predecessors;
    std::vector<char> read;
    try {
        const Frame frame = frameOf(context, direction);
        for (Fld* f = blocks->next; f != blocks; f = f->next) {
            nodes.push_back(f);
            framed.push_back(FrameBlock{toFrame(*f, direction), f, false});
        }
        markBarriers(framed, frame);
        successors.resize(nodes.size());
        predecessors.assign(nodes.size(), 0);
        read.assign(nodes.size(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->laidOut = framed[i].barrier ? kBarrier : 0;
            for (std::size_t j = 0; j < nodes.size(); ++j) {
                if (i == j || !precedes(framed[i], framed[j], framed, frame)) continue;
                successors[i].push_back(j);
                ++predecessors[j];
            }
        }
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    // Of the blocks whose predecessors are all read, the highest goes next;
    // where the rules make a cycle (blocks overlapping both ways), the
    // highest block left breaks it.
    for (std::size_t count = 0; count < nodes.size(); ++count) {
        std::size_t next = nodes.size();
        std::size_t highest = nodes.size();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (read[i]) continue;
            if (highest == nodes.size() || higher(framed[i], framed[highest])) highest = i;
            if (predecessors[i] == 0 && (next == nodes.size() || higher(framed[i], framed[next]))) next = i;
        }
        if (next == nodes.size()) next = highest;
        read[next] = 1;
        for (const std::size_t j : successors[next]) --predecessors[j];
        list::unlink(nodes[next]);
        list::linkBefore(blocks, nodes[next]);
    }
    numberFldsOfKind(blocks, kClassText);
    numberFldsOfKind(blocks, kClassFigure);
    numberFldsOfKind(blocks, kClassGroup);
    return kSuccess;
}

}  // namespace ostrane
