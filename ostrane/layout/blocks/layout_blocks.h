// Strings to blocks. On return the context's `outlines` list is a three-level
// tree: blocks (rectangle = bounding box of their lines, kind word = height
// class of the string that started them), their lines (`subOutlines`) and the
// lines' character boxes. Strings are never joined across a separator.
#pragma once

namespace ostrane {

struct LayoutContext;

// Table areas: joins only strings that overlap each other. Returns 1 or -111.
int mergeOverlappingStrings(LayoutContext& context);
// Other areas: joins lines that follow each other closely into paragraph
// blocks. Returns 1 or -111.
int groupStringsIntoBlocks(LayoutContext& context);

// Moves the lines of every block lying inside another block into that block.
// Returns 1, or -111 when memory runs out.
int absorbContainedBlocks(LayoutContext& context);
// Deletes every character box lying inside another box of the same line (the
// inner part of an enclosed character). Returns 1.
int dropContainedBoxes(LayoutContext& context);

}  // namespace ostrane
