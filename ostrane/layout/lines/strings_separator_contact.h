// Whether a separator segment meets a rectangle, and on which side of it the
// rectangle lies when it does not. Separator lists hold one segment per
// record: left, top, right, bottom read as x1, y1, x2, y2.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutRect;

// Results of the contact tests besides 0 (no contact) and 1 (contact).
enum SegmentContact : int {
    kRectBelowSegment = 102,  // horizontal test: the rectangle lies wholly below
    kRectAboveSegment = 103,  // horizontal test: the rectangle lies wholly above
    kRectRightOfSegment = 100,
    kRectLeftOfSegment = 101,
};

// A horizontal segment (x1, y1)-(x2, y2) against a rectangle: 1 when it meets
// it, 0 when not, 102 or 103 when the rectangle lies 10 px or more below or
// above the whole segment. The rectangle's edges may come in either order.
int segmentMeetsRectH(int x1, int y1, int x2, int y2, const LayoutRect& rect);
// The same test with x and y exchanged: 100 wholly right, 101 wholly left.
int segmentMeetsRectV(int x1, int y1, int x2, int y2, const LayoutRect& rect);

// 1 when a record of the list (sorted by top edge) meets the rectangle; the
// walk ends with 0 at the first record the rectangle lies wholly above.
// 0 for a null list.
int anySeparatorMeetsRectH(const Outline* list, const LayoutRect& rect);
// Twin for a list sorted by left edge, ending where the rectangle lies wholly left.
int anySeparatorMeetsRectV(const Outline* list, const LayoutRect& rect);

}  // namespace ostrane
