#include "layout/driver/hpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep

namespace ostrane {

// Answers 0 (not Latin): the area keeps the language it was given.
int probeLatinScript(LayoutContext& /*context*/) {
    reachUnbuiltStep("probeLatinScript");
    return 0;
}
int decideDirectionByTrialLayout(const LayoutRect& /*rect*/, LayoutContext& /*context*/) { return reachUnbuiltStep("decideDirectionByTrialLayout"); }
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& /*rect*/, int /*singleColumn*/,
                                      LayoutContext& /*context*/) {
    *direction = 2;
    return reachUnbuiltStep("decideDirectionByTrialLayoutMixed");
}
int findColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return reachUnbuiltStep("findColumnStarts"); }
int setHorzBlockDirections(LayoutContext& /*context*/) { return reachUnbuiltStep("setHorzBlockDirections"); }
int relayoutVerticalBlocks(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("relayoutVerticalBlocks"); }
int splitNarrowCells(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("splitNarrowCells"); }
int cellsFromGrid(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("cellsFromGrid"); }
int regionsToTables(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("regionsToTables"); }
int findCellBorders(LayoutResult& /*result*/) { return reachUnbuiltStep("findCellBorders"); }
int mergeCells(LayoutResult& /*result*/) { return reachUnbuiltStep("mergeCells"); }
int alignCellText(LayoutResult& /*result*/) { return reachUnbuiltStep("alignCellText"); }
int growGroupsToCells(LayoutResult& /*result*/) { return reachUnbuiltStep("growGroupsToCells"); }

}  // namespace ostrane
