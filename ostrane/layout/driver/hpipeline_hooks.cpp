#include "layout/driver/hpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep

namespace ostrane {

int findColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return reachUnbuiltStep("findColumnStarts"); }
int splitNarrowCells(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("splitNarrowCells"); }
int cellsFromGrid(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("cellsFromGrid"); }
int regionsToTables(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("regionsToTables"); }
int findCellBorders(LayoutResult& /*result*/) { return reachUnbuiltStep("findCellBorders"); }
int mergeCells(LayoutResult& /*result*/) { return reachUnbuiltStep("mergeCells"); }
int alignCellText(LayoutResult& /*result*/) { return reachUnbuiltStep("alignCellText"); }
int growGroupsToCells(LayoutResult& /*result*/) { return reachUnbuiltStep("growGroupsToCells"); }

}  // namespace ostrane
