// The layout steps that are not built yet, named in one list. Such a step
// never reports success: it returns kNotBuilt, and where doing nothing would
// lose an area's text the nearest built path stands in for it. Reaching one
// is reported once per layout run with the step's name and what stood in;
// the step trace shows it as "not built".
#pragma once

#include <span>

namespace ostrane {

struct UnbuiltStep {
    const char* name;     // the step, as the trace names it
    const char* standIn;  // what happens instead
};

// Every step that is not built yet.
std::span<const UnbuiltStep> unbuiltSteps();

// Notes that the running layout reached the step `name` (one of the list) and
// reports it unless this run reported it already. Returns kNotBuilt.
int reachUnbuiltStep(const char* name);

// Starts a layout run: every step is reported again the first time it is reached.
void beginUnbuiltStepRun();

// Receives each reached step once per run. The default reporter writes
// "ostrane: not built: STEP; STAND-IN" on the standard error stream, so the
// probes and the program's log show it.
using UnbuiltStepReporter = void (*)(void* user, const UnbuiltStep& step);
struct UnbuiltStepReport {
    UnbuiltStepReporter reporter = nullptr;  // null: the default
    void* user = nullptr;
};
// Installs a reporter; returns the previous one.
UnbuiltStepReport setUnbuiltStepReport(UnbuiltStepReport report);

}  // namespace ostrane
