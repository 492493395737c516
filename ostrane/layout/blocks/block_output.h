// The last steps of the horizontal pipeline: they finish the blocks of the
// context's `outlines` list (a three-level tree: blocks, their lines in
// `subOutlines`, the lines' character boxes) and turn blocks, pictures and
// table regions into the fields of a sub-result. A block's flag byte holds
// its writing direction (0 horizontal, 1 vertical).
// All return 1, or -111 when memory is short, unless stated.
#pragma once

struct Fld;

namespace ostrane {

struct LayoutContext;

// In every line of a horizontal block, removes the boxes lying inside another
// box (edges included); the enclosing box takes over mark 1. Cannot fail.
int mergeNestedCharBoxes(LayoutContext& context);

// Splits a line whose one or two leading characters stand beside two or more
// rows of smaller text: the rows become lines of their own after it, the line
// keeps the leading characters, and a vertical white-space separator (class
// 2) is placed right of them.
// Notes:
//  1. Only lines of at least 7 boxes and at least twice the character height.
int splitLeadingTallChars(LayoutContext& context);

// Finds ruby lines (small lines just above a much taller line) and removes
// them from their block in a non-table area whose `deleteRuby` is set; a ruby
// line that stays gets lineMark 2. Blocks left without lines are removed and
// the others refitted. Cannot fail.
int markHorzRubyLines(LayoutContext& context);

// Layout purpose 2 only: every picture that meets no block becomes a block
// with one line of one box, all with the picture's rectangle.
int picturesToTextBlocks(LayoutContext& context);

// Appends one field per block, picture and table region to *blockFlds as the
// area type asks (text 'd', figure 'e', table group 'f' with cells 'g'), with
// their lines and character boxes, refits them and sorts the list by top.
//   blockFlds  in/out: the sub-result's output list; made when null
// Notes:
//  1. Blocks with more than 5000 lines get no lines; a line with 5001 or more
//     boxes is dropped.
//  2. On -111 the fields made so far stay in the list.
int blocksToFields(LayoutContext& context, Fld** blockFlds);
// The same for a vertical area: text fields carry the gap along the column
// (`gapV`) and the column width (`columnWidth`) as their character gap and
// line height, a line's boxes run top to bottom, and the fields are sorted
// by right edge, descending.
int outputVerticalBlocks(LayoutContext& context, Fld** blockFlds);

}  // namespace ostrane
