/*
 * Keeps the list of unbuilt layout steps and reports each one the first time a run reaches it. A
 * reached name is looked up in the list and, if the run has not recorded it yet, passed to the
 * installed reporter or else to standard error. Reported names and reporter live in one
 * process-wide state.
 */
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
    // Pictures of the ruled-line search.
    UnbuiltStep{"separatePicturesForKeisen",
                "a picture-sized component dense enough to be no ruled grid is taken as a picture without the "
                "area classifier's confirmation"},
    UnbuiltStep{"findPicturesOnReducedImage",
                "pictures are looked for among the full-size components only, not on the 1/8 reduced page"},
    UnbuiltStep{"mergePicturePieces", "each picture piece is judged on its own, pieces near each other are not joined"},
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
        // The name is recorded before the reporter is called, so reaching the step again in the
        // same run stays silent.
        if (state.reported.insert(step.name).second) {
            const UnbuiltStepReporter reporter =
                state.report.reporter != nullptr ? state.report.reporter : writeToStandardError;
            reporter(state.report.user, step);
        }
        break;
    }
    // A name that is not in the list is not reported but gets the same status.
    return kNotBuilt;
}

// Forgets the names alone; an installed reporter stays for later runs.
void beginUnbuiltStepRun() { runState().reported.clear(); }

UnbuiltStepReport setUnbuiltStepReport(UnbuiltStepReport report) {
    UnbuiltStepReport previous = runState().report;
    runState().report = report;
    return previous;
}

}  // namespace ostrane
