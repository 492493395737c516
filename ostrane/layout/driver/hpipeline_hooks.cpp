#include "layout/driver/hpipeline_hooks.h"

#include "layout/driver/unbuilt_steps.h"  // for reachUnbuiltStep

namespace ostrane {

int callerSeparatorsToOutlines(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("callerSeparatorsToOutlines"); }
int removeUnderlines(LayoutContext& /*context*/) { return reachUnbuiltStep("removeUnderlines"); }
int copyRuledLineSet(const RuledLineSet* /*source*/, RuledLineSet& /*target*/) { return reachUnbuiltStep("copyRuledLineSet"); }
int markAllSegments(RuledLineSet& /*set*/) { return reachUnbuiltStep("markAllSegments"); }
int markUnderlinedStrings(RuledLineSet& /*set*/, LayoutContext& /*context*/) { return reachUnbuiltStep("markUnderlinedStrings"); }
int filterSegmentsAgainstText(RuledLineSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("filterSegmentsAgainstText"); }
int segmentsToSeparators(RuledLineSet& /*set*/, LayoutContext& /*context*/) { return reachUnbuiltStep("segmentsToSeparators"); }
int removeCrossingComponents(LayoutContext& /*context*/) { return reachUnbuiltStep("removeCrossingComponents"); }
int separatorsToFields(RuledLineSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("separatorsToFields"); }
int recoverUnderlinedText(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("recoverUnderlinedText"); }
int extractPageRuledLines(RuledLineSet& /*set*/, const CPICT_INFO* /*image*/, int /*option*/) { return reachUnbuiltStep("extractPageRuledLines"); }
int extractRuledLinesInRect(RuledLineSet& /*set*/, const CPICT_INFO* /*image*/, const LayoutRect& /*rect*/, int /*mode*/,
                        std::int8_t /*areaType*/) { return reachUnbuiltStep("extractRuledLinesInRect"); }
int deleteLineRestoreTouchedCharacter(CPICT_INFO* /*image*/, RuledLineSet& /*set*/, const LayoutRect& /*rect*/,
                                      CPICT_INFO* /*lineFreeImage*/, const std::int16_t /*params*/[3]) { return reachUnbuiltStep("deleteLineRestoreTouchedCharacter"); }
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
int findDottedSeparators(LayoutContext& /*context*/) { return reachUnbuiltStep("findDottedSeparators"); }
int findColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return reachUnbuiltStep("findColumnStarts"); }
int findWhiteColumns(LayoutContext& /*context*/) { return reachUnbuiltStep("findWhiteColumns"); }
int addRuledColumnsAndBorders(LayoutContext& /*context*/) { return reachUnbuiltStep("addRuledColumnsAndBorders"); }
int rowLinesFromSeparators(LayoutContext& /*context*/) { return reachUnbuiltStep("rowLinesFromSeparators"); }
int addWhiteRowLines(LayoutContext& /*context*/) { return reachUnbuiltStep("addWhiteRowLines"); }
int dropColumnsThroughBlocks(LayoutContext& /*context*/) { return reachUnbuiltStep("dropColumnsThroughBlocks"); }
int dropColumnsBesideRules(LayoutContext& /*context*/) { return reachUnbuiltStep("dropColumnsBesideRules"); }
int dropRowLinesThroughText(LayoutContext& /*context*/) { return reachUnbuiltStep("dropRowLinesThroughText"); }
int dedupeRowLines(LayoutContext& /*context*/) { return reachUnbuiltStep("dedupeRowLines"); }
int emitSeparatorFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("emitSeparatorFields"); }
int buildCellGrid(LayoutContext& /*context*/) { return reachUnbuiltStep("buildCellGrid"); }
int setHorzBlockDirections(LayoutContext& /*context*/) { return reachUnbuiltStep("setHorzBlockDirections"); }
int relayoutVerticalBlocks(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("relayoutVerticalBlocks"); }
int splitNarrowCells(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("splitNarrowCells"); }
int cellsFromGrid(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("cellsFromGrid"); }
int regionsToTables(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return reachUnbuiltStep("regionsToTables"); }
int measureSeparators(LayoutResult& /*result*/, const CPICT_INFO* /*image*/) { return reachUnbuiltStep("measureSeparators"); }
int findCellBorders(LayoutResult& /*result*/) { return reachUnbuiltStep("findCellBorders"); }
int mergeCells(LayoutResult& /*result*/) { return reachUnbuiltStep("mergeCells"); }
int alignCellText(LayoutResult& /*result*/) { return reachUnbuiltStep("alignCellText"); }
int growGroupsToCells(LayoutResult& /*result*/) { return reachUnbuiltStep("growGroupsToCells"); }
int runVertPipeline(LayoutContext& /*context*/, LayoutResult& /*subResult*/, int /*mode*/) { return reachUnbuiltStep("runVertPipeline"); }

}  // namespace ostrane
