// The table's line entries (the context's hLines and vLines) as separator
// fields of the layout result, and the cell grid between them.
#pragma once

struct LayoutResult;

namespace ostrane {

struct LayoutContext;
struct LayoutRect;
struct TableLine;

// Line entry kinds.
enum TableLineKind : short {
    kWhiteLine = 10,      // white column or row
    kColumnStartLine = 20,  // column start or right boundary
    kSeparatorLine = 30,  // a ruled or dotted separator
    kBorderLine = 40,     // the edge of the text
};

// Stable insertion sort of the entries by x1.
void sortLineEntries(TableLine* entries, int count);
// Moves the entries after index down by one; the caller lowers the count.
void removeLineEntry(TableLine* entries, int index, int count);

// Every entry of hLines and vLines that is neither a separator (30) nor a
// border (40) becomes a separator field of the result: class byte 5 for
// flag 1, 9 for another non-zero flag, 3 for flag 0. Returns 1 or -111.
int emitSeparatorFields(LayoutContext& context, LayoutResult& subResult);

// The cells between consecutive horizontal and vertical entries, row after
// row (left, top, right, bottom as int32 and a zero int16 per 18 bytes),
// from the crossing points of the entries. Returns 1 (nothing done with
// fewer than two entries either way) or -111.
// Notes:
//  1. An entry that does not cross the other (a point, or parallel to it)
//     crosses it where their straight extents meet, and every crossing
//     point is clamped to the page, so that no value overflows.
int buildCellGrid(LayoutContext& context);

// Whether the context holds a cell grid of at least one cell.
bool hasCellGrid(const LayoutContext& context);
// The number of cells of the grid.
int cellCount(const LayoutContext& context);
// The box of the grid's cell at index (0 .. cellCount - 1).
LayoutRect cellAt(const LayoutContext& context, int index);

}  // namespace ostrane
