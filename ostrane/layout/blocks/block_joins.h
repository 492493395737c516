// Joining blocks and lines that belong to one text line, between line repair
// and the column search of the horizontal pipeline. The blocks are the
// three-level trees of the context's `outlines` list (blocks, lines, boxes).
// Each operation returns 1, or -111 when memory runs out.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutContext;

// Joins blocks standing side by side on one text line when their gap is below
// (gapH + charWidth) x pitchPercent / 100 (a fifth more in table areas) and no
// separator, frame edge, third block or table stands between them.
int joinBlocksOnALine(LayoutContext& context);

// Joins lines of a block that overlap horizontally and are at most 1.25 line
// heights tall together, unless a record of `obstacles` stands between them.
// The visit of a line's partners ends at the first line whose bottom lies
// less than 1.25 line heights below the line's top (any line above it or on
// its row), so only a pair exactly 1.25 line heights tall together joins.
int joinStackedLines(LayoutContext& context, Outline* obstacles);

// Joins lines of a block lying beside each other at most a character width
// apart, of similar height and with no other line in their band, unless a
// record of `obstacles` stands between them. The visit ends at the first line
// that starts less than lineSpacing - 1 below the line's bottom (any line
// above it or on its row), so with a line spacing of 2 px or more no pair
// meets the height limits.
int joinSideBySideLines(LayoutContext& context, Outline* obstacles);

// Joins blocks at most three characters wide and high into a block on their
// line within 2.3 character pitches, unless a separator, a frame edge, a white
// gap or a picture meets the union, or another block stands beside it. The
// block list ends sorted by top edge.
int absorbSmallBlocks(LayoutContext& context);

// Joins blocks that overlap horizontally and lie within a character height of
// each other vertically, unless a ruled-line separator, a vertical white gap
// or a frame edge meets their union; then refits the blocks and runs
// joinOverlappingBlocks.
int joinStackedBlocks(LayoutContext& context);

// Joins blocks that overlap (edges included) when their union is at most 1.1
// times the larger of the candidate and the block as it was before its visit,
// whatever separator lies between. The block list ends sorted by top edge and
// refitted.
int joinOverlappingBlocks(LayoutContext& context);

}  // namespace ostrane
