// The horizontal layout pipeline: the character components of a prepared area
// become strings, lines, blocks and ordered fields.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Lays out one prepared area written horizontally (direction 0 or 2) into
// subResult's blockFlds, horzSeparators and vertSeparators.
//   mode  in: LayoutMode: 0 full, 1 blocks only (stops once the blocks are
//         fields, releasing the context lists), 100 stops after the column
//         and row lines, keeping the context for the caller
// Returns 1, or -111 when memory is short.
int runHorzPipeline(LayoutContext& context, LayoutResult& subResult, int mode);

}  // namespace ostrane
