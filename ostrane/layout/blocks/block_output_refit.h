// Refitting the three-level block trees of the horizontal pipeline to their
// contents: a box's rectangle becomes the bounding box of its members.
#pragma once

struct Outline;

namespace ostrane {

// The record's rectangle becomes the bounding box of its members; with an
// empty member list it is left at (2147483647, 2147483647, 0, 0). Returns 1.
int fitBoxToMembers(Outline* record);
// Refits every line that has boxes, deletes the lines without boxes, then
// fits the block to its lines. Returns 1.
int refitBlock(Outline* block);
// refitBlock for every block with lines; blocks without lines are deleted.
// Returns 1.
int refitBlocks(Outline* blocks);

}  // namespace ostrane
