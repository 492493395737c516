// Steps of the layout drivers and of the horizontal pipeline that are not
// built yet (the list of unbuilt_steps.h). Each changes nothing, reports
// itself and returns kNotBuilt, so that the drivers run their full order of
// steps; a step's pass replaces its hook when it is built. Where doing
// nothing would invent a result:
//  1. probeLatinScript answers 0 (not Latin): the area keeps its language.
//  2. decideDirectionByTrialLayoutMixed gives 2 (horizontal).
//  3. runVertPipeline is stood in for by the column search of
//     vertical_stand_in.h, and a table area is laid out as text (driver_area).
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct RuledLineSet;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Ruled lines inside an area: separators, underlines and crossings.
int callerSeparatorsToOutlines(LayoutContext& context, LayoutResult& subResult);
int removeUnderlines(LayoutContext& context);
int copyRuledLineSet(const RuledLineSet* source, RuledLineSet& target);
int markAllSegments(RuledLineSet& set);
int markUnderlinedStrings(RuledLineSet& set, LayoutContext& context);
int filterSegmentsAgainstText(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult);
int segmentsToSeparators(RuledLineSet& set, LayoutContext& context);
int removeCrossingComponents(LayoutContext& context);
int separatorsToFields(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult);
int recoverUnderlinedText(LayoutContext& context, LayoutResult& subResult);

// Ruled-line detection on the whole page, and the removal of ruled lines
// that touch characters by the line-removal library.
int extractPageRuledLines(RuledLineSet& set, const CPICT_INFO* image, int option);
int extractRuledLinesInRect(RuledLineSet& set, const CPICT_INFO* image, const LayoutRect& rect, int mode,
                        std::int8_t areaType);
int deleteLineRestoreTouchedCharacter(CPICT_INFO* image, RuledLineSet& set, const LayoutRect& rect,
                                      CPICT_INFO* lineFreeImage, const std::int16_t params[3]);

// Writing direction and script decisions that need other passes.
int probeLatinScript(LayoutContext& context);
int decideDirectionByTrialLayout(const LayoutRect& rect, LayoutContext& context);
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& rect, int singleColumn,
                                      LayoutContext& context);

// Dotted separators.
int findDottedSeparators(LayoutContext& context);

// Column separators, row lines and the cell grid.
int findColumnStarts(LayoutContext& context, int noSplit);
int findWhiteColumns(LayoutContext& context);
int addRuledColumnsAndBorders(LayoutContext& context);
int rowLinesFromSeparators(LayoutContext& context);
int addWhiteRowLines(LayoutContext& context);
int dropColumnsThroughBlocks(LayoutContext& context);
int dropColumnsBesideRules(LayoutContext& context);
int dropRowLinesThroughText(LayoutContext& context);
int dedupeRowLines(LayoutContext& context);
int emitSeparatorFields(LayoutContext& context, LayoutResult& subResult);
int buildCellGrid(LayoutContext& context);

// Block writing directions and vertical blocks laid out again.
int setHorzBlockDirections(LayoutContext& context);
int relayoutVerticalBlocks(LayoutContext& context, LayoutResult& subResult);

// Table cells.
int splitNarrowCells(LayoutContext& context, LayoutResult& subResult);
int cellsFromGrid(LayoutContext& context, LayoutResult& subResult);
int regionsToTables(LayoutContext& context, LayoutResult& subResult);
int measureSeparators(LayoutResult& result, const CPICT_INFO* image);
int findCellBorders(LayoutResult& result);
int mergeCells(LayoutResult& result);
int alignCellText(LayoutResult& result);
int growGroupsToCells(LayoutResult& result);

// The vertical layout pipeline.
int runVertPipeline(LayoutContext& context, LayoutResult& subResult, int mode);

}  // namespace ostrane
