// Character classes of the laid-out table cells under an area: which cells a
// range reaches, the cell under a picture point, and the classes handed to
// the area, its laid-out field and the cells, so that the next reading of
// the page takes them cell by cell.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fld.h"
#include "windef.h"  // for RECT

namespace varnel {

// Which cells of the table a change reaches, compared with the chosen
// column C and row R.
enum class CellRange : std::uint8_t {
    kCell = 0,        // (C, R) alone: a click on the picture
    kColumn = 1,      // the whole column
    kColumnDown = 2,  // the column from R down
    kColumnUp = 3,    // the column from R up
    kRow = 4,         // the whole row
    kRowRight = 5,    // the row from C to the right
    kRowLeft = 6,     // the row from C to the left
    kAll = 8,         // every cell of the table
};

bool cellInRange(int column, int row, int chosenColumn, int chosenRow, CellRange range);

// The classes a cell or field holds, and its place in its table.
struct ChosenCell {
    int column = 1;
    int row = 1;
    int mask = 0;
    int specNumber = 0;
};

// The laid-out field that belongs to the area: the first whose centre lies
// inside it (edges included); null when none.
Fld* laidOutFieldOf(Fld* layout, const Fld& area);

// The cell of the layout whose rectangle holds the image point strictly, or
// a field that is no table holding it.
std::optional<ChosenCell> cellAt(Fld* layout, int x, int y);

// The cell at (column, row) of the area's laid-out table.
std::optional<ChosenCell> tableCell(Fld* layout, const Fld& area, int column, int row);

// The mask as stored: every class is the same as no limit (0), which also
// keeps characters of no class (spaces, single-byte marks) readable.
int storedClassMask(int mask);

// Which classes the next reading takes: the area's laid-out field takes the
// mask (and the number with the individual kind), so do the area (or the
// record without an area) and, for a table, the cells in the range. A text
// area's single cell is left alone.
struct ClassChange {
    int mask = 0;
    int specNumber = 0;
    int column = 1;
    int row = 1;
    CellRange range = CellRange::kCell;
};
void applyCellClasses(Fld* layout, Fld* area, FldAttr* record, const ClassChange& change);

// The image rectangles a change reaches: the cells in the range, or the
// area itself when its field is no table.
std::vector<RECT> rangeRects(Fld* layout, const Fld& area, const ClassChange& change);

// The laid-out field's outline: every cell of a table, or its rectangle.
std::vector<RECT> fieldOutline(Fld* layout, const Fld& area);

}  // namespace varnel
