// Repair of the lines inside the blocks of the horizontal pipeline (the
// context's `outlines` list as blocks > lines > boxes): pieces of one text line
// are joined, picture components of line height become boxes of their line,
// noise blocks go, and the small components set aside (dots, accents,
// punctuation) are handed to the line they belong to. The refit operations
// that keep rectangles equal to their contents are in block_output_refit.h.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutContext;

// Deletes the blocks too small to be text and the tall stacks of very narrow
// lines, with the small components lying on a deleted block. Clears every
// block's mark word. Returns 1.
int dropNoiseBlocks(LayoutContext& context);

// Sorts the blocks by top edge; in every block with a member list joins the
// pieces of its lines (joinLinePieces), then gives it the picture components
// of line height lying inside it (attachSetAsideToLines).
//   listA, listB, listC  in: vertical separators sorted by left edge that no
//                        join may cross; any may be null
// Returns 1, or -111 when memory runs out (the area is to be abandoned).
int repairBlockLines(LayoutContext& context, Outline* listA, Outline* listB, Outline* listC);

// Joins the pieces of one text line inside a block: broken characters, small
// pieces within a line's height, single boxes and line pieces side by side
// unless a separator or another tall line lies between them. The lines are
// sorted by top edge before and after. Returns 1 or -111.
int joinLinePieces(Outline* block, const LayoutContext& context, const Outline* listA, const Outline* listB,
                   const Outline* listC);

// Gives each component of the picture list that lies inside the block and is
// about as high as one of its lines to the first such line beside it: as the
// components of the page image inside it when `altImage` has bits, else as one
// box. The component leaves the picture list. Returns 1 or -111.
int attachSetAsideToLines(Outline* block, Outline* pictureList, const LayoutContext& context, const Outline* listA,
                          const Outline* listB, const Outline* listC);

// In every line of every block, drops the specks and dust (up to half a
// character both ways) beyond the line's text (its boxes that are no specks
// nor dust) past a gap wider than a speck may reach, with
// nothing but specks beyond, and refits the lines and blocks that lost any.
// Specks chained at most that far apart (a leader) stay. Returns 1.
int dropFarSpecks(LayoutContext& context);

// Deletes the small components that lie near no block; the ones kept are
// sorted by top edge and carry kind word 1. Returns 1 or -111.
int dropFarSmallComponents(LayoutContext& context);

// Drops the far small components, gives each remaining one of noise size or
// more to the best line near it, then refits the blocks. Components that fit
// no line stay in `smallOutlines`. Returns 1 or -111.
int attachSmallComponents(LayoutContext& context);

// The line of candidates[0..count-1] (count >= 1) that the component belongs
// to: in alphabetic areas a dot over a narrow stem or the nearer of two tall
// boxes decides, else the line with the nearest box corner, weighted against
// lines the component lies outside of and lines of odd height.
Outline* chooseLineForComponent(const LayoutContext& context, const Outline& component, Outline* const* candidates,
                                int count);

}  // namespace ostrane
