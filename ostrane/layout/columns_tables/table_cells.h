// The cells of table groups (class 'f' fields whose cells are class 'g'):
// taken from the cell grid, given their four borders from the separators,
// merged where no line parts them, their text aligned, and the group grown
// over them. A cell's `order` is its row and `column` its column, both from
// 1; `cellLeft`..`cellHeight` its box of the grid.
#pragma once

struct CPICT_INFO;
struct Fld;
struct LayoutResult;

namespace ostrane {

struct LayoutContext;

// Border values of a cell side: the origin of the separator found there in
// the low three bits, with the dotted and double marks.
enum CellBorder : short {
    kBorderNone = 0,
    kBorderRuled = 1,  // a ruled line found in the image
    kBorderUser = 2,   // a line the user drew
    kBorderOther = 4,  // another line
    kBorderOriginMask = 7,
    kBorderDotted = 8,
    kBorderDouble = 16,
};

// Table areas laid out with their ruled lines: every box of the context's
// cell grid gets the first cell of each group holding text whose centre lies
// in it, or a new empty cell (the middle 40 % of the box); cells left over
// go, and the cells are sorted row after row. A group left without cells
// ends the walk. Returns 1 (nothing without a grid or blocks) or -111.
int cellsFromGrid(LayoutContext& context, LayoutResult& subResult);

// Every cell of every table group gets its four border values and weights
// from the separators near a table (flag 1) that lie between it and its
// neighbours, or beyond it at the table's edge. image gives the resolution
// (the reach of the search); nothing happens without one. Cannot fail.
int findCellBorders(LayoutResult& result, const CPICT_INFO* image);

// Neighbouring cells that no ruled or user line parts, and whose other
// borders agree, share a merge group (mergeGroup from 1 per table); the
// first cell of each group takes the lines of the others. Returns 1 or -111.
int mergeCells(LayoutResult& result);

// Every cell's text position in its grid box (a merged cell: the union of
// its group's boxes): hAlign and vAlign 0 left/top, 1 centre, 2 right/bottom.
// Afterwards the groups' row- and column-gap options are cleared.
int alignCellText(LayoutResult& result);

// Each table group's rectangle grows over its cells that hold lines.
int growGroupsToCells(LayoutResult& result);

}  // namespace ostrane
