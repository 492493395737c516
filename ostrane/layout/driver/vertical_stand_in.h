// Stand-in for the vertical layout pipeline until it is built: the area's
// character components are grouped into columns by a plain search, so that a
// vertical page still gives its text in reading order (tiers top to bottom,
// columns right to left, characters top to bottom).
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Tiers are the horizontal white bands' complement; columns are the runs of
// covered x within a tier, split where they are white for a character
// height; neighbouring columns of a tier closer than a character width form
// one block. The blocks become vertical text fields of subResult (with the
// area's pictures as figures), in reading order, and the result clean-up
// runs. Returns 1 or -111.
int layOutVerticalColumns(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
