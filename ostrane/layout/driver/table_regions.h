// Table regions found in an automatic area, laid out again as tables.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Every table group of subResult's blockFlds that has no cells yet (a table
// region) is laid out again as a table area with its ruled lines, on the
// context's images: the fields it gives take the group's place (a group
// that gives none goes), and its separators join the end of subResult's
// separator lists, which are numbered again. Returns 1 or -111.
int regionsToTables(LayoutContext& context, LayoutResult& subResult);

// Tables laid out with their ruled lines: a cell of stacked characters (at
// least two characters tall, near the table's left edge, no line wider than
// one and a half characters) is laid out again as vertical text on the
// context's images, and the first cell with lines of the table that gives
// takes its place; otherwise the cell stays. Returns 1 or -111.
int splitNarrowCells(LayoutContext& context, LayoutResult& subResult);

}  // namespace ostrane
