// The last block passes of the horizontal pipeline before block output:
// blocks in dark surroundings and lines that are no characters go, a single
// column becomes one block wherever no separator runs, and blocks too wide or
// too tall are cut at white columns and white rows. The blocks are the
// three-level trees of the context's `outlines` list (blocks, lines, boxes);
// a block's class word marks the blocks already cut by a splitting pass and
// a non-zero flag byte keeps a block whole. Each operation returns 1, or -111
// when memory runs out or a step it calls fails.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutContext;

// Deletes the blocks at least 1.6 characters wide or high that are lighter
// than their surroundings grown by 5 mm when those are more than half black,
// and, of the others, those more than 70 % black that the area classifier
// calls figures.
int dropDarkBlocks(LayoutContext& context);

// Joins every pair of blocks whose union no ruled-line separator meets.
int joinBlocksUnlessSeparated(LayoutContext& context);

// Deletes the lines of one nearly square box whose first candidate the
// engine scores above 1700, and the sparse lines over a figure that the
// classifier calls pictures; then refits the blocks. An engine that cannot be
// set up or fails ends the pass with 1 at once, without a refit.
int dropNonCharacterLines(LayoutContext& context);

// Deletes the lines that are pieces of a page edge or of the fold of a book
// spread: narrow upright lines (at most half a character wide, or at least
// two characters high and three times higher than wide) and the wider pieces
// where edges merge (up to a character wide, a third higher than wide) whose
// centres chain within a character width of each other, split into stacks
// at gaps of more than a character height; a stack of at least three narrow
// pieces that covers four character heights and 60 % of the height it spans
// is an edge, and every line up to one and a half characters wide within a
// character width of it goes; then refits the blocks.
int dropPageEdgeLines(LayoutContext& context);

// Cuts the blocks at least 2 inches wide with four lines or more at the white
// columns near their middle.
int splitWideBlocks(LayoutContext& context);

// Cuts the blocks at least 1.2 inches wide with four lines or more at white
// rows at least three line pitches high.
int splitTallBlocks(LayoutContext& context);

// White columns of a block, left to right, each spanning the block's height,
// found from the boxes of its lines after the first `skip` ones; nothing when
// skip is at least the number of lines less one. Only gaps wider than 1.3
// character pitches whose centre lies outside the block's outer fifths and
// within 3 character widths of its centre (or of a column line) are kept,
// narrowed by 30 % on both sides. *gaps is a new list, or null when none is
// kept. Returns 1 or -111.
int findBlockColumnGaps(Outline** gaps, const Outline& block, const LayoutContext& context, int skip);

// The same for white rows across a block's width: bands higher than 1.15
// line pitches, outside the top and bottom fifths and within 3 character
// heights of the block's centre (or of a row line), shrunk by 30 % at both
// ends.
int whiteRowsForTierSplit(Outline** rows, const Outline& block, const LayoutContext& context, int skip);

// Cuts block at the gaps (left to right): its first `lead` lines become a
// block of their own, then each gap takes the boxes left of it into a new
// block and drops the boxes at least 0.8 mm tall reaching into it. The new
// blocks are appended to `blocks`, all marked as cut; the blocks are refitted.
int splitBlockAtGaps(Outline* blocks, Outline* block, const Outline* gaps, int lead, const LayoutContext& context);

// Moves block's lines, row by row, into new blocks appended to `blocks`: the
// lines above each row's middle, then the lines below the last row. The
// emptied block stays for the caller to delete.
int splitBlockAtRows(Outline* blocks, Outline* block, const Outline* rows);

}  // namespace ostrane
