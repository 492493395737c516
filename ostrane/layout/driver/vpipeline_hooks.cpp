/*
 * Each function passes its own name to reachUnbuiltStep and returns what that gives. Only
 * setBlockDirections also touches the context, and it does so before reporting.
 */
#include "layout/driver/vpipeline_hooks.h"

#include <cstdint>

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep
#include "layout/layout_context.h"
#include "records/outline.h"

namespace ostrane {

int buildVerticalCellGrid(LayoutContext& /*context*/) { return reachUnbuiltStep("buildVerticalCellGrid"); }
int splitBlocksAtRowEdges(LayoutContext& /*context*/) { return reachUnbuiltStep("splitBlocksAtRowEdges"); }
int mergeBlocksPerCell(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeBlocksPerCell"); }
// Every block is vertical.
int setBlockDirections(LayoutContext& context) {
    constexpr std::uint8_t kVerticalBlock = 1;
    // Without an outline list there is nothing to mark, but the step is still reported. The walk
    // ends at the list's head, which is no block.
    if (Outline* blocks = context.outlineLists[outlines]) {
        for (Outline* b = blocks->next; b != blocks; b = b->next) b->flag = kVerticalBlock;
    }
    return reachUnbuiltStep("setBlockDirections");
}
int relayoutHorizontalFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("relayoutHorizontalFields"); }

}  // namespace ostrane
