// The table grid of the page for the program (column and row edges and the
// borders of every cell), and a copy of the layout with merged cells split.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "records/field_create.h"
#include "api/layout_entry_cells.h"
#include "api/layout_entry_images.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"  // for makeClearedMask
#include "fld.h"
#include "globalmem.h"
#include "ostrane/ostrane.h"

namespace ostrane {

namespace {

constexpr int kVerticalTable = 1;
// Border bits of a cell side and the codes the program reads for them.
constexpr std::int16_t kDetectedLine = 0x01;
constexpr std::int16_t kDottedLine = 0x08;
constexpr std::int16_t kDoubleLine = 0x10;
constexpr std::int16_t kDoubleCode = 4;
constexpr std::int16_t kDottedCode = 2;
constexpr std::int16_t kThinCode = 1;
constexpr std::int16_t kThickCode = 3;

// The whole page as one table area with every line option on.
FldAttr tableAttributes(int direction) {
    FldAttr a{};
    a.areaType = kAreaTable;
    a.direction = static_cast<std::uint8_t>(direction);
    a.layoutOpt1 = a.layoutOpt2 = a.layoutOpt3 = 1;
    a.mixingGrade = 2;
    a.reserved8[0] = 1;
    a.hDottedCellLines = a.vDottedCellLines = a.hDottedLines = a.vDottedLines = 1;
    a.removeTouchingLines = 1;
    a.option15 = 2;
    a.userPatterns = libraryState().userPatterns;
    return a;
}

// Visits the cells of group fields only; a return inside visit skips just that one cell.
template <class Visit>
void forEachCell(const Fld* fields, Visit visit) {
    for (const Fld* f = fields ? fields->next : nullptr; f && f != fields; f = f->next) {
        if (f->attr.classCode != kClassGroup) continue;
        for (const Fld* c = f->cells ? f->cells->next : nullptr; c && c != f->cells; c = c->next) visit(*c);
    }
}

// The first matching bit decides, so 0x11 gives 4 whatever the weight. A detected line of weight 0
// counts as none, and a weight equal to the threshold is already heavy: with threshold 3, weight 2
// gives 1 and weight 3 gives 3.
std::int16_t borderCode(std::int16_t bits, std::int16_t weight, int threshold) {
    if (bits & kDoubleLine) return kDoubleCode;
    if (bits & kDottedLine) return kDottedCode;
    if (bits & kDetectedLine) return weight == 0 ? 0 : weight < threshold ? kThinCode : kThickCode;
    return 0;
}

// The block is unlocked again before it is returned and belongs to the caller; the result is null
// when it cannot be allocated.
HGLOBAL blockFrom(const void* data, std::size_t bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (block == nullptr) return nullptr;
    std::copy_n(static_cast<const std::uint8_t*>(data), bytes, static_cast<std::uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    return block;
}

struct Grid {
    int columns = 0;  // c: swapped with rows for vertical tables
    int rows = 0;
    std::vector<std::int32_t> edges;
    std::vector<std::int16_t> borders;
};

// Needs two passes over the cells: the first finds the largest numbers, which fix the sizes and
// the row offset the second relies on. With 3 columns and 2 rows there are 9 edges, columns in
// elements 0 to 4 and rows in 5 to 8, and 4 x 3 x 4 = 48 border codes.
Grid gridOf(const Fld* fields, int threshold, bool vertical) {
    Grid grid;
    forEachCell(fields, [&](const Fld& cell) {
        grid.columns = std::max(grid.columns, vertical ? cell.order : cell.column);
        grid.rows = std::max(grid.rows, vertical ? cell.column : cell.order);
    });
    const int c = grid.columns;
    grid.edges.assign(static_cast<std::size_t>(c + grid.rows + 4), 0);
    grid.borders.assign(static_cast<std::size_t>(c + 1) * (grid.rows + 1) * 4, 0);
    forEachCell(fields, [&](const Fld& cell) {
        // Vertical tables: rows are columns counted from the right.
        const int k = vertical ? c - cell.order + 1 : cell.column;
        const int i = vertical ? cell.column : cell.order;
        if (k > 0 && k <= c) {
            // Neighbouring columns share an element, and the largest value wins: a cell of column
            // 1 at 10 with width 40 sets element 2 to 50, and a cell of column 2 starting at 53
            // raises it to 53.
            grid.edges[k] = std::max(grid.edges[k], cell.cellLeft);
            grid.edges[k + 1] = std::max(grid.edges[k + 1], cell.cellLeft + cell.cellWidth);
        }
        if (i > 0 && i <= grid.rows) {
            grid.edges[c + 2 + i] = std::max(grid.edges[c + 2 + i], cell.cellTop);
            grid.edges[c + 3 + i] = std::max(grid.edges[c + 3 + i], cell.cellTop + cell.cellHeight);
        }
        const int row = cell.order;
        const int column = cell.column;
        // Unlike the edges, the border position is not mirrored for vertical tables. With c = 3,
        // row 2 and column 1 go to entry 1 x 4 + 2 = 6 when vertical and to 2 x 4 + 1 = 9
        // otherwise, while the vertical edges use k = 3 - 2 + 1 = 2.
        const int entry = vertical ? column * (c + 1) + row : row * (c + 1) + column;
        // A negative number does not raise the maxima, so it has to be stopped here before it
        // becomes an index.
        if (row < 0 || column < 0 || entry < 0 || static_cast<std::size_t>(entry) * 4 >= grid.borders.size())
            return;
        std::int16_t* sides = &grid.borders[static_cast<std::size_t>(entry) * 4];
        sides[0] = borderCode(cell.borderLeft, cell.weightLeft, threshold);
        sides[1] = borderCode(cell.borderTop, cell.weightTop, threshold);
        sides[2] = borderCode(cell.borderRight, cell.weightRight, threshold);
        sides[3] = borderCode(cell.borderBottom, cell.weightBottom, threshold);
    });
    return grid;
}

// Makes every merged cell of a table field plain again: each cell of a
// group keeps only the borders on the group's outer edges, and the group's
// top-left position goes to the cell that held the group's number first.
void splitMergedCells(Fld& table) {
    Fld* cells = table.cells;
    // A group is handled in full at its first member and its numbers are cleared, so the later
    // members are passed over.
    for (Fld* cell = cells ? cells->next : nullptr; cell && cell != cells; cell = cell->next) {
        const std::int16_t group = cell->mergeGroup;
        if (group <= 0) continue;
        int top = cell->order, bottom = cell->order, left = cell->column, right = cell->column;
        for (Fld* c = cells->next; c != cells; c = c->next) {
            if (c->mergeGroup != group) continue;
            top = std::min(top, c->order);
            bottom = std::max(bottom, c->order);
            left = std::min(left, c->column);
            right = std::max(right, c->column);
        }
        // Comes after the span is known and before the borders are cut, since those depend on each
        // cell's final position. Only the row and column numbers change places.
        for (Fld* c = cells->next; c != cells; c = c->next) {
            if (c == cell || c->mergeGroup != group || c->order != top || c->column != left) continue;
            std::swap(c->order, cell->order);
            std::swap(c->column, cell->column);
            break;
        }
        for (Fld* c = cells->next; c != cells; c = c->next) {
            if (c->mergeGroup != group) continue;
            // In a group of 2 x 2, the lower right cell loses its top and left borders and keeps
            // the bottom and right ones.
            if (c->order != top) c->borderTop = 0;
            if (c->order != bottom) c->borderBottom = 0;
            if (c->column != left) c->borderLeft = 0;
            if (c->column != right) c->borderRight = 0;
            c->mergeGroup = 0;
        }
    }
}

}  // namespace

int makeTableGridBlocks(const Fld* fields, int threshold, int direction, HGLOBAL* columns, int* columnCount,
                        int* rowCount, HGLOBAL* borders) {
    const Grid grid = gridOf(fields, threshold, direction == kVerticalTable);
    HGLOBAL edges = blockFrom(grid.edges.data(), grid.edges.size() * sizeof(std::int32_t));
    HGLOBAL codes = edges ? blockFrom(grid.borders.data(), grid.borders.size() * sizeof(std::int16_t)) : nullptr;
    // codes is null when either block failed, so one test covers both; the out parameters are not
    // written until both exist.
    if (codes == nullptr) {
        GlobalFree(edges);
        return kOutOfMemory;
    }
    *columns = edges;
    *borders = codes;
    *columnCount = grid.columns + 2;
    *rowCount = grid.rows + 2;
    return 0;
}

}  // namespace ostrane

// Lays out the page as one table in a local result instead of the current layoutResult; every exit
// after setPageFld releases that local result.
extern "C" int GetCellRowColInfo(HGLOBAL* columnBlock, int* columnCount, int* rowCount, HGLOBAL* borderBlock,
                                 int lineThreshold, int direction) {
    using namespace ostrane;
    LibraryState& state = libraryState();
    CPICT_INFO* binary = &state.binaryImage[0];
    if (binary->bits == nullptr) return kNoPageImage;
    if (state.recognisedMask[0].bits == nullptr && makeClearedMask(binary, &state.recognisedMask[0]) != kSuccess)
        return kOutOfMemory;
    LayoutResult table{};
    if (setPageFld(&table.inputFlds, tableAttributes(direction), binary) != kSuccess) {
        freeLayoutResult(table);
        return kOutOfMemory;
    }
    const int laidOut = layoutUserFlds(table, pageLayoutImages(), &state.ruledLineSet, kLayoutFull);
    if (laidOut != kSuccess) {
        freeLayoutResult(table);
        return laidOut;
    }
    const int result =
        makeTableGridBlocks(table.blockFlds, lineThreshold, direction, columnBlock, columnCount, rowCount, borderBlock);
    // The blocks hold copies of the numbers, so the fields can go before the return.
    freeLayoutResult(table);
    return result;
}

// Splits the cells in a copy, so layoutResult keeps its merged ones. The list handed out is the
// one splitCellResult holds, not a separate one, so the library still refers to it after the call.
extern "C" int ConvertUnConnectedFld(Fld** list) {
    using namespace ostrane;
    LayoutResult& copy = libraryState().splitCellResult;
    *list = nullptr;
    if (replaceFldList(libraryState().layoutResult.blockFlds, &copy.blockFlds) != kSuccess) {
        freeFldList(&copy.blockFlds);
        return kOutOfMemory;
    }
    for (Fld* f = copy.blockFlds ? copy.blockFlds->next : nullptr; f && f != copy.blockFlds; f = f->next)
        if (f->cells != nullptr) splitMergedCells(*f);
    *list = copy.blockFlds;
    return 1;
}
