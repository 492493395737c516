// The passes of the vertical-writing pipeline that turn an area's character
// components into vertical lines (columns of characters read top to bottom)
// and the lines into blocks. They work on the context's `outlines` list:
// after groupVerticalLines every record is a line whose member list holds
// its characters; after the block builders every record is a block whose
// members are its lines. Lines and blocks are kept sorted by right edge,
// descending, so that the lists read right to left.
//
// Work lists of the context these passes use (as the horizontal pipeline):
//   workList5   horizontal white-space separators (tier separators, class 1)
//   workList7   horizontal frame edges; workList8 vertical frame edges
//   workList11  white gaps between tiers while they are found
//
// All return 1, or -111 when memory runs out (the lists then keep the work
// done so far), unless stated.
#pragma once

#include <cstdint>

struct LayoutResult;
struct Outline;

namespace ostrane {

struct LayoutContext;
struct TableLine;

// ---- Character outlines to vertical lines --------------------------------

// Groups the character outlines into vertical lines: narrow lines first in
// five width bands, then across bands, then joins contained lines and (table
// areas) side-by-side halves of characters or (other areas) picture
// components of line width.
//   joinDistance  px: the vertical gap allowed between a line and its next
//                 character for a line one character wide; it grows and
//                 shrinks with the line's width within 60 .. 150 %
// Notes:
//  1. A character width of 0 or less is set to 0.12 x dpi first.
//  2. Lines are never joined across a horizontal separator at least three
//     line widths long (or marked 1).
int groupVerticalLines(LayoutContext& context, int joinDistance);
// One width band of groupVerticalLines: only lines whose width lies strictly
// between lower and upper (px) grow, and a union wider than upper is refused.
int mergeVerticalLinesInWidthBand(LayoutContext& context, int joinDistance, int lower, int upper);
// Joins lines of any width whose union overlaps no third line.
int mergeVerticalLines(LayoutContext& context, int joinDistance);
// Every record lying wholly inside another gives it its members and goes.
int absorbContainedOutlines(Outline* list);
// Table areas: joins a line with the lines left of it that overlap it
// vertically and stand less than a character width apart.
int joinSideBySideParts(LayoutContext& context);
// Other areas: picture components of about a narrow line's width, just above
// or below it, become characters of the line.
int attachPicturesToNarrowLines(LayoutContext& context);

// ---- Characters touched by vertical ruled lines --------------------------

// A picture component made of a line's character and the vertical rule it
// touches (left of the line) is erased of its rule in `lineFreeImage`; the
// restored character outlines join the line, the component leaves `pictures`
// and the erased rectangle is appended to subResult.erasedLines.
// Notes:
//  1. While the line-removal library's call is not built, nothing is erased
//     and the component stays a picture (its pixels are not lost).
int restoreRuledLineTouchedChars(LayoutContext& context, LayoutResult& subResult);

// ---- Column width, column spacing and column clean-up --------------------

// Typical width of a text line into `columnWidth`: 1, or 0 when no line is
// fit to measure (the caller falls back to `charWidth`).
int estimateColumnWidth(LayoutContext& context);
// Typical blank between neighbouring lines into `columnSpacing`: 1, or 0
// when no pair of lines gives one (the caller falls back to `gapH`).
int estimateColumnSpacing(LayoutContext& context);
// Column class of every line in its class word: 2 ruby (narrow, beside a
// line reaching above and below it), 1 ordinary column, 0 wide group; every
// line of a table area is 1. Returns 1.
int classifyColumns(LayoutContext& context);
// Deletes the lines crowded with more than six small components per
// character cell (textures and pictures), with those components. Returns 1.
int removeTexturedLines(LayoutContext& context);
// Deletes the lines inside picture components that are tiny or stand in
// dark surroundings.
int removeLinesInsidePictures(LayoutContext& context);

// ---- White bands between tiers --------------------------------------------

// The blank above and below every line, between 0.8 and 24 vertical pitches
// high, into the gap list (workList11).
int findTierGapCandidates(LayoutContext& context);
// Chains the gaps of neighbouring lines into horizontal bands and keeps the
// bands wider than 3.7 horizontal pitches that no line crosses.
int chainTierGaps(LayoutContext& context);
// Two thin horizontal white-space separators (class 1) per band of `gaps`,
// 20 % (tall bands) to 40 % (low bands) in from its edges.
int addTierSeparators(const Outline* gaps, LayoutContext& context);
// Filters of the gap list; each frees the list when no gap is left. Return 1.
// Shortens every gap to the blank between the lines at least minSize high
// that reach into it; gaps lower than minHeight go.
int trimGapsByLines(LayoutContext& context, int minSize, int minHeight);
// Overlapping gaps become one: their horizontal union over their common
// height. The sorted form looks only as far as the gaps of the list reach.
int mergeOverlappingTierGapsSorted(LayoutContext& context);
int mergeOverlappingTierGaps(LayoutContext& context);
int dropNarrowGaps(LayoutContext& context, int minWidth);
// Gaps higher than seven vertical pitches go.
int dropTallGaps(LayoutContext& context);
// Gaps that a line of half a character size reaches into go.
int dropGapsCrossedByLines(LayoutContext& context);
// Gaps holding more than 2.5 small components per horizontal pitch go.
int dropGapsWithSmallOutlines(LayoutContext& context);

// ---- Vertical lines to blocks ---------------------------------------------

// Table areas: lines join into blocks only where they overlap both ways.
int buildVerticalTableBlocks(LayoutContext& context);
// Other areas: neighbouring lines within 1.5 column spacings (at least
// 1.5 mm) form one block unless a separator, a tier band or a frame edge
// separates them, or one is a wide group and the other is not.
int buildVerticalBlocks(LayoutContext& context);
// Mode 0 sorts the list by right edge descending; modes 1 and 2 sort every
// record's member list as well; other modes do nothing.
int sortBlockTree(Outline* list, int mode);
// A block lying wholly inside another gives it its lines.
int absorbContainedVerticalBlocks(LayoutContext& context);
// Deletes every character lying inside another character of its line. Returns 1.
int removeDuplicateCharacters(LayoutContext& context);

// ---- Lines inside blocks and small components -----------------------------

// For every block: joins the pieces of one line (mergeLinesInBlock; pieces
// one above the other more than two vertical pitches apart join only when
// both hold more than specks and neither is a single cell, a page number
// over a column, unless both are ruby runs; a piece is narrow, as a ruby
// run, by its widest character, whatever the skew of its box), then
// attaches picture components of line width (attachPicturesToBlockLines).
// listA..listC are horizontal separator lists the joins may not cross; any
// may be null.
int refineBlockLines(LayoutContext& context, const Outline* listA, const Outline* listB, const Outline* listC);
int mergeLinesInBlock(Outline* block, const LayoutContext& context, const Outline* listA, const Outline* listB,
                      const Outline* listC);
int attachPicturesToBlockLines(Outline* block, Outline* pictureList, const LayoutContext& context,
                               const Outline* listA, const Outline* listB, const Outline* listC);
// Small components near the blocks go to their nearest line when they lie
// within its band and a vertical pitch of one of its characters (else they
// go with the small list); then the overlapping characters of every line
// merge (minOverlap, maxSize px).
int attachSmallOutlinesToLines(LayoutContext& context, int minOverlap, int maxSize);
// Keeps only the small components near some block (class 1); deletes the rest.
int keepSmallOutlinesNearBlocks(LayoutContext& context);
// The candidate line with a character corner nearest the outline's centre;
// the first candidate when none is near.
Outline* nearestLineForOutline(const Outline& outline, const LayoutContext& context, Outline* const* candidates,
                               int count);
// Merges overlapping characters of a line: the number of records left, or
// -111 when sorting fails.
int mergeCharacterBoxes(Outline* list, int maxGap, int minOverlap, int maxSize);
// Deletes the blocks narrower or lower than 1.6 mm with the small components
// that overlap them. Returns 1.
int removeTinyBlocks(LayoutContext& context);

// ---- Joins across small gaps ----------------------------------------------

// Blocks stacked with a blank below 0.6 vertical pitch join.
int joinStackedVerticalBlocks(LayoutContext& context);
// Table areas: side-by-side lines of one column (within 1.25 column widths) join.
int joinSplitColumnsInBlocks(LayoutContext& context, const Outline* barriers);
// Lines of a block broken by a blank of at most a character height join.
int joinBrokenLines(LayoutContext& context, const Outline* barriers);
// Other areas: blocks one character high join the block just above or below.
int absorbShortBlocks(LayoutContext& context);

// ---- Row lines ---------------------------------------------------------------

// Empties the row lines (`hLines`) and puts one where many columns begin (the
// top of each tier: columns of ten characters or more; in tables of a third
// of a character) and a closing one below the last tier, across the content
// rectangle (`textExtent`, set by removeStrayBlocks); kind 20, flag 2. With
// maxLines 1 or more, that many tier tops at the most. Returns 1.
int rowLinesFromLineEnds(LayoutContext& context, int maxLines);
// Stable sort of line entries by y1.
void sortLinesByY(TableLine* lines, int count);
// The cell grid of a vertical table: the cells between consecutive row lines
// and column lines, stored column after column from the right, each column's
// cells top to bottom (the cell of row r and column c at r + c x rows).
// Returns 1 (nothing done with fewer than two lines either way) or -111.
int buildVerticalCellGrid(LayoutContext& context);

// ---- Merging blocks by tiers, cells and overlap ---------------------------
// Merging block S into R: R becomes the union, takes S's lines, S goes and
// R's scan starts again; R's lines are sorted when its scan ends.

// Blocks of one or two lines continue each other across a blank below 2.3
// vertical pitches when their widths and line widths are alike and no
// separator, frame edge, third block or table region is in the way.
int mergeShortStackedBlocks(LayoutContext& context);
// Neighbouring lines of a block whose union is narrower than 1.3 times the
// lines beside them and lower than three column widths join.
int joinAdjacentShortLines(LayoutContext& context);
// Blocks side by side within reach x the character width join when their
// union stays inside one tier of the row lines and meets no separator, third
// block, table region or picture.
int mergeBlocksInTier(LayoutContext& context, int reach);
// Stacked blocks of one tier (the union at most a sixth of the content
// height, the blank at most 2.3 vertical pitches; or two lines capping a
// column) join, and the lines of the result are merged again.
int mergeStackedBlocksInTier(LayoutContext& context);
// Blocks side by side within a character width join unless a separator or
// frame edge crosses their union; then mergeOverlappingBlocks.
int mergeNeighbouringBlocks(LayoutContext& context);
// Overlapping blocks whose union is at most 1.1 times the larger one join.
int mergeOverlappingBlocks(LayoutContext& context);
// Single-column areas: every block joins every other unless a separator
// crosses their union.
int mergeAllUnlessSeparated(LayoutContext& context);
// Tables: blocks within 1000 px of each other join unless a separator
// crosses their union, so that the text of a ruled cell is one block.
int mergeBlocksInRuledCells(LayoutContext& context);
// Tables: the blocks whose centres lie in one cell of the grid (`cellGrid`)
// become one block, the first of them from the top taking the others'
// lines. Nothing without a grid.
int mergeBlocksPerCell(LayoutContext& context);

// ---- Splitting blocks into tiers and column groups ------------------------

// Tables: a block reaching over two rows of the grid (`cellGrid`) is cut at
// the first white row band inside it that is high enough (a row gap, against
// the bands typical of the block) and lies within 1.5 character heights of
// a cell's top edge; the lower part is a new block, visited in its turn.
// Nothing without a grid.
int splitBlocksAtRowEdges(LayoutContext& context);
// Cuts the block at y: in every line, the characters from the first whose
// centre lies below y move into a new block appended to the list (a line
// whose characters all lie below y moves whole); both are refitted. Nothing
// when y lies outside the block.
int splitBlockAtY(LayoutContext& context, Outline* block, std::int32_t y);

// Vertical blocks at least 400 px (250 dpi) high with four lines
// or more are cut along the white rows between tiers; when only the rows
// found without the first line (or two) qualify, those lines, a heading
// running through the tiers, become a block of their own first.
int splitTallBlocksIntoTiers(LayoutContext& context);
// Vertical blocks at least 300 px (250 dpi) high with four lines or more are
// cut at white gutters at least three column pitches wide, one block per
// group of columns.
int splitBlocksIntoColumnGroups(LayoutContext& context);
// Cuts the block at the bands (top to bottom) after moving its first `lead`
// lines into a block of their own: each band takes the characters above it
// into a new block, and characters at least 0.8 mm high reaching into it go.
int splitBlockAtBands(Outline* block, const Outline* bands, LayoutContext& context, int lead);
// One new block per group of lines between consecutive gaps, from the right;
// the cut block is left without lines.
int splitBlockAtColumnGaps(Outline* block, const Outline* gaps, LayoutContext& context);

// ---- Final passes over the lines of vertical blocks (flag 1) --------------

// A character lying inside another of its line goes; the enclosing one takes
// over its mark 1. Returns 1.
int absorbContainedCharacters(LayoutContext& context);
// A line of at least 10 characters and two character widths whose first one
// or two characters span half its width is a heading over narrow columns:
// the characters below the heading are grouped into lines again (twice the
// line gap apart) and, when they make two or more lines no wider than half
// the line, follow the heading line in its block, with a horizontal
// white-space separator (class 1) below the heading.
int splitWideLines(LayoutContext& context);
// A line narrower than 60 % of the column width with at most 40 characters
// gets lineMark 2 (ruby) when a line to its left, overlapping it and more
// than 1.6 times as wide, reaches within half a column width of it (in an
// area that deletes ruby, and is no table, the line goes instead); other
// such lines get lineMark 1. Such a line of specks only (isSpeckSized) goes:
// it holds no kana. Returns 1.
int markRubyLines(LayoutContext& context);

// ---- Clean-up of blocks and lines ------------------------------------------
// Each returns 1, or -111 when the area classifier fails (deletions made stay).
// The classifier is the one string building asks (installedAreaClassifier);
// without one nothing is taken for a picture.

// Narrow lines of more than six specks per vertical pitch, and lines of one
// speck, go.
int removeNoiseLines(LayoutContext& context);
// Sets the content rectangle (`textExtent`: the union of the blocks that are
// not thin; tables with their separators; the area when the area asks for
// its whole extent) and deletes the blocks outside it or too small that the
// classifier calls pictures.
int removeStrayBlocks(LayoutContext& context);
// Blocks inside a picture (enlarged by half a column width) go when tiny or
// when the classifier calls them pictures; the class word of every block
// tells whether it lay inside a picture (1) or not (0).
int removeBlocksInPictures(LayoutContext& context);
// Blocks narrower or lower than a column width strictly inside a frame (a
// picture not confirmed as one) go.
int removeSmallBlocksInFrames(LayoutContext& context);
// In blocks at least 1.3 character heights high: lines thinner than 0.3 mm
// that the classifier calls pictures go ...
int removePictureLikeLines(LayoutContext& context);
// ... and lines whose characters are all at most 0.7 mm wide go.
int removeThinStrokeLines(LayoutContext& context);

}  // namespace ostrane
