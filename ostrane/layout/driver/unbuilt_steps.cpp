#include "layout/driver/unbuilt_steps.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "records/status.h"  // for kNotBuilt

namespace ostrane {

namespace {

constexpr const char* kNoTableGrid = "no column or cell grid: the table's text is laid out as text blocks";
constexpr const char* kVerticalAsBuilt = "vertical blocks stay as the block steps made them";

constexpr std::array kSteps = {
    // Ruled lines.
    UnbuiltStep{"removeRuledLinesInPictures",
                "ruled lines found inside photographs and drawings are kept and may separate them"},
    // Writing direction and script.
    UnbuiltStep{"probeLatinScript", "the area keeps the language it was given"},
    UnbuiltStep{"decideDirectionByTrialLayout", "a table area keeps the direction its components suggest"},
    UnbuiltStep{"decideDirectionByTrialLayoutMixed", "the mixed area is laid out horizontally"},
    UnbuiltStep{"setHorzBlockDirections", "blocks keep the area's direction"},
    UnbuiltStep{"relayoutVerticalBlocks", "vertical blocks of a horizontal area stay horizontal"},
    // Columns, rows and the cell grid.
    UnbuiltStep{"findColumnStarts", "blocks join without column starts"},
    // Tables.
    UnbuiltStep{"layoutTableArea", "the table area is laid out as a text area"},
    UnbuiltStep{"splitNarrowCells", kNoTableGrid},
    UnbuiltStep{"cellsFromGrid", kNoTableGrid},
    UnbuiltStep{"regionsToTables",
                "table regions stay figures; a ruled grid with text inside is erased so that its text is laid out"},
    UnbuiltStep{"findCellBorders", kNoTableGrid},
    UnbuiltStep{"mergeCells", kNoTableGrid},
    UnbuiltStep{"alignCellText", kNoTableGrid},
    UnbuiltStep{"growGroupsToCells", kNoTableGrid},
    // Vertical writing.
    UnbuiltStep{"buildVerticalCellGrid", kNoTableGrid},
    UnbuiltStep{"splitBlocksAtRowEdges", kNoTableGrid},
    UnbuiltStep{"mergeBlocksPerCell", kNoTableGrid},
    UnbuiltStep{"setBlockDirections", "every block of a vertical area is vertical"},
    UnbuiltStep{"relayoutHorizontalFields", "horizontal blocks of a vertical area are read vertically"},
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
