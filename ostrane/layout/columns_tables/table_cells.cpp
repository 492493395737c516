// Cells from the cell grid, their text alignment and the groups grown over them.
#include "layout/columns_tables/table_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/columns_tables/table_groups.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/status.h"

namespace ostrane {

namespace {

// An empty grid box gets a cell over its middle: 30 % off each side.
constexpr int kEmptyCellInsetPercent = 30;

// Receives the first sixteen bytes of a grid record, so the order and width of these four fields
// must match the start of that record.
struct GridBox {
    std::int32_t left, top, right, bottom;
};

// Records lie kGridCellSize bytes apart, which is the stride here rather than sizeof(GridBox).
// Copying the bytes out avoids reading the byte buffer through a pointer of another type.
GridBox gridBox(const std::uint8_t* grid, std::size_t index) {
    GridBox box{};
    std::memcpy(&box, grid + index * kGridCellSize, sizeof box);
    return box;
}

bool hasLines(const Fld& cell) { return !list::isEmpty(cell.lines); }

// The left and top edges belong to the box, the right and bottom ones do not, so a centre on an
// edge value shared by two boxes falls into just one of them.
bool centreInBox(const Fld& cell, const GridBox& box) {
    const int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    return box.left <= x && x < box.right && box.top <= y && y < box.bottom;
}

// Width and height count both end pixels: a box from 100 to 199 gives 100. boxOfCell undoes this
// with its -1, so the two must change together. The cell's own rectangle, which holds the text
// position, stays as it is.
void setGridPlace(Fld& cell, int row, int column, const GridBox& box) {
    cell.order = row;
    cell.column = column;
    cell.cellLeft = box.left;
    cell.cellTop = box.top;
    cell.cellWidth = box.right - box.left + 1;
    cell.cellHeight = box.bottom - box.top + 1;
}

bool isVertical(std::uint8_t direction) { return direction == 1 || direction == 3; }

Fld* addEmptyCell(Fld& group, const LayoutContext& context, const GridBox& box) {
    Fld* cell = createFld(&group.cells);
    if (cell == nullptr) return nullptr;
    // A box from 100 to 200 gives dx = 30 and a cell from 130 to 170.
    const int dx = (box.right - box.left) * kEmptyCellInsetPercent / 100;
    const int dy = (box.bottom - box.top) * kEmptyCellInsetPercent / 100;
    cell->left = box.left + dx;
    cell->right = box.right - dx;
    cell->top = box.top + dy;
    cell->bottom = box.bottom - dy;
    cell->attr = context.attr;
    cell->attr.classCode = kClassLineOrCell;
    cell->charWidth = static_cast<std::int16_t>(context.charWidth);
    cell->charHeight = static_cast<std::int16_t>(context.charHeight);
    cell->charGap = static_cast<std::int16_t>(isVertical(context.attr.direction) ? context.gapV : context.gapH);
    cell->lineHeight =
        static_cast<std::int16_t>(isVertical(context.attr.direction) ? context.columnWidth : context.lineHeight);
    return cell;
}

// Row after row, each row's cells by column; cells of one place keep their order.
void sortCellsByPlace(Fld& group, int columns) {
    // The pointers are gathered first because relinking cells during the walk would change the
    // list being walked.
    std::vector<Fld*> cells;
    forEachCell(group, [&](Fld& c) { cells.push_back(&c); });
    // Columns run from 1 to columns, so the key grows strictly by place: with 3 columns, row 1
    // column 3 gives 6 and row 2 column 1 gives 7.
    std::stable_sort(cells.begin(), cells.end(), [columns](const Fld* a, const Fld* b) {
        return static_cast<long long>(columns) * a->order + a->column <
               static_cast<long long>(columns) * b->order + b->column;
    });
    // Linking before the head appends at the tail, so moving the cells one by one in sorted order
    // leaves the whole list sorted.
    for (Fld* c : cells) {
        list::unlink(c);
        list::linkBefore(group.cells, c);
    }
}

// Gives every grid box its cell; returns the number of cells the group keeps, or -111.
int placeCells(Fld& group, const LayoutContext& context, int rows, int columns) {
    // laidOut serves as a temporary mark for cells that already own a box, so old values must be
    // cleared before the search.
    forEachCell(group, [](Fld& c) { c.laidOut = 0; });
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const GridBox box = gridBox(context.cellGrid, static_cast<std::size_t>(i) * columns + j);
            Fld* found = nullptr;
            for (Fld* c = group.cells->next; c != group.cells && found == nullptr; c = c->next) {
                // The mark keeps one cell from filling two boxes, and cells without lines are
                // passed over, so an old empty cell is replaced by a new one.
                if (c->laidOut == 0 && hasLines(*c) && centreInBox(*c, box)) found = c;
            }
            if (found == nullptr) found = addEmptyCell(group, context, box);
            if (found == nullptr) return kOutOfMemory;
            setGridPlace(*found, i + 1, j + 1, box);
            // New empty cells need the mark too, or the loop below would remove them.
            found->laidOut = 1;
        }
    }
    int kept = 0;
    for (Fld* c = group.cells->next; c != group.cells; c = c->next) {
        if (c->laidOut == 0) {
            c = removeFld(c);  // the walk goes on after its predecessor
            continue;
        }
        c->laidOut = 0;
        ++kept;
    }
    return kept;
}

