#include "layout/driver/vpipeline_hooks.h"

#include <cstdint>

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep
#include "layout/layout_context.h"
#include "records/outline.h"

namespace ostrane {

int splitBlocksAtRowEdges(LayoutContext& /*context*/) { return reachUnbuiltStep("splitBlocksAtRowEdges"); }
int mergeBlocksPerCell(LayoutContext& /*context*/) { return reachUnbuiltStep("mergeBlocksPerCell"); }

}  // namespace ostrane
