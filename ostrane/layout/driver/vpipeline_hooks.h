// Steps of the vertical pipeline that are not built yet (the list of
// unbuilt_steps.h). Each reports itself and returns kNotBuilt, so that the
// pipeline runs its full order of steps; a step's pass replaces its hook
// when it is built.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Merging vertical blocks by tiers, cells and overlap.
int splitBlocksAtRowEdges(LayoutContext& context);
int mergeBlocksPerCell(LayoutContext& context);

}  // namespace ostrane
