// Passes over small and short boxes of a vertical line: settling small
// pieces and short pieces that no neighbour can join.
#pragma once

namespace ostrane {

struct SegLine;

// Marks short undecided boxes that stand apart from their neighbours (30).
int markSmallPiecesV(SegLine& seg);
// Merges short pairs that read better together (60), marks the first box of
// two-box runs (80) and of pairs judged two characters (120).
// Returns 1, the engine's result of 0 or less, or -111.
int mergeNarrowPairsV(SegLine& seg);
// Marks short undecided boxes that no neighbour can join (70).
int markNarrowPiecesV(SegLine& seg);

}  // namespace ostrane
