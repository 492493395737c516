// The block passes that follow the direction decision of a mixed area: blocks
// of one direction that lie close join, blocks inside another block widened
// by 1.4 characters join it, and small pieces lying inside a block of the
// other direction's text (a page number in a column, a stray mark in a
// caption) are dropped with their characters. A block's direction is its
// flag byte. Each pass restarts its walk after every change.
#pragma once

#include <cstdint>

namespace ostrane {

struct LayoutContext;

// The direction of a block in its flag byte; block output copies it into the
// field's direction.
enum BlockDirection : std::uint8_t { kBlockHorizontal = 0, kBlockVertical = 1 };

// Every block of the list gets the direction.
void setAllBlockDirections(LayoutContext& context, BlockDirection direction);

// Joins two blocks of the given direction when one meets the other widened by
// 1.4 character heights up and down and 1.4 character widths left and right,
// unless a separator across their reading direction (horizontal for vertical
// blocks, vertical for horizontal ones) meets the union, or a table region
// overlaps it. Lines of the joined block go to the end. Returns 1 or -111.
int mergeSameDirectionNeighbours(LayoutContext& context, BlockDirection direction);
// The two uses by name: vertical blocks of a horizontal area, horizontal
// blocks of a vertical area.
int mergeVerticalNeighbours(LayoutContext& context);
int mergeHorizontalBlocks(LayoutContext& context);

// Joins into each block, of either direction, every block lying wholly inside
// it widened by 1.4 characters. Returns 1 or -111.
int mergeBlocksNearby(LayoutContext& context);

// For each block of the given direction, deletes (with lines and characters)
// every other block wholly inside it that has the same direction, or is less
// than 2.3 characters wide or high and covers less than a fifth of it; only
// when no separator across the reading direction meets the block and no
// picture or table region overlaps it. The host keeps its rectangle.
void absorbIntoBlocksOf(LayoutContext& context, BlockDirection direction);
void absorbIntoVerticalBlocks(LayoutContext& context);
void absorbBlocksInHorizontalBlocks(LayoutContext& context);

}  // namespace ostrane
