/*
 * Decides by integer arithmetic whether a separator segment touches a rectangle, with 64-bit
 * products. The horizontal test first settles the clear misses by distance, then checks on which
 * side of the rectangle's corners the segment's line passes. The vertical test swaps x and y and
 * reuses it, so the geometry exists once. The list walks apply either test record by record and
 * rely on the sort order to stop early.
 */
#include "layout/lines/strings_separator_contact.h"

#include <algorithm>
#include <cstdint>

#include "records/outline.h"         // for Outline
#include "layout/layout_context.h"  // for LayoutRect

namespace ostrane {

namespace {

// Contact margin above and below a horizontal segment, px.
constexpr int kClearanceMargin = 10;

// Products of coordinates in 64 bits so that large pages cannot overflow.
using Wide = std::int64_t;

// The line through the segment against the rectangle, the segment starting
// at or right of the rectangle's left edge.
int meetsFromInside(Wide x1, Wide y1, Wide y2, Wide dx, Wide rT, Wide rB, Wide rR) {
    // Compares y2 with the height at x2 of the line from the start through the bottom right
    // corner. With start (10, 25), end (30, 15) and corner (20, 20), 5 * 20 / -10 - 15 + 25 = 0,
    // so it touches. The x1 != rR check prevents a division by zero.
    if (y1 > rT && y1 >= rB && x1 != rR) return (y1 - rB) * dx / (x1 - rR) - y2 + y1 >= 0;
    if (y1 <= rT && x1 != rR) return (y1 - rT) * dx / (x1 - rR) - y2 + y1 <= 0;
    // Reached when the start height is strictly between top and bottom, or when x1 equals rR.
    return 1;
}

}  // namespace

int segmentMeetsRectH(int x1, int y1, int x2, int y2, const LayoutRect& rect) {
    const Wide rT = std::min(rect.top, rect.bottom);
    const Wide rB = std::max(rect.top, rect.bottom);
    const Wide rL = std::min(rect.left, rect.right);
    const Wide rR = std::max(rect.left, rect.right);
    // The side is reported before any look at x, so the list walks can stop even at a record that
    // lies beside the rectangle. For a level segment at y 100, a top edge at 110 gives 102, while
    // 109 goes on to the tests below.
    if (rT >= std::max(y1, y2) + kClearanceMargin) return kRectBelowSegment;
    if (rB <= std::min(y1, y2) - kClearanceMargin) return kRectAboveSegment;
    // Strict comparisons: sharing just an edge coordinate in x is no contact.
    if (!(std::min(x1, x2) < rR && rL < std::max(x1, x2))) return 0;

    const Wide dx = Wide{x2} - x1;
    const Wide dy = Wide{y1} - y2;
    // Past this line x1 < rL < x2, so dx is positive and the signs of the corner products below
    // are reliable.
    if (x1 >= rL) return meetsFromInside(x1, y1, y2, dx, rT, rB, rR);
    if (rT < y1 && y1 < rB) {
        if (x2 >= rL && rT <= y2 && y2 <= rB) return 1;
        // Each such sum is dx times (line height at the corner's x minus the corner's y): negative
        // means the line passes above the corner.
        if ((y1 - rT) * dx + (x1 - rL) * dy < 0) return 0;
        return (y1 - rB) * dx + (x1 - rL) * dy <= 0;
    }
    if (y1 >= rB) {
        // A start at or below the bottom misses by passing above the top left corner or below the
        // bottom right one.
        if ((x1 - rL) * dy + (y1 - rT) * dx < 0) return 0;
        return (x1 - rR) * dy + (y1 - rB) * dx <= 0;
    }
    // Mirror case, starting at or above the top: the top right and bottom left corners decide.
    if ((x1 - rR) * dy + (y1 - rT) * dx < 0) return 0;
    return (x1 - rL) * dy + (y1 - rB) * dx <= 0;
}

int segmentMeetsRectV(int x1, int y1, int x2, int y2, const LayoutRect& rect) {
    // Swapping the axes turns "below" into "right" and "above" into "left", hence the renamed
    // results.
    const LayoutRect transposed{rect.top, rect.left, rect.bottom, rect.right};
    switch (const int result = segmentMeetsRectH(y1, x1, y2, x2, transposed)) {
    case kRectBelowSegment: return kRectRightOfSegment;
    case kRectAboveSegment: return kRectLeftOfSegment;
    default: return result;
    }
}

int anySeparatorMeetsRectH(const Outline* list, const LayoutRect& rect) {
    if (list == nullptr) return 0;
    for (const Outline* s = list->next; s != list; s = s->next) {
        const int result = segmentMeetsRectH(s->left, s->top, s->right, s->bottom, rect);
        if (result == 1) return 1;
        // Later records start at least as low, so the rectangle lies above them too; an unsorted
        // list could lose a contact here.
        if (result == kRectAboveSegment) return 0;
    }
    return 0;
}

int anySeparatorMeetsRectV(const Outline* list, const LayoutRect& rect) {
    if (list == nullptr) return 0;
    for (const Outline* s = list->next; s != list; s = s->next) {
        const int result = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, rect);
        if (result == 1) return 1;
        if (result == kRectLeftOfSegment) return 0;
    }
    return 0;
}

}  // namespace ostrane
