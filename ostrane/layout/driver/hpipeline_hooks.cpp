#include "layout/driver/hpipeline_hooks.h"

#include "records/status.h"   // for kSuccess

namespace ostrane {

int callerSeparatorsToOutlines(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int removeUnderlines(LayoutContext& /*context*/) { return kSuccess; }
int copyRuledLineSet(const RuledLineSet* /*source*/, RuledLineSet& /*target*/) { return kSuccess; }
int markAllSegments(RuledLineSet& /*set*/) { return kSuccess; }
int markUnderlinedStrings(RuledLineSet& /*set*/, LayoutContext& /*context*/) { return kSuccess; }
int filterSegmentsAgainstText(RuledLineSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) {
    return kSuccess;
}
int segmentsToSeparators(RuledLineSet& /*set*/, LayoutContext& /*context*/) { return kSuccess; }
int removeCrossingComponents(LayoutContext& /*context*/) { return kSuccess; }
int separatorsToFields(RuledLineSet& /*set*/, LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int recoverUnderlinedText(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int extractPageRuledLines(RuledLineSet& /*set*/, const CPICT_INFO* /*image*/, int /*option*/) { return kSuccess; }
int extractRuledLinesInRect(RuledLineSet& /*set*/, const CPICT_INFO* /*image*/, const LayoutRect& /*rect*/, int /*mode*/,
                        std::int8_t /*areaType*/) {
    return kSuccess;
}
int deleteLineRestoreTouchedCharacter(CPICT_INFO* /*image*/, RuledLineSet& /*set*/, const LayoutRect& /*rect*/,
                                      CPICT_INFO* /*lineFreeImage*/, const std::int16_t /*params*/[3]) {
    return kSuccess;
}
int probeLatinScript(LayoutContext& /*context*/) { return 0; }
int decideDirectionByTrialLayout(const LayoutRect& /*rect*/, LayoutContext& /*context*/) { return kSuccess; }
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& /*rect*/, int /*singleColumn*/,
                                      LayoutContext& /*context*/) {
    *direction = 2;
    return kSuccess;
}
int findDottedSeparators(LayoutContext& /*context*/) { return kSuccess; }
int findColumnStarts(LayoutContext& /*context*/, int /*noSplit*/) { return kSuccess; }
int findWhiteColumns(LayoutContext& /*context*/) { return kSuccess; }
int addRuledColumnsAndBorders(LayoutContext& /*context*/) { return kSuccess; }
int rowLinesFromSeparators(LayoutContext& /*context*/) { return kSuccess; }
int addWhiteRowLines(LayoutContext& /*context*/) { return kSuccess; }
int dropColumnsThroughBlocks(LayoutContext& /*context*/) { return kSuccess; }
int dropColumnsBesideRules(LayoutContext& /*context*/) { return kSuccess; }
int dropRowLinesThroughText(LayoutContext& /*context*/) { return kSuccess; }
int dedupeRowLines(LayoutContext& /*context*/) { return kSuccess; }
int emitSeparatorFields(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int buildCellGrid(LayoutContext& /*context*/) { return kSuccess; }
int setHorzBlockDirections(LayoutContext& /*context*/) { return kSuccess; }
int cutAlphabeticLines(LayoutContext& /*context*/) { return kSuccess; }
int relayoutVerticalBlocks(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int classifyLines(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int splitAtIndentation(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int splitAtLineSize(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int splitNarrowCells(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int cellsFromGrid(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int regionsToTables(LayoutContext& /*context*/, LayoutResult& /*subResult*/) { return kSuccess; }
int measureSeparators(LayoutResult& /*result*/, const CPICT_INFO* /*image*/) { return kSuccess; }
int findCellBorders(LayoutResult& /*result*/) { return kSuccess; }
int mergeCells(LayoutResult& /*result*/) { return kSuccess; }
int alignCellText(LayoutResult& /*result*/) { return kSuccess; }
int growGroupsToCells(LayoutResult& /*result*/) { return kSuccess; }
int resolveOverlappingTextFields(Fld* /*blockFlds*/) { return kSuccess; }
int figuresSwallowContents(Fld* /*blockFlds*/) { return kSuccess; }
int mergeCaptions(Fld* /*blockFlds*/) { return kSuccess; }
int runVertPipeline(LayoutContext& /*context*/, LayoutResult& /*subResult*/, int /*mode*/) { return kSuccess; }

}  // namespace ostrane
