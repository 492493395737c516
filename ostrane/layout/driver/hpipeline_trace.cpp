/*
 * Holds the process-wide trace settings and passes each finished step to the sink, if set.
 */
#include "layout/driver/hpipeline_trace.h"

namespace ostrane {

LayoutTraceParams layoutTraceParams;

void traceLayoutStep(const char* step, int result, const LayoutContext& context) {
    if (layoutTraceParams.sink != nullptr) layoutTraceParams.sink(layoutTraceParams.user, step, result, context);
}

}  // namespace ostrane
