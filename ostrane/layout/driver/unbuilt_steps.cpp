#include "layout/driver/unbuilt_steps.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "records/status.h"  // for kNotBuilt

namespace ostrane {

namespace {

constexpr std::array kSteps = {
    // Ruled lines.
    UnbuiltStep{"removeRuledLinesInPictures",
                "ruled lines found inside photographs and drawings are kept and may separate them"},
    // Columns.
    UnbuiltStep{"findColumnStarts",
                "areas other than tables join blocks without column starts (tables find theirs)"},
};

struct RunState {
    std::set<std::string_view> reported;
    UnbuiltStepReport report;
};

RunState& runState() {
    static RunState state;
    return state;
}

void writeToStandardError(void* /*user*/, const UnbuiltStep& step) {
    std::fprintf(stderr, "ostrane: not built: %s; %s\n", step.name, step.standIn);
}

}  // namespace

std::span<const UnbuiltStep> unbuiltSteps() { return kSteps; }

int reachUnbuiltStep(const char* name) {
    RunState& state = runState();
    for (const UnbuiltStep& step : kSteps) {
        if (std::strcmp(step.name, name) != 0) continue;
        if (state.reported.insert(step.name).second) {
            const UnbuiltStepReporter reporter =
                state.report.reporter != nullptr ? state.report.reporter : writeToStandardError;
            reporter(state.report.user, step);
        }
        break;
    }
    return kNotBuilt;
}

void beginUnbuiltStepRun() { runState().reported.clear(); }

UnbuiltStepReport setUnbuiltStepReport(UnbuiltStepReport report) {
    UnbuiltStepReport previous = runState().report;
    runState().report = report;
    return previous;
}

}  // namespace ostrane
