// Passes over small and narrow boxes of a horizontal line: settling small
// and narrow pieces, and merging or marking narrow pairs.
#pragma once

namespace ostrane {

struct SegLine;

// Marks small undecided boxes that stand apart from their neighbours (30).
int markSmallPieces(SegLine& seg);
// Merges narrow pairs that read better together (60), marks the first box
// of two-box runs (80) and of pairs judged two characters (120).
// Returns 1, the engine's result of 0 or less, or -111.
int mergeNarrowPairs(SegLine& seg);
// Marks narrow undecided boxes that no neighbour can join (70).
int markNarrowPieces(SegLine& seg);

}  // namespace ostrane
