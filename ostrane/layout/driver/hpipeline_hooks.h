// Steps of the layout drivers and of the horizontal pipeline that are not
// built yet (the list of unbuilt_steps.h). Each changes nothing, reports
// itself and returns kNotBuilt, so that the drivers run their full order of
// steps; a step's pass replaces its hook when it is built.
#pragma once

#include <cstdint>

#include "layout/columns_tables/cell_grid.h"      // for the table's separator fields and cell grid
#include "layout/columns_tables/ruled_grid_lines.h"  // for the table's ruled columns and rows
#include "layout/columns_tables/separator_weight.h"  // for measureSeparators
#include "layout/ruled_lines/ruled_lines.h"       // for the page's ruled-line extraction
#include "layout/ruled_lines/ruled_separators.h"  // for the area's separators and underlines
#include "layout/columns_tables/table_cells.h"      // for the cells of table groups
#include "layout/driver/table_regions.h"          // for regionsToTables

struct CPICT_INFO;
struct RuledLineSet;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Column starts of an area that is no table: not used yet (the column joins
// of text areas they would enable made a real page read worse).
int textAreaColumnStarts(LayoutContext& context, int noSplit);



}  // namespace ostrane
