// The table's line entries as separator fields and as the cell grid between
// them; the grid is read back byte by byte, little-endian, as stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/columns_tables/cell_grid.h"
#include "layout/columns_tables/ruled_grid_lines.h"
#include "records/outline.h"
#include "layout/layout_context.h"
#include "layout/vertical/vertical_layout.h"  // for buildVerticalCellGrid
#include "records/layout_lists.h"
#include "records/status.h"

namespace {

using namespace ostrane;

// Checks the row and column entries of a table, from the steps that find or drop them to the cell
// grid and separator fields made from them. Tests either write the entries straight into the
// context or have them derived from outlines of rules and text. The entries and their two counts
// are the state that the steps share: finders add to them, filters shorten them, and buildCellGrid
// makes one cell between each pair of neighbouring rows and columns. Entries must therefore be
// complete before the grid is built.
struct Cell {
    int left, top, right, bottom;
    bool operator==(const Cell&) const = default;
};

// Lets a failed comparison print the cells as coordinates.
std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << '(' << c.left << ',' << c.top << ")-(" << c.right << ',' << c.bottom << ')';
}

// Puts the bytes together by value, so the result does not depend on the byte order of the
// machine: 144, 1, 0, 0 gives 144 + 256 = 400. The shifts are unsigned because the top byte may
// reach the sign bit.
std::int32_t le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

class CellGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        createLayoutContext(context);
        page.width = 800;
        // 800 pixels at 1 bit each take 100 bytes.
        page.bytesPerRow = 100;
        page.height = 600;
        page.bitsPerPixel = 1;
        // The context keeps a pointer, so a resolution that a test sets on the page later is seen
        // through it.
        context.image = &page;
    }
    void TearDown() override {
        clearLayoutContext(context);
        freeLayoutContext(context);
        freeLayoutResult(result);
    }
    void lines(const std::vector<TableLine>& horizontal, const std::vector<TableLine>& vertical) {
        // Replaces earlier entries, as the counts are set and not added to. In the lists the first
        // four numbers of an entry are x1, y1, x2, y2.
        context.hLineCount = static_cast<int>(horizontal.size());
        context.vLineCount = static_cast<int>(vertical.size());
        std::copy(horizontal.begin(), horizontal.end(), context.hLines);
        std::copy(vertical.begin(), vertical.end(), context.vLines);
    }
    std::vector<Cell> cells() const {
        std::vector<Cell> out;
        // n lines enclose n - 1 cells: 3 rows and 4 columns give 2 x 3 = 6. The grid must exist if
        // this is above 0.
        const int n = (context.hLineCount - 1) * (context.vLineCount - 1);
        for (int i = 0; i < n; ++i) {
            // A stored cell takes 18 bytes: four 32-bit edges and two more bytes, expected to be
            // zero.
            const std::uint8_t* p = context.cellGrid + static_cast<std::size_t>(i) * 18;
            out.push_back({le32(p), le32(p + 4), le32(p + 8), le32(p + 12)});
            EXPECT_EQ(p[16] | p[17], 0);
        }
        return out;
    }
    LayoutContext context{};
    LayoutResult result{};
    CPICT_INFO page{};
};

TEST_F(CellGridTest, ThreeRowLinesAndFourColumnLinesMakeTwoByThreeCells) {
    lines({{100, 100, 400, 100, kSeparatorLine, 0}, {100, 200, 400, 200, kWhiteLine, 2}, {100, 300, 400, 300, kSeparatorLine, 0}},
          {{100, 100, 100, 300, kBorderLine, 2}, {200, 100, 200, 300, kSeparatorLine, 0}, {300, 100, 300, 300, kWhiteLine, 2},
           {400, 100, 400, 300, kBorderLine, 2}});
    ASSERT_EQ(buildCellGrid(context), kSuccess);
    ASSERT_NE(context.cellGrid, nullptr);
    // Stored row by row from the left. Neighbours share their edge, 200 being the right of one
    // cell and the left of the next, and white entries divide cells just as ruled ones do.
    EXPECT_EQ(cells(), (std::vector<Cell>{{100, 100, 200, 200}, {200, 100, 300, 200}, {300, 100, 400, 200},
                                          {100, 200, 200, 300}, {200, 200, 300, 300}, {300, 200, 400, 300}}));
}

