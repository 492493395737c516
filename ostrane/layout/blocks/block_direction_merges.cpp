/*
 * Joins neighbouring text blocks and drops blocks that lie inside others, with the reading
 * direction in each block's flag steering most passes. The blocks form a circular list whose head
 * is no block itself, so walks start at head->next and stop at the head. The merging passes give
 * joinRecords a callback that judges each candidate against the group's rectangle, while the
 * absorbing passes walk the list themselves and remove blocks from it. Distances scale with the
 * character size in the context, and flags must be set before a pass that depends on direction.
 */
#include "layout/blocks/block_direction_merges.h"

#include "layout/blocks/block_joins_loop.h"  // for joinRecords, anyOtherOutlineOverlaps
#include "layout/layout_context.h"
#include "layout/lines/strings_area.h"               // for rectOf, overlaps, liesInside
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Blocks this far apart, in percent of the character size, still join.
constexpr int kNeighbourReachPercent = 140;
// A piece less than this many characters wide or high, percent ...
constexpr int kSmallPiecePercent = 230;
// ... and covering less than this share of its host is dropped.
constexpr double kSmallPieceAreaShare = 0.2;

struct Reach {
    int h;
    int v;
};

// Integer arithmetic truncates: a character width of 20 gives a horizontal reach of 28 pixels, a
// width of 21 gives 29.
Reach neighbourReach(const LayoutContext& context) {
    return {context.charWidth * kNeighbourReachPercent / 100, context.charHeight * kNeighbourReachPercent / 100};
}

LayoutRect widened(const LayoutRect& r, const Reach& reach) {
    return {r.left - reach.h, r.top - reach.v, r.right + reach.h, r.bottom + reach.v};
}

// Shared edges count as inside, so a block that exactly fills the outer rectangle passes.
bool inside(const Outline& inner, const LayoutRect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// A separator across the blocks' reading direction meets the rectangle:
// vertical text runs down and is cut by horizontal rules, horizontal text by
// vertical ones.
bool separatorAcross(const LayoutContext& context, BlockDirection direction, const LayoutRect& rect) {
    return direction == kBlockVertical ? anySeparatorMeetsRectH(context.outlineLists[hSeparators], rect) != 0
                                       : anySeparatorMeetsRectV(context.outlineLists[vSeparators], rect) != 0;
}

// One factor is widened before multiplying, so a large block's area does not overflow int.
long long areaOf(const Outline& r) { return static_cast<long long>(widthOf(r)) * heightOf(r); }

}  // namespace

void setAllBlockDirections(LayoutContext& context, BlockDirection direction) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return;
    for (Outline* b = blocks->next; b != blocks; b = b->next) b->flag = direction;
}

int mergeSameDirectionNeighbours(LayoutContext& context, BlockDirection direction) {
    const Reach reach = neighbourReach(context);
    const Outline* tableRegions = context.outlineLists[tables];
    return joins::joinRecords(
        context.outlineLists[outlines], false, [&](const LayoutRect& group, const Outline& b, const Outline& c) {
            // The direction of `b` is tested before any geometry, and a mismatch answers End
            // rather than passing over one candidate.
            if (b.flag != direction) return joins::Visit::End;
            // Just the group is widened, so the reach counts once across a gap, not once from each
            // side.
            if (c.flag != direction || !overlaps(widened(group, reach), c)) return joins::Visit::PassOver;
            const LayoutRect united = unite(group, c);
            // The test covers the whole united rectangle, not merely the gap: a rule or table
            // region touched by any part of the union prevents the join.
            if (separatorAcross(context, direction, united) ||
                joins::anyOtherOutlineOverlaps(tableRegions, united, &b, &c)) {
                return joins::Visit::PassOver;
            }
            return joins::Visit::Accept;
        });
}

int mergeVerticalNeighbours(LayoutContext& context) { return mergeSameDirectionNeighbours(context, kBlockVertical); }
int mergeHorizontalBlocks(LayoutContext& context) { return mergeSameDirectionNeighbours(context, kBlockHorizontal); }

int mergeBlocksNearby(LayoutContext& context) {
    const Reach reach = neighbourReach(context);
    return joins::joinRecords(context.outlineLists[outlines], false,
                              [&](const LayoutRect& group, const Outline&, const Outline& c) {
                                  // Containment is stricter than the overlap used by the
                                  // directional merge: a block that reaches into the widened group
                                  // but sticks out of it stays separate. Direction, separators and
                                  // tables play no part here.
                                  return inside(c, widened(group, reach)) ? joins::Visit::Accept
                                                                          : joins::Visit::PassOver;
                              });
}

void absorbIntoBlocksOf(LayoutContext& context, BlockDirection direction) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return;
    const int smallWidth = context.charWidth * kSmallPiecePercent / 100;
    const int smallHeight = context.charHeight * kSmallPiecePercent / 100;
    for (Outline* host = blocks->next; host != blocks; host = host->next) {
        if (host->flag != direction) continue;
        const LayoutRect rect = rectOf(*host);
        // A host crossed by a separator, or overlapped by a picture or table, absorbs nothing, so
        // blocks inside it survive this host.
        if (separatorAcross(context, direction, rect) ||
            joins::anyOtherOutlineOverlaps(context.outlineLists[pictures], rect, nullptr, nullptr) ||
            joins::anyOtherOutlineOverlaps(context.outlineLists[tables], rect, nullptr, nullptr)) {
            continue;
        }
        for (Outline* x = blocks->next; x != blocks; x = x->next) {
            if (x == host || !liesInside(*x, *host)) continue;
            // One short side is enough, but the area must be small too. With character width 20
            // the width limit is 46: a piece 40 by 300 covers 12000, below the 24000 allowed in a
            // host of 400 by 300, and counts as small.
            const bool small = (widthOf(*x) < smallWidth || heightOf(*x) < smallHeight) &&
                               static_cast<double>(areaOf(*x)) < kSmallPieceAreaShare * static_cast<double>(areaOf(*host));
            // A contained block of the host's own direction goes whatever its size; one of another
            // direction goes only if small.
            if (x->flag != direction && !small) continue;
            removeOutline(x);
            // The outer loop's step then moves from the head to the first block, and the break
            // keeps the inner loop from following the removed block's link. Each restart follows a
            // removal, so the walk ends.
            host = blocks;  // the walk starts again from the first block
            break;
        }
    }
}

void absorbIntoVerticalBlocks(LayoutContext& context) { absorbIntoBlocksOf(context, kBlockVertical); }
void absorbBlocksInHorizontalBlocks(LayoutContext& context) { absorbIntoBlocksOf(context, kBlockHorizontal); }

}  // namespace ostrane
