// The white gap between a line and a piece beside it, which line repair may
// only bridge when nothing stands in it.
#pragma once

#include "layout/layout_context.h"  // for LayoutRect

struct Outline;

namespace ostrane {

// The rectangle between two records side by side, over the rows both cover:
// from a's right edge to b's left edge when a ends left of b, else from b's
// right edge to a's left edge; edges in ascending order.
LayoutRect gapBetween(const Outline& a, const Outline& b);

// Whether a separator of listA, listB or listC (vertical, sorted by left edge;
// any may be null) meets the gap, or a line of `lines` other than the two
// records beside the gap, at least 70 % of a character high and a character
// wide, overlaps it.
bool gapIsBlocked(const LayoutRect& gap, const Outline* lines, const Outline* sideA, const Outline* sideB,
                  const LayoutContext& context, const Outline* listA, const Outline* listB, const Outline* listC);

}  // namespace ostrane
