// Steps of the vertical pipeline that are not built yet (the list of
// unbuilt_steps.h). Each reports itself and returns kNotBuilt, so that the
// pipeline runs its full order of steps; a step's pass replaces its hook
// when it is built. Where doing nothing would lose the area's text, the hook
// does the least that keeps it (vertical_stand_in.h):
//  1. setBlockDirections marks every block vertical.
//  2. outputVerticalBlocks turns the blocks into vertical text fields and
//     the pictures into figures.
#pragma once

struct Fld;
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

// Output, and the horizontal blocks of a vertical area.
int outputVerticalBlocks(LayoutContext& context, Fld** blockFlds);
int relayoutHorizontalFields(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
