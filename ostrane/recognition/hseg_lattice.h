// The lattice of merge choices left to the field's engine: runs of undecided
// boxes between settled ones get alternative boxes for every way of joining
// neighbours into one character that stays within the widest group.
#pragma once

namespace ostrane {

struct SegLine;

// Horizontal lines: groups span at most the working table's share of the
// character width. Returns 1, the engine's result of 0 or less, or -111.
int buildCombinationLattice(SegLine& seg);
// Vertical lines: groups span at most a share of the character height.
int buildCombinationLatticeV(SegLine& seg);

}  // namespace ostrane
