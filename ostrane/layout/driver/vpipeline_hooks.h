// Steps of the vertical pipeline that are not built yet (the list of
// unbuilt_steps.h). Each reports itself and returns kNotBuilt, so that the
// pipeline runs its full order of steps; a step's pass replaces its hook
// when it is built. Where doing nothing would lose the area's text, the hook
// does the least that keeps it: setBlockDirections marks every block
// vertical, so that the blocks become vertical text fields.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Row lines and the cell grid of vertical areas.
int buildVerticalCellGrid(LayoutContext& context);

// Merging vertical blocks by tiers, cells and overlap.
int splitBlocksAtRowEdges(LayoutContext& context);
int mergeBlocksPerCell(LayoutContext& context);

// Directions, splits and the final passes.
int setBlockDirections(LayoutContext& context);

// The horizontal blocks of a vertical area.
int relayoutHorizontalFields(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
