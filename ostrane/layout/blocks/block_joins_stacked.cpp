// Paragraph blocks of one column: blocks stacked within a character height of
// each other join unless a separator runs between them, and a block that
// overlaps another while hardly growing it (a piece of a line that a white
// gap kept out of its paragraph) joins it whatever lies between.
#include <algorithm>
#include <cstdint>

#include "records/outline.h"                    // for sortOutlineByY
#include "records/status.h"                     // for kSuccess
#include "layout/blocks/block_joins.h"
#include "layout/blocks/block_joins_loop.h"           // for joinRecords, Visit
#include "layout/blocks/block_output_refit.h"         // for refitBlocks
#include "layout/layout_context.h"             // for LayoutContext, the list ids
#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH, anySeparatorMeetsRectV

namespace ostrane {

namespace {

using joins::overlapsHorizontally;
using joins::Visit;

// Overlapping blocks join when their union is at most this much larger than
// the larger of the two.
constexpr double kOverlapGrowth = 1.1;

double areaOf(const LayoutRect& r) { return static_cast<double>(widthOf(r)) * heightOf(r); }

bool separatorMeets(const LayoutContext& context, const LayoutRect& u) {
    const Outline* const* lists = context.outlineLists;
    return anySeparatorMeetsRectV(lists[vSeparators], u) == 1 || anySeparatorMeetsRectH(lists[hSeparators], u) == 1 ||
           anySeparatorMeetsRectV(lists[kVertWhiteSpaceList], u) == 1 ||
           anySeparatorMeetsRectH(lists[kHorzFrameEdgeList], u) == 1 ||
           anySeparatorMeetsRectV(lists[kVertFrameEdgeList], u) == 1;
}

}  // namespace

int joinOverlappingBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    sortOutlineByY(head);
    // The block keeps its own rectangle until its visit ends, so b is its area before the visit.
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline& b, const Outline& c) {
        if (!overlaps(g, c)) return Visit::PassOver;
        const double larger = std::max(areaOf(rectOf(c)), areaOf(rectOf(b)));
        return areaOf(unite(g, c)) <= kOverlapGrowth * larger ? Visit::Accept : Visit::PassOver;
    });
    if (result != kSuccess) return result;
    sortOutlineByY(head);
    return refitBlocks(head);
}

int joinStackedBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    const std::int32_t h = context.charHeight;
    sortOutlineByY(head);
    const int result = joins::joinRecords(head, true, [&](const LayoutRect& g, const Outline&, const Outline& c) {
        if (c.bottom < g.top - h || c.top > g.bottom + h || !overlapsHorizontally(g, c)) return Visit::PassOver;
        return separatorMeets(context, unite(g, c)) ? Visit::PassOver : Visit::Accept;
    });
    if (result != kSuccess) return result;
    sortOutlineByY(head);
    refitBlocks(head);
    return joinOverlappingBlocks(context);
}

}  // namespace ostrane
