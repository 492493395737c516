// The base list of a line and its lattice: joining consecutive base boxes,
// and the alternative chains that offer groups of base boxes to the engine
// as one character.
#pragma once

#include <cstdint>

struct Recg;

namespace ostrane {

// Mark of an alternative that the lattice added.
inline constexpr std::int16_t kLatticeMark = -2;

// The vertical twin: bottom edge, least left, greatest right.
int remakeBaseListV(Recg* start, Recg* end, std::uint32_t mask, int count);

// Groups the boxes after start by mask (bit j: box j joins box j + 1;
// positions 0 .. count; the walk stops at end). For every group of two or
// more boxes whose first box's chain has no alternative with the group's
// left and right edges, appends an alternative with the union rectangle, no
// result and mark -2, its next link at the box after the group.
// Returns 1 or -111.
int addLatticeAlternatives(Recg* start, Recg* end, std::uint32_t mask, int count);
// The vertical twin: top and bottom edges are compared.
int addLatticeAlternativesV(Recg* start, Recg* end, std::uint32_t mask, int count);

// Walks from start's next box; for i = 0 .. count - 1 while the walk has not
// reached end: when bit i of mask is set the current box absorbs the box
// after it (right edge, least top, greatest bottom; the absorbed box is
// released) and stays current, else the walk moves on. The joined box keeps
// the first box's result. Returns 1.
int joinBaseBoxes(Recg* start, Recg* end, std::uint32_t mask, int count);

// For every base box after start and before end, releases each alternative
// that repeats the rectangle of an earlier one in the same chain. Returns 1.
int removeRepeatedAlternatives(Recg* start, Recg* end);

}  // namespace ostrane
