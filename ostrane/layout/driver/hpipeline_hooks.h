// Steps of the layout drivers and of the horizontal pipeline that are not
// built yet (the list of unbuilt_steps.h). Each changes nothing, reports
// itself and returns kNotBuilt, so that the drivers run their full order of
// steps; a step's pass replaces its hook when it is built. Where doing
// nothing would invent a result:
//  1. probeLatinScript answers 0 (not Latin): the area keeps its language.
//  2. decideDirectionByTrialLayoutMixed gives 2 (horizontal).
//  3. A table area is laid out as text (driver_area).
#pragma once

#include <cstdint>

#include "layout/columns_tables/cell_grid.h"      // for the table's separator fields and cell grid
#include "layout/columns_tables/ruled_grid_lines.h"  // for the table's ruled columns and rows
#include "layout/columns_tables/separator_weight.h"  // for measureSeparators
#include "layout/ruled_lines/ruled_lines.h"       // for the page's ruled-line extraction
#include "layout/ruled_lines/ruled_separators.h"  // for the area's separators and underlines

struct CPICT_INFO;
struct RuledLineSet;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Writing direction and script decisions that need other passes.
int probeLatinScript(LayoutContext& context);
int decideDirectionByTrialLayout(const LayoutRect& rect, LayoutContext& context);
int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& rect, int singleColumn,
                                      LayoutContext& context);

// Column separators, row lines and the cell grid.
int findColumnStarts(LayoutContext& context, int noSplit);

// Block writing directions and vertical blocks laid out again.
int setHorzBlockDirections(LayoutContext& context);
int relayoutVerticalBlocks(LayoutContext& context, LayoutResult& subResult);

// Table cells.
int splitNarrowCells(LayoutContext& context, LayoutResult& subResult);
int cellsFromGrid(LayoutContext& context, LayoutResult& subResult);
int regionsToTables(LayoutContext& context, LayoutResult& subResult);
int findCellBorders(LayoutResult& result);
int mergeCells(LayoutResult& result);
int alignCellText(LayoutResult& result);
int growGroupsToCells(LayoutResult& result);


}  // namespace ostrane
