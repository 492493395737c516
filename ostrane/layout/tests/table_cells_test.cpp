// Cells taken from the cell grid, merged where no line parts them, and the
// column starts of a table's text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/columns_tables/ruled_grid_lines.h"
#include "layout/columns_tables/table_cells.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for setRect
#include "layout_result.h"
#include "morvash.h"  // for CALLOC: the context releases its grid
#include "recg.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace {

using namespace ostrane;

class TableCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        createLayoutContext(context);
        page.width = 800;
        page.bytesPerRow = 100;
        page.height = 600;
        context.image = &page;
        context.charWidth = context.charHeight = 20;
    }
    void TearDown() override {
        clearLayoutContext(context);
        freeLayoutContext(context);
        freeLayoutResult(result);
    }
    // A grid of boxes `size` pixels wide and high from (0, 0).
    void grid(int rows, int columns, int size) {
        context.hLineCount = rows + 1;
        context.vLineCount = columns + 1;
        context.cellGrid = static_cast<std::uint8_t*>(CALLOC(rows * columns, kGridCellSize));
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                const std::int32_t box[4] = {j * size, i * size, (j + 1) * size, (i + 1) * size};
                std::memcpy(context.cellGrid + (i * columns + j) * kGridCellSize, box, sizeof box);
            }
        }
    }
    Fld* group() {
        Fld* g = createFld(&result.blockFlds);
        g->attr.classCode = kClassGroup;
        return g;
    }
    // A cell holding one line of one character box over rect.
    static Fld* textCell(Fld& g, const LayoutRect& rect) {
        Fld* c = createFld(&g.cells);
        c->left = rect.left, c->top = rect.top, c->right = rect.right, c->bottom = rect.bottom;
        FldLine* l = createLine(&c->lines);
        l->left = rect.left, l->top = rect.top, l->right = rect.right, l->bottom = rect.bottom;
        Recg* box = createRecg(&l->text);
        box->left = rect.left, box->top = rect.top, box->right = rect.right, box->bottom = rect.bottom;
        return c;
    }
    CPICT_INFO page{};
    LayoutContext context{};
    LayoutResult result{};
};

TEST_F(TableCellsTest, EveryGridBoxGetsACellAndAnEmptyBoxItsMiddle) {
    grid(3, 3, 100);
    Fld* g = group();
    // Text in every box but the middle one, listed out of order, and one cell
    // without text that no box takes.
    for (int k = 8; k >= 0; --k) {
        if (k == 4) continue;
        const int x = (k % 3) * 100 + 40, y = (k / 3) * 100 + 40;
        textCell(*g, {x, y, x + 20, y + 20});
    }
    Fld* stray = createFld(&g->cells);
    stray->left = stray->top = 140, stray->right = stray->bottom = 160;
    ASSERT_EQ(cellsFromGrid(context, result), kSuccess);

    std::vector<const Fld*> cells;
    for (const Fld* c = g->cells->next; c != g->cells; c = c->next) cells.push_back(c);
    ASSERT_EQ(cells.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cells[k]->order, k / 3 + 1);
        EXPECT_EQ(cells[k]->column, k % 3 + 1);
        EXPECT_EQ(cells[k]->cellLeft, (k % 3) * 100);
        EXPECT_EQ(cells[k]->cellWidth, 101);
    }
    // The empty box's cell: 30 % off each side of the box, no lines.
    EXPECT_EQ(cells[4]->lines, nullptr);
    EXPECT_EQ(cells[4]->left, 130);
    EXPECT_EQ(cells[4]->right, 170);
    EXPECT_EQ(cells[4]->attr.classCode, kClassLineOrCell);
}

TEST_F(TableCellsTest, SideBySideCellsMergeOnlyWhenNoLinePartsThemAndTheirEdgesAgree) {
    struct Case {
        const char* name;
        std::int16_t leftRight, rightLeft;  // the shared side
        std::int16_t rightTop;              // the right cell's top border (the left's is ruled)
        bool merged;
    };
    const Case cases[] = {
        {"no line between", kBorderNone, kBorderNone, kBorderRuled, true},
        {"a ruled line between", kBorderRuled, kBorderRuled, kBorderRuled, false},
        {"a user line between", kBorderUser, kBorderUser, kBorderRuled, false},
        {"tops differ", kBorderNone, kBorderNone, kBorderNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeLayoutResult(result);
        Fld* g = group();
        Fld* left = textCell(*g, {10, 10, 40, 30});
        Fld* right = textCell(*g, {60, 12, 90, 30});
        for (Fld* cell : {left, right}) {
            cell->order = 1;
            cell->borderTop = cell->borderBottom = kBorderRuled;
        }
        left->column = 1, right->column = 2;
        left->borderLeft = right->borderRight = kBorderRuled;
        left->borderRight = c.leftRight;
        right->borderLeft = c.rightLeft;
        right->borderTop = c.rightTop;
        ASSERT_EQ(mergeCells(result), kSuccess);
        EXPECT_EQ(left->mergeGroup != 0 && left->mergeGroup == right->mergeGroup, c.merged);
        if (!c.merged) {
            EXPECT_EQ(left->mergeGroup, 0) << "a group of one cell is no group";
            continue;
        }
        // The merged cell's text is one line in its first cell, with both boxes.
        ASSERT_EQ(countLines(left->lines), 1);
        EXPECT_EQ(countRecgs(left->lines->next->text), 2);
        EXPECT_EQ(left->right, 90);
        EXPECT_EQ(countLines(right->lines), 0);
    }
}

// Blocks of one line each, at the given rectangles.
void addLines(LayoutContext& context, const std::vector<LayoutRect>& lines) {
    for (const LayoutRect& r : lines) {
        Outline* block = createOutline(&context.outlineLists[outlines]);
        setRect(*block, r);
        setRect(*createOutline(&block->subOutlines), r);
    }
}

TEST_F(TableCellsTest, ColumnStartsSitAtTheLeftMarginAndTheBoundaryPastTheLongestLine) {
    writeLayoutThresholdDefaults();
    scaleLayoutThresholds(1, 250);
    context.attr.areaType = kAreaTable;
    context.textExtent = {100, 100, 600, 400};
    // Two columns: lines starting at 100 and at 350, the longest of each ending at 300 and 595.
    addLines(context, {{100, 100, 300, 120}, {102, 150, 280, 170}, {101, 200, 290, 220},
                       {350, 100, 595, 120}, {352, 150, 590, 170}, {351, 200, 593, 220}});
    for (const int noSplit : {0, 1}) {
        SCOPED_TRACE(noSplit);
        ASSERT_EQ(findColumnStarts(context, noSplit), kSuccess);
        std::vector<int> xs;
        for (int i = 0; i < context.vLineCount; ++i) {
            EXPECT_EQ(context.vLines[i].kind, 20);
            xs.push_back(context.vLines[i].x1);
        }
        // A start one pixel left of its histogram bin or of its column's
        // leftmost line, whichever lies further left (the second column's
        // bin starts at 340); the boundary one pixel right of the last
        // column's rightmost line end. Without splitting only the first
        // column counts, and its lines end at 300.
        const std::vector<int> expected = noSplit == 1 ? std::vector<int>{99, 301} : std::vector<int>{99, 339, 596};
        EXPECT_EQ(xs, expected);
    }
}

}  // namespace
