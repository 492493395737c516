// The table grid handed to the program by GetCellRowColInfo, made from the
// table fields (class 'f') of a layout.
#pragma once

#include "windef.h"  // for HGLOBAL

struct Fld;

namespace ostrane {

// Two new movable blocks describing every cell of the list's table fields:
//   columns  (c + r + 4) int32: element k and k + 1 the largest left and
//            right edge of column k (1..c); from element c + 2 the same for
//            the rows; for vertical tables (direction 1) rows are columns
//            counted from the right and columns are rows
//   borders  (c + 1) x (r + 1) cells of four int16 (left, top, right,
//            bottom): 4 double line, 2 dotted, 1 or 3 a detected line lighter
//            or heavier than threshold, 0 none; cell (row i, column k) at
//            i x (c + 1) + k (vertical tables: k x (c + 1) + i)
//   columnCount, rowCount  c + 2 and r + 2
// c and r are the largest column and row numbers (swapped for vertical
// tables). Returns 0, or -111 with no block made.
int makeTableGridBlocks(const Fld* fields, int threshold, int direction, HGLOBAL* columns, int* columnCount,
                        int* rowCount, HGLOBAL* borders);

}  // namespace ostrane
