// Reading order of the blocks of a horizontal area as a partial order sorted
// topologically. Block a goes before block b when
//  - their columns overlap and a stands above b (a heading over the columns
//    under it, a paragraph over the next one), or
//  - a lies left of b (their columns apart) and nothing stands between them in height
//    across both: no other block, no horizontal rule and no white band
//    across the area (a block read after a section break in the left column
//    does not go before the right column's block above the break).
// Blocks no rule orders go top down. A barrier (a block nothing stands
// beside) cuts the area: what stands above it goes before it, what stands
// below after it, and it stands between every pair it divides.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "records/circular_list.h"  // for list::isEmpty, list::unlink, list::linkBefore
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout/reading_order/reading_order.h"

namespace ostrane {

namespace {

constexpr int kHorzWhiteSpace = workList5;
constexpr std::int16_t kBarrier = 1;

// Two things share columns when they overlap by more than a quarter of the
// narrower one's width: the boxes of a turned page grow into the gutter and
// reach a few pixels into the neighbouring column, which shares none.
constexpr int kSharedColumnDivisor = 4;

bool overlapsColumns(int left, int right, const Fld& f) {
    const std::int64_t common = std::min(right, f.right) - std::max(left, f.left) + 1;
    const std::int64_t narrower = std::min(right - left, f.right - f.left) + 1;
    return common > 0 && common * kSharedColumnDivisor > narrower;
}
bool overlapsRows(const Fld& a, const Fld& b) { return a.top <= b.bottom && b.top <= a.bottom; }

// Whether a thing whose rows are top..bottom stands in the height between
// the upper and the lower block: its middle lies in the gap between them.
bool inGapBetween(int top, int bottom, const Fld& upper, const Fld& lower) {
    const int middle = top + (bottom - top) / 2;
    return middle > upper.bottom && middle < lower.top;
}

// Whether something stands between a and b (rows apart) across both: a
// horizontal rule or white band, another block, or a barrier (across all).
bool dividedBetween(const Fld& a, const Fld& b, const std::vector<const Fld*>& blocks, const LayoutContext& context) {
    const Fld& upper = a.bottom < b.top ? a : b;
    const Fld& lower = a.bottom < b.top ? b : a;
    const auto across = [&](int left, int right) { return overlapsColumns(left, right, a) && overlapsColumns(left, right, b); };
    for (const int id : {static_cast<int>(hSeparators), kHorzWhiteSpace}) {
        const Outline* list = context.outlineLists[id];
        if (list == nullptr) continue;
        for (const Outline* s = list->next; s != list; s = s->next) {
            const int top = std::min(s->top, s->bottom);
            const int bottom = std::max(s->top, s->bottom);
            if (inGapBetween(top, bottom, upper, lower) && across(s->left, s->right)) return true;
        }
    }
    for (const Fld* c : blocks) {
        if (c == &a || c == &b || !inGapBetween(c->top, c->bottom, upper, lower)) continue;
        if (c->laidOut == kBarrier || across(c->left, c->right)) return true;
    }
    return false;
}

// Whether a goes before b by a rule of the partial order; blocks lists the
// other blocks of the area (empty: only the separators divide).
bool precedes(const Fld& a, const Fld& b, const std::vector<const Fld*>& blocks, const LayoutContext& context) {
    if (a.laidOut == kBarrier || b.laidOut == kBarrier) {
        if (!overlapsRows(a, b)) return a.top < b.top;
    }
    if (overlapsColumns(a.left, a.right, b)) {
        // Blocks sharing more height than width stand side by side (a mark
        // glued to one reaches into its neighbour's column).
        if (overlapsRows(a, b) && sharesMoreHeightThanWidth(a, b)) return a.left + a.right < b.left + b.right;
        return a.top < b.top || (a.top == b.top && a.left < b.left);
    }
    if (a.left + a.right >= b.left + b.right) return false;
    return overlapsRows(a, b) || !dividedBetween(a, b, blocks, context);
}

bool higher(const Fld& a, const Fld& b) { return a.top < b.top || (a.top == b.top && a.left < b.left); }

}  // namespace

bool compareBlocksForOrder(const Fld& q, const Fld& p, const LayoutContext& context) {
    const std::vector<const Fld*> none;
    if (precedes(p, q, none, context)) return true;
    if (precedes(q, p, none, context)) return false;
    return higher(p, q);
}

int orderBlocks(Fld* blocks, LayoutContext& context) {
    if (list::isEmpty(blocks)) return kSuccess;
    if (markOrderBarriers(context, blocks) != kSuccess) return kOutOfMemory;
    std::vector<Fld*> nodes;
    std::vector<const Fld*> others;
    std::vector<std::vector<std::size_t>> successors;
    std::vector<int> predecessors;
    std::vector<char> read;
    try {
        for (Fld* f = blocks->next; f != blocks; f = f->next) nodes.push_back(f);
        others.assign(nodes.begin(), nodes.end());
        successors.resize(nodes.size());
        predecessors.assign(nodes.size(), 0);
        read.assign(nodes.size(), 0);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            for (std::size_t j = 0; j < nodes.size(); ++j) {
                if (i == j || !precedes(*nodes[i], *nodes[j], others, context)) continue;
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
            if (highest == nodes.size() || higher(*nodes[i], *nodes[highest])) highest = i;
            if (predecessors[i] == 0 && (next == nodes.size() || higher(*nodes[i], *nodes[next]))) next = i;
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