// Position of the text in its box along one axis, in character units.
struct AxisPlace {
    double before, after, centreOffset;
};

// centreOffset is positive when the text lies towards the start of the box. Text 110 to 150 in a
// box 100 to 199 with unit 10 gives before 1.1, after 5.0 and centreOffset (149 - 130) / 10 = 1.9.
// unit must not be zero.
AxisPlace axisPlace(int textFrom, int textTo, int boxFrom, int boxTo, int unit) {
    return {static_cast<double>(textFrom - boxFrom + 1) / unit, static_cast<double>(boxTo - textTo + 1) / unit,
            static_cast<double>((boxFrom + boxTo) / 2 - (textFrom + textTo) / 2) / unit};
}

// Centred: close to the middle with even margins, or far from both edges.
bool centred(const AxisPlace& p) {
    constexpr double kCentreReach = 1.1, kMarginDifference = 1.5, kFarFromEdges = 3.0;
    return (std::fabs(p.centreOffset) <= kCentreReach && std::fabs(p.before - p.after) < kMarginDifference) ||
           (std::fabs(p.before) > kFarFromEdges && std::fabs(p.after) > kFarFromEdges);
}

enum Alignment : std::int16_t { kAlignStart = 0, kAlignCentre = 1, kAlignEnd = 2 };

GridBox boxOfCell(const Fld& cell) {
    return {cell.cellLeft, cell.cellTop, cell.cellLeft + cell.cellWidth - 1, cell.cellTop + cell.cellHeight - 1};
}

// The cell's grid box, or for a merged cell the union of its group's boxes.
GridBox alignmentBox(Fld& group, const Fld& cell) {
    GridBox box = boxOfCell(cell);
    // Group 0 means unmerged; without this return all unmerged cells of the table would be joined
    // into one box.
    if (cell.mergeGroup == 0) return box;
    forEachCell(group, [&](const Fld& c) {
        if (c.mergeGroup != cell.mergeGroup) return;
        const GridBox b = boxOfCell(c);
        box = {std::min(box.left, b.left), std::min(box.top, b.top), std::max(box.right, b.right),
               std::max(box.bottom, b.bottom)};
    });
    return box;
}

