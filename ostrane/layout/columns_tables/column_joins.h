// The last block joins of the horizontal pipeline, once the column entries
// (`vLines`) and, in table areas, the cell grid exist: table blocks are split
// at the cell columns and joined within their cells; elsewhere blocks side by
// side on one text line or close together within one column join. The blocks
// are the three-level trees of the context's `outlines` list (blocks, lines,
// boxes). Joining C into B makes B's rectangle the union and moves C's lines
// to the end of B's line list; the visit of candidates then restarts at the
// first block. Each operation returns 1, or -111 when memory runs out (the
// area is to be abandoned).
#pragma once

#include <cstdint>

struct Outline;

namespace ostrane {

struct LayoutContext;

// Deletes the horizontal and vertical separators lying strictly inside a block.
int dropSeparatorsInsideBlocks(LayoutContext& context);

// Table areas: splits each block at the first white gap of its box profile
// that is wide enough and lies on the left edge of a cell of the grid.
// Nothing without a cell grid of at least two entries of each kind.
int splitBlocksAtCellColumns(LayoutContext& context);

// Splits the block at x: the boxes whose centre lies right of x move to a new
// block appended to the list (with the block's kind word, mark word and flag),
// a line whose boxes all lie right of x moving whole; both are refitted.
// Nothing when x lies outside the block or no box lies right of x.
int splitBlockAtX(LayoutContext& context, Outline* block, std::int32_t x);

// Table areas without row and column gaps: joins blocks within 1000 px of each
// other unless a ruled separator meets their union.
int joinBlocksWithinReach(LayoutContext& context);

// Table areas: joins the blocks whose centres lie in one cell of the grid.
int joinBlocksInSameCell(LayoutContext& context);

// Joins two neighbouring lines of a block that together are hardly taller than
// the lines around them. The blocks end sorted by top edge.
int joinLinePairs(LayoutContext& context);

// Joins a block with a small neighbour on its line (a mark or a broken
// character) or a close neighbour that keeps the union within a third of the
// text width and crosses no column entry.
int joinNeighbourBlocksOnALine(LayoutContext& context);

// Joins blocks of one or two lines of similar height standing side by side.
// The blocks end refitted and sorted by top edge.
int joinShortBlocksOnALine(LayoutContext& context);

// Joins blocks side by side within one column (between two consecutive column
// entries) whose gap is at most 0.32 inch. Nothing with fewer than two
// column entries.
int joinBlocksWithinColumn(LayoutContext& context);

}  // namespace ostrane
