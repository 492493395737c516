// Tracing of the layout steps: a parameter of the drivers and pipelines that
// names every step as it ends, with the context it left. Off by default.
#pragma once

namespace ostrane {

struct LayoutContext;

// Called after every traced step with the step's name and result.
using LayoutTraceSink = void (*)(void* user, const char* step, int result, const LayoutContext& context);

struct LayoutTraceParams {
    LayoutTraceSink sink = nullptr;  // null: no trace
    void* user = nullptr;            // handed to the sink
};

// Process-wide like the other layout parameters: one layout runs at a time.
extern LayoutTraceParams layoutTraceParams;

// Reports the step to the sink when one is set.
void traceLayoutStep(const char* step, int result, const LayoutContext& context);

}  // namespace ostrane
