// Writing directions inside a mixed area: each block of an area that is
// mainly vertical (or mainly horizontal) gets its own direction, decided by
// measuring its characters and, where the measurements do not settle it, by
// laying it out both ways; the blocks of the other direction are then laid
// out again on their own by the other pipeline. The same trial layouts settle
// the direction of an area that page measurement left open.
#pragma once

#include <cstdint>

struct LayoutResult;
struct Outline;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Decides the direction of one block (three-level tree: block, lines,
// characters) of the context's area into its flag byte: 1 vertical, 0
// horizontal; left as it was when its characters give no size estimate.
// Returns 1, or -111 when memory runs out.
int decideBlockDirection(Outline& block, LayoutContext& context);

// The vertical pipeline's pass: table areas take the area's direction; a
// measured-vertical area decides block by block and joins and cleans the
// horizontal blocks; any other area's blocks are vertical. Returns 1 or -111.
int setBlockDirections(LayoutContext& context);

// The horizontal pipeline's twin: a measured-horizontal area decides block by
// block and joins and cleans the vertical blocks; a table area takes the
// area's direction; any other area's blocks are horizontal. Returns 1 or -111.
int setHorzBlockDirections(LayoutContext& context);

// Lays the rectangle out horizontally and then vertically (as a text area,
// ruby dropped, single column when asked) and writes into *direction 3
// (vertical) when the horizontal lines vary in height at least as much as the
// vertical lines in width, else 2; 2 when either layout gives no field.
// Returns 1 or -111.
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& rect, int singleColumn,
                                      LayoutContext& context);

// Table areas: lays the rectangle out as a table both ways and writes 3 or 2
// into the context's direction by which way the cells' lines come out more
// regular for their area; leaves it when the first layout gives no field.
// Returns 1 or -111.
int decideDirectionByTrialLayout(const LayoutRect& rect, LayoutContext& context);

// Every horizontal text field of a measured-vertical area (every vertical one
// of a measured-horizontal area) is laid out again as an area of its own,
// the fields it gives taking its place; fields that give nothing go. The
// fields are then numbered in list order. Returns 1 or -111.
int relayoutHorizontalFields(LayoutContext& context, LayoutResult& subResult);
int relayoutVerticalBlocks(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