TEST_F(CellGridTest, AVerticalTableStoresItsColumnsFromTheRightEachTopToBottom) {
    lines({{100, 100, 400, 100, kSeparatorLine, 0}, {100, 200, 400, 200, kWhiteLine, 2}, {100, 300, 400, 300, kSeparatorLine, 0}},
          {{100, 100, 100, 300, kBorderLine, 2}, {200, 100, 200, 300, kSeparatorLine, 0}, {300, 100, 300, 300, kWhiteLine, 2},
           {400, 100, 400, 300, kBorderLine, 2}});
    ASSERT_EQ(buildVerticalCellGrid(context), kSuccess);
    // The same six cells as in the test above; only their order differs.
    EXPECT_EQ(cells(), (std::vector<Cell>{{300, 100, 400, 200}, {300, 200, 400, 300}, {200, 100, 300, 200},
                                          {200, 200, 300, 300}, {100, 100, 200, 200}, {100, 200, 200, 300}}));
}

TEST_F(CellGridTest, SlantedLinesCrossWhereTheyMeet) {
    // Lines rising 4 pixels over their length: the cell corners follow them.
    lines({{100, 104, 500, 100, kSeparatorLine, 0}, {100, 304, 500, 300, kSeparatorLine, 0}},
          {{100, 100, 104, 300, kSeparatorLine, 0}, {500, 100, 504, 300, kSeparatorLine, 0}});
    ASSERT_EQ(buildCellGrid(context), kSuccess);
    const std::vector<Cell> grid = cells();
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_NEAR(grid[0].left, 101, 1);
    // The upper row runs from y = 104 on the left to 100 on the right, and a cell has room for one
    // top value: the middle, 102. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(grid[0].top, 102, 1);
    EXPECT_NEAR(grid[0].right, 501, 1);
    EXPECT_NEAR(grid[0].bottom, 302, 1);
}

