// The vertical layout pipeline: the character components of a prepared area
// become vertical lines (read top to bottom), blocks of lines (read right to
// left), tiers and ordered fields.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Lays out one prepared area written vertically (direction 1 or 3, or 4 when
// still to be decided) into subResult's blockFlds, horzSeparators and
// vertSeparators; the rectangles where ruled lines were erased from
// characters go to subResult.erasedLines.
//   mode  in: LayoutMode: 0 full, 1 blocks only (stops once the blocks are
//         ordered fields, releasing the context lists), 100 stops after the
//         row and column lines, keeping the context for the caller
// Returns 1, or -111 when memory is short.
int runVertPipeline(LayoutContext& context, LayoutResult& subResult, int mode);

}  // namespace ostrane
