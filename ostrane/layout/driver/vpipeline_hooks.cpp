#include "layout/driver/vpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"      // for reachUnbuiltStep
#include "layout/driver/vertical_stand_in.h"  // for the stand-ins that keep the text
#include "records/status.h"                   // for kOutOfMemory

namespace ostrane {

int rowLinesFromLineEnds(LayoutContext& /*context*/, int /*noSplit*/) { return reachUnbuiltStep("rowLinesFromLineEnds"); }
int buildVerticalCellGrid(LayoutContext& /*context*/) { return reachUnbuiltStep("buildVerticalCellGrid"); }
int splitBlocksAtRowEdges(LayoutContext& /*context*/) { return reachUnbuiltStep("splitBlocksAtRowEdges"); }
int mergeBlocksInRuledCells(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeBlocksInRuledCells"); }
int joinAdjacentShortLines(LayoutContext& /*context*/) { return reachUnbuiltStep("joinAdjacentShortLines"); }
int mergeBlocksPerCell(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeBlocksPerCell"); }
int mergeShortStackedBlocks(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeShortStackedBlocks"); }
int mergeBlocksInTier(LayoutContext& /*context*/, int /*mode*/) { return reachUnbuiltStep("mergeBlocksInTier"); }
int mergeStackedBlocksInTier(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeStackedBlocksInTier"); }
int mergeNeighbouringBlocks(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeNeighbouringBlocks"); }
int mergeAllUnlessSeparated(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeAllUnlessSeparated"); }
int setBlockDirections(LayoutContext& context) {
    markBlocksVertical(context);
    return reachUnbuiltStep("setBlockDirections");
}
int splitTallBlocksIntoTiers(LayoutContext& /*context*/) { return reachUnbuiltStep("splitTallBlocksIntoTiers"); }
int splitBlocksIntoColumnGroups(LayoutContext& /*context*/) { return reachUnbuiltStep("splitBlocksIntoColumnGroups"); }
int outputVerticalBlocks(LayoutContext& context, Fld** blockFlds) {
    const int made = verticalBlocksToFields(context, blockFlds);
    return made == kOutOfMemory ? made : reachUnbuiltStep("outputVerticalBlocks");
}
int relayoutHorizontalFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("relayoutHorizontalFields"); }

}  // namespace ostrane