void alignCell(Fld& group, Fld& cell) {
    // Text starting less than this many characters from the left edge is left-aligned.
    constexpr double kLeftMarginChars = 0.8;
    // Text whose centre lies above (left of) the box's by less than this, in
    // characters, counts as top (left) aligned.
    constexpr double kStartReach = -0.4;
    // Besides giving cells without text fixed values, this keeps zero character sizes from
    // reaching the divisions in axisPlace.
    if (!hasLines(cell) || cell.charWidth == 0 || cell.charHeight == 0) {
        cell.hAlign = kAlignStart;
        cell.vAlign = kAlignEnd;
        return;
    }
    const GridBox box = alignmentBox(group, cell);
    const AxisPlace h = axisPlace(cell.left, cell.right, box.left, box.right, cell.charWidth);
    const AxisPlace v = axisPlace(cell.top, cell.bottom, box.top, box.bottom, cell.charHeight);
    if (cell.attr.direction == 0) {
        // The left margin is tested before centring, so text that fills its box and has even
        // margins still counts as left-aligned.
        cell.hAlign = h.before < kLeftMarginChars ? kAlignStart
                      : centred(h)                ? kAlignCentre
                      : h.centreOffset > 0        ? kAlignStart
                                                  : kAlignEnd;
        cell.vAlign = centred(v) ? kAlignCentre : v.centreOffset > kStartReach ? kAlignStart : kAlignEnd;
    } else {
        cell.hAlign = centred(h) ? kAlignCentre : h.centreOffset > kStartReach ? kAlignStart : kAlignEnd;
        cell.vAlign = centred(v) ? kAlignCentre : v.centreOffset > 0 ? kAlignStart : kAlignEnd;
    }
}

}  // namespace

int cellsFromGrid(LayoutContext& context, LayoutResult& subResult) {
    if (context.cellGrid == nullptr || subResult.blockFlds == nullptr) return kSuccess;
    // The grid is built row after row of the entries; vertical tables read it the other way.
    const bool vertical = isVertical(context.attr.direction);
    // n lines bound n - 1 boxes. With 4 horizontal and 3 vertical lines there are 3 rows and 2
    // columns, or 2 rows and 3 columns for vertical text. placeCells uses columns as the row
    // stride of the grid, so swapping the two would read the wrong boxes.
    const int rows = vertical ? context.vLineCount - 1 : context.hLineCount - 1;
    const int columns = vertical ? context.hLineCount - 1 : context.vLineCount - 1;
    if (rows <= 0 || columns <= 0) return kSuccess;
    Fld* list = subResult.blockFlds;
    for (Fld* g = list->next; g != list; g = g->next) {
        // A group whose cell list exists but is empty is still filled here, whereas
        // forEachTableGroup would skip it.
        if (g->attr.classCode != kClassGroup || g->cells == nullptr) continue;
        const int kept = placeCells(*g, context, rows, columns);
        if (kept == kOutOfMemory) return kOutOfMemory;
        if (kept == 0) break;
        // Reused cells keep their old list positions until this sort, whatever box they were
        // given.
        sortCellsByPlace(*g, columns);
    }
    return kSuccess;
}

// Needs the grid boxes and merge groups already set on the cells, since alignmentBox reads both.
int alignCellText(LayoutResult& result) {
    forEachTableGroup(result.blockFlds, [](Fld& group) {
        forEachCell(group, [&](Fld& cell) { alignCell(group, cell); });
    });
    if (result.blockFlds != nullptr) {
        // This walk also reaches groups without cells, which forEachTableGroup leaves out, so
        // their options are cleared as well.
        for (Fld* f = result.blockFlds->next; f != result.blockFlds; f = f->next) {
            if (f->attr.classCode != kClassGroup) continue;
            f->attr.layoutOpt2 = 0;
            f->attr.layoutOpt3 = 0;
        }
    }
    return kSuccess;
}

int growGroupsToCells(LayoutResult& result) {
    forEachTableGroup(result.blockFlds, [](Fld& group) {
        forEachCell(group, [&](const Fld& cell) {
            // An empty cell's rectangle is only derived from its grid box and marks no text, so it
            // must not widen the group.
            if (!hasLines(cell)) return;
            group.left = std::min(group.left, cell.left);
            group.top = std::min(group.top, cell.top);
            group.right = std::max(group.right, cell.right);
            group.bottom = std::max(group.bottom, cell.bottom);
        });
    });
    return kSuccess;
}

}  // namespace ostrane
