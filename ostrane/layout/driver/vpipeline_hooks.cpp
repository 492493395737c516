#include "layout/driver/vpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"      // for reachUnbuiltStep
#include "layout/driver/vertical_stand_in.h"  // for the stand-ins that keep the text
#include "records/status.h"                   // for kOutOfMemory

namespace ostrane {

int buildVerticalCellGrid(LayoutContext& /*context*/) { return reachUnbuiltStep("buildVerticalCellGrid"); }
int splitBlocksAtRowEdges(LayoutContext& /*context*/) { return reachUnbuiltStep("splitBlocksAtRowEdges"); }
int mergeBlocksPerCell(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeBlocksPerCell"); }
int setBlockDirections(LayoutContext& context) {
    markBlocksVertical(context);
    return reachUnbuiltStep("setBlockDirections");
}
int outputVerticalBlocks(LayoutContext& context, Fld** blockFlds) {
    const int made = verticalBlocksToFields(context, blockFlds);
    return made == kOutOfMemory ? made : reachUnbuiltStep("outputVerticalBlocks");
}
int relayoutHorizontalFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("relayoutHorizontalFields"); }

}  // namespace ostrane
