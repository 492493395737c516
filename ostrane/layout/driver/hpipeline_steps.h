// Runs the named steps of a pass in order: each step's result is traced, and
// after the first -111 the remaining steps are skipped.
#pragma once

#include <utility>

#include "records/status.h"  // for kSuccess, kOutOfMemory
#include "layout/driver/hpipeline_trace.h"

namespace ostrane {

class LayoutSteps {
public:
    explicit LayoutSteps(const LayoutContext& context) : context_(context) {}

    // Calls step(args...) unless an earlier step ran out of memory; returns
    // the step's result, or -111 when it was skipped.
    template <class Step, class... Args>
    int run(const char* name, Step&& step, Args&&... args) {
        if (status_ == kOutOfMemory) return kOutOfMemory;
        const int result = std::forward<Step>(step)(std::forward<Args>(args)...);
        if (result == kOutOfMemory) status_ = kOutOfMemory;
        traceLayoutStep(name, result, context_);
        return result;
    }

    bool failed() const { return status_ == kOutOfMemory; }
    int status() const { return status_; }

private:
    const LayoutContext& context_;
    int status_ = kSuccess;
};

}  // namespace ostrane
