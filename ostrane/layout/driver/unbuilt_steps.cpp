#include "layout/driver/unbuilt_steps.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "records/status.h"  // for kNotBuilt

namespace ostrane {

namespace {

constexpr const char* kNoRuledLines = "the area is laid out without ruled lines";
constexpr const char* kNoTableGrid = "no column or cell grid: the table's text is laid out as text blocks";

constexpr std::array kSteps = {
    // Ruled lines.
    UnbuiltStep{"extractPageRuledLines",
                "no ruled lines are found; a ruled grid with text inside is erased so that its text is laid out"},
    UnbuiltStep{"extractRuledLinesInRect", "no ruled lines are found in the rectangle"},
    UnbuiltStep{"deleteLineRestoreTouchedCharacter", "ruled lines touching characters stay in the image"},
    UnbuiltStep{"callerSeparatorsToOutlines", "separators the caller drew are not taken into the area"},
    UnbuiltStep{"removeUnderlines", "underlines stay as components"},
    UnbuiltStep{"copyRuledLineSet", kNoRuledLines},
    UnbuiltStep{"markAllSegments", kNoRuledLines},
    UnbuiltStep{"markUnderlinedStrings", kNoRuledLines},
    UnbuiltStep{"filterSegmentsAgainstText", kNoRuledLines},
    UnbuiltStep{"segmentsToSeparators", kNoRuledLines},
    UnbuiltStep{"removeCrossingComponents", kNoRuledLines},
    UnbuiltStep{"separatorsToFields", kNoRuledLines},
    UnbuiltStep{"recoverUnderlinedText", "characters cut by ruled lines are not put back"},
    UnbuiltStep{"findDottedSeparators", "dotted lines are not separators"},
    // Writing direction and script.
    UnbuiltStep{"probeLatinScript", "the area keeps the language it was given"},
    UnbuiltStep{"decideDirectionByTrialLayout", "a table area keeps the direction its components suggest"},
    UnbuiltStep{"decideDirectionByTrialLayoutMixed", "the mixed area is laid out horizontally"},
    UnbuiltStep{"setHorzBlockDirections", "blocks keep the area's direction"},
    UnbuiltStep{"relayoutVerticalBlocks", "vertical blocks of a horizontal area stay horizontal"},
    // Columns, rows and the cell grid.
    UnbuiltStep{"findColumnStarts", "blocks join without column starts"},
    UnbuiltStep{"findWhiteColumns", kNoTableGrid},
    UnbuiltStep{"addRuledColumnsAndBorders", kNoTableGrid},
    UnbuiltStep{"rowLinesFromSeparators", kNoTableGrid},
    UnbuiltStep{"addWhiteRowLines", kNoTableGrid},
    UnbuiltStep{"dropColumnsThroughBlocks", kNoTableGrid},
    UnbuiltStep{"dropColumnsBesideRules", kNoTableGrid},
    UnbuiltStep{"dropRowLinesThroughText", kNoTableGrid},
    UnbuiltStep{"dedupeRowLines", kNoTableGrid},
    UnbuiltStep{"emitSeparatorFields", kNoTableGrid},
    UnbuiltStep{"buildCellGrid", kNoTableGrid},
    // Tables.
    UnbuiltStep{"layoutTableArea", "the table area is laid out as a text area"},
    UnbuiltStep{"splitNarrowCells", kNoTableGrid},
    UnbuiltStep{"cellsFromGrid", kNoTableGrid},
    UnbuiltStep{"regionsToTables", "table regions stay figures"},
    UnbuiltStep{"measureSeparators", kNoTableGrid},
    UnbuiltStep{"findCellBorders", kNoTableGrid},
    UnbuiltStep{"mergeCells", kNoTableGrid},
    UnbuiltStep{"alignCellText", kNoTableGrid},
    UnbuiltStep{"growGroupsToCells", kNoTableGrid},
    // Vertical writing.
    UnbuiltStep{"runVertPipeline", "columns are found by a plain column search and read top to bottom, right to left"},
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