TEST_F(CellGridTest, EntriesThatDoNotCrossGiveCellsInsideThePage) {
    struct Row {
        const char* name;
        TableLine column;
        Cell expected;
    };
    // The page is 800 wide, so a crossing beyond it is clamped to 799. The nearly horizontal
    // column meets one row at 0 and the other at the clamped 799, and the expected right edge of
    // 399 lies half way between them.
    const Row rows[] = {
        // A point parallel to nothing: the crossing is where the extents meet.
        {"a point", {250, 150, 250, 150, kWhiteLine, 2}, {100, 100, 250, 200}},
        // Nearly parallel to the rows: it meets the first row at its own start,
        // the second far off the page, where the crossing is clamped.
        {"nearly horizontal", {0, 100, 2000000000, 101, kWhiteLine, 2}, {100, 100, 399, 200}},
        {"far right", {2000000000, 100, 2000000000, 200, kWhiteLine, 2}, {100, 100, 799, 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearLayoutContext(context);
        lines({{100, 100, 400, 100, kSeparatorLine, 0}, {100, 200, 400, 200, kSeparatorLine, 0}},
              {{100, 100, 100, 200, kBorderLine, 2}, row.column});
        ASSERT_EQ(buildCellGrid(context), kSuccess);
        const std::vector<Cell> grid = cells();
        ASSERT_EQ(grid.size(), 1u);
        EXPECT_EQ(grid[0], row.expected);
    }
}

TEST_F(CellGridTest, FewerThanTwoLinesGiveNoGrid) {
    lines({{100, 100, 400, 100, kSeparatorLine, 0}}, {{100, 100, 100, 300, kBorderLine, 2}, {400, 100, 400, 300, kBorderLine, 2}});
    // One row line encloses nothing. That counts as success, so a caller has to look at the
    // pointer to learn whether there is a grid.
    ASSERT_EQ(buildCellGrid(context), kSuccess);
    EXPECT_EQ(context.cellGrid, nullptr);
}

TEST_F(CellGridTest, OnlyWhiteAndColumnStartEntriesBecomeFieldsWithTheirOrigin) {
    lines({{100, 100, 400, 100, kWhiteLine, 0}, {100, 200, 400, 200, kSeparatorLine, 0}, {100, 300, 400, 300, kWhiteLine, 1}},
          {{100, 100, 100, 300, kBorderLine, 2}, {200, 100, 200, 300, kColumnStartLine, 2}, {300, 100, 300, 300, kWhiteLine, 7}});
    context.origAttr.areaType = kAreaTable;
    // The ruled row and the border column give no field, which leaves two fields in each
    // direction. For white rows the last number of the entry decides the class: 0 gives 3 and 1
    // gives 5.
    ASSERT_EQ(emitSeparatorFields(context, result), kSuccess);
    std::vector<int> horizontal, vertical;
    for (const Fld* f = result.horzSeparators->next; f != result.horzSeparators; f = f->next) {
        horizontal.push_back(f->attr.classCode);
        EXPECT_EQ(f->laidOut, 1);
        EXPECT_EQ(f->attr.areaType, kAreaTable);
    }
    for (const Fld* f = result.vertSeparators->next; f != result.vertSeparators; f = f->next) {
        vertical.push_back(f->attr.classCode);
        // Column fields are told from row fields by 2 instead of 1.
        EXPECT_EQ(f->laidOut, 2);
        EXPECT_EQ(f->column, -1);
    }
    EXPECT_EQ(horizontal, (std::vector<int>{3, 5}));
    EXPECT_EQ(vertical, (std::vector<int>{9, 9}));
}

Outline* addOutline(Outline** list, int left, int top, int right, int bottom, std::int16_t mark = 0) {
    Outline* o = createOutline(list);
    o->left = left;
    o->top = top;
    o->right = right;
    o->bottom = bottom;
    o->mark = mark;
    return o;
}

// A ruled 2 x 3 table with a word in each cell: its rules become the column
// and row entries, and the grid between them its cells.
TEST_F(CellGridTest, RuledSeparatorsOfATableGiveItsGrid) {
    context.charWidth = context.charHeight = 30;
    context.gapH = context.gapV = 5;
    context.areaRect = context.extractRect = {90, 90, 710, 410};
    page.effectiveDpi = 300;
    // Each rule is 3 px thick, x to x + 2 inclusive.
    for (const int x : {100, 300, 500, 700}) addOutline(&context.outlineLists[vSeparators], x, 100, x + 2, 400);
    for (const int y : {100, 250, 400}) addOutline(&context.outlineLists[hSeparators], 100, y, 700, y + 2);
    for (const int row : {0, 1})
        for (const int column : {0, 1, 2})
            addOutline(&context.outlineLists[outlines], 150 + 200 * column, 150 + 150 * row, 240 + 200 * column,
                       180 + 150 * row);
    // Set by hand to the hull of the rules, including the thickness of the last ones: 700 + 2 and
    // 400 + 2.
    context.textExtent = {100, 100, 702, 402};
    ASSERT_EQ(addRuledColumnsAndBorders(context), kSuccess);
    ASSERT_EQ(rowLinesFromSeparators(context), kSuccess);
    ASSERT_EQ(dropColumnsBesideRules(context), kSuccess);
    std::vector<int> columns, rows;
    for (int i = 0; i < context.vLineCount; ++i) columns.push_back(context.vLines[i].x1);
    for (int i = 0; i < context.hLineCount; ++i) rows.push_back(context.hLines[i].y1);
    // Entries start at the left or top edge of their rule, and no border is left beside the outer
    // rules.
    EXPECT_EQ(columns, (std::vector<int>{100, 300, 500, 700}));
    EXPECT_EQ(rows, (std::vector<int>{100, 250, 400}));
    ASSERT_EQ(buildCellGrid(context), kSuccess);
    const std::vector<Cell> grid = cells();
    // Cells are stored row by row, so row 1, column 1 is index 1 * 3 + 1 = 4.
    ASSERT_EQ(grid.size(), 6u);
    // Row 1, column 1; the rules are 3 pixels thick and cross in their middles.
    EXPECT_NEAR(grid[4].left, 301, 1);
    EXPECT_NEAR(grid[4].top, 251, 1);
    EXPECT_NEAR(grid[4].right, 501, 1);
    EXPECT_NEAR(grid[4].bottom, 401, 1);
}

// Entries found from white space that cut through the text go; ruled and
// border entries stay, and a ruled row keeps its place against a white one.
TEST_F(CellGridTest, EntriesThroughTheTextOrBesideARuleGo) {
    // Two rows of two blocks each, 100..250 and 350..500 wide.
    for (const int top : {100, 200})
        for (const int left : {100, 350}) addOutline(&context.outlineLists[outlines], left, top, left + 150, top + 40);
    lines({{50, 90, 550, 90, kSeparatorLine, 0}, {50, 93, 550, 93, kWhiteLine, 2}, {50, 190, 550, 190, kWhiteLine, 2},
           {50, 290, 550, 290, kSeparatorLine, 0}},
          {{50, 90, 50, 290, kBorderLine, 2}, {175, 90, 175, 290, kWhiteLine, 2}, {300, 90, 300, 290, kWhiteLine, 2},
           {425, 90, 425, 290, kSeparatorLine, 0}, {550, 90, 550, 290, kBorderLine, 2}});
    // The white column at 175 cuts the blocks at 100..250 and goes. The ruled one at 425 cuts
    // those at 350..500 just as much but stays, and the white one at 300 runs free between them.
    ASSERT_EQ(dropColumnsThroughBlocks(context), kSuccess);
    std::vector<int> columns;
    for (int i = 0; i < context.vLineCount; ++i) columns.push_back(context.vLines[i].x1);
    EXPECT_EQ(columns, (std::vector<int>{50, 300, 425, 550})) << "the white column through two blocks goes";

    ASSERT_EQ(dedupeRowLines(context), kSuccess);
    std::vector<int> rows;
    for (int i = 0; i < context.hLineCount; ++i) rows.push_back(context.hLines[i].y1);
    EXPECT_EQ(rows, (std::vector<int>{90, 190, 290})) << "3 pixels below a rule, a white row goes";

    // A white row through both blocks of the first row goes too.
    context.hLines[1].y1 = context.hLines[1].y2 = 120;
    ASSERT_EQ(dropRowLinesThroughText(context), kSuccess);
    EXPECT_EQ(context.hLineCount, 2);
}

// A table without rules: its white columns and rows, closed by borders,
// give the grid of its cells.
TEST_F(CellGridTest, WhiteColumnsAndRowsOfATableWithoutRulesGiveItsGrid) {
    context.charWidth = context.charHeight = 30;
    context.gapH = context.gapV = 5;
    context.areaRect = context.extractRect = {90, 90, 710, 410};
    page.effectiveDpi = 300;
    // Three columns of two rows: 100..200, 300..400, 500..600 wide; 100..130 and 200..230 high.
    for (const int top : {100, 200})
        for (const int left : {100, 300, 500}) addOutline(&context.outlineLists[outlines], left, top, left + 100, top + 30);
    context.textExtent = {100, 100, 600, 230};
    ASSERT_EQ(findWhiteColumns(context), kSuccess);
    ASSERT_EQ(addWhiteRowLines(context), kSuccess);
    std::vector<int> columns, rows;
    for (int i = 0; i < context.vLineCount; ++i) columns.push_back(context.vLines[i].x1);
    for (int i = 0; i < context.hLineCount; ++i) rows.push_back(context.hLines[i].y1);
    // A white entry lies in the middle of its gap: (200 + 300) / 2 = 250 and (400 + 500) / 2 = 450
    // for the columns, (130 + 200) / 2 = 165 for the row.
    EXPECT_EQ(columns, (std::vector<int>{250, 450}));
    EXPECT_EQ(rows, (std::vector<int>{165}));
    // The two closing steps add the outer borders, even though there are no separators. That makes
    // 4 columns and 3 rows, hence 3 x 2 = 6 cells; the white entries alone would enclose just one
    // column and no row.
    ASSERT_EQ(addRuledColumnsAndBorders(context), kSuccess);
    ASSERT_EQ(rowLinesFromSeparators(context), kSuccess);
    ASSERT_EQ(buildCellGrid(context), kSuccess);
    EXPECT_EQ(cells().size(), 6u);
}

// Text without rules: the borders at its edges are the only columns and rows.
TEST_F(CellGridTest, TextWithoutRulesIsClosedByBorders) {
    context.charWidth = context.charHeight = 30;
    context.gapH = context.gapV = 5;
    context.areaRect = context.extractRect = {90, 90, 710, 410};
    page.effectiveDpi = 300;
    addOutline(&context.outlineLists[outlines], 150, 150, 600, 180);
    context.textExtent = {150, 150, 600, 180};
    ASSERT_EQ(addRuledColumnsAndBorders(context), kSuccess);
    ASSERT_EQ(rowLinesFromSeparators(context), kSuccess);
    ASSERT_EQ(context.vLineCount, 2);
    ASSERT_EQ(context.hLineCount, 2);
    EXPECT_EQ(context.vLines[0].kind, kBorderLine);
    // The borders follow the text extent and not the wider area of 90..710.
    EXPECT_EQ(context.vLines[0].x1, 150);
    EXPECT_EQ(context.vLines[1].x1, 600);
    // Row borders lie one pixel outside the text, 150 - 1 and 180 + 1, while the column borders
    // lie on its edges.
    EXPECT_EQ(context.hLines[0].y1, 149);
    EXPECT_EQ(context.hLines[1].y1, 181);
}

}  // namespace
