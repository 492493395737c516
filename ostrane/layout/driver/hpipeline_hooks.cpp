#include "layout/driver/hpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep

namespace ostrane {

int textAreaColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return reachUnbuiltStep("findColumnStarts"); }

}  // namespace ostrane
