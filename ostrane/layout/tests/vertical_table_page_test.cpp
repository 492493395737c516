// Rendered vertical ruled tables laid out as a page: the table becomes one
// table field whose cells are numbered along vertical writing (order: the
// table column from the right; column: the row from the top), each cell
// holds the text of its own rendered cell only, and reads it in vertical
// order: its columns right to left, each top to bottom.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

struct Case {
    const char* name;
    int columns, rows;
    std::string options;  // renderer options besides --kind vertical-table
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One line per table column (from the right), cells split by tabs; every
// third cell's text runs on in a second column (a '/' breaks it).
std::string tableText(int columns, int rows) {
    static const char* const kWords[] = {"春の風", "夏の雨", "秋の月", "冬の雪", "朝の光", "夜の星", "山の道"};
    std::string text;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (r > 0) text += '\t';
            text += kWords[(c + 2 * r) % 7];
            if ((c + r) % 3 == 0) text += std::string("/") + kWords[(c + r) % 7];
        }
        text += '\n';
    }
    return text;
}

// The cell whose lines hold the character's centre, and the line's place in the cell.
std::pair<const Fld*, int> placeIn(const CharBox& ch, const Fld& table) {
    const int x = (ch.left + ch.right) / 2, y = (ch.top + ch.bottom) / 2;
    for (const Fld* c = table.cells->next; c != table.cells; c = c->next) {
        if (c->lines == nullptr) continue;
        int index = 0;
        for (const FldLine* l = c->lines->next; l != c->lines; l = l->next, ++index) {
            if (x >= l->left && x <= l->right && y >= l->top && y <= l->bottom) return {c, index};
        }
    }
    return {nullptr, -1};
}

class VerticalTablePageTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_P(VerticalTablePageTest, EachCellHoldsItsOwnTextInVerticalOrder) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    const Case& c = GetParam();
    const RenderedPage page = renderPage("layout_vertical_table_pages", c.name, tableText(c.columns, c.rows),
                                         "--kind vertical-table " + c.options);
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.direction = 1;
    options.ruledLines = true;
    ASSERT_EQ(laidOut.layout(options), 1);

    std::vector<const Fld*> tables;
    for (const Fld* f : fieldsOf(laidOut.result())) {
        if (f->attr.classCode == kClassGroup) tables.push_back(f);
    }
    ASSERT_EQ(tables.size(), 1u) << "the table is one table field";
    const Fld& table = *tables[0];
    ASSERT_NE(table.cells, nullptr);

    // One cell per grid place, listed column after column from the right.
    std::vector<std::pair<int, int>> places;
    for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next) {
        places.emplace_back(cell->order, cell->column);
    }
    std::vector<std::pair<int, int>> expected;
    for (int col = 1; col <= c.columns; ++col) {
        for (int row = 1; row <= c.rows; ++row) expected.emplace_back(col, row);
    }
    EXPECT_EQ(places, expected);

    // Every character in the cell of its table column and row; within a cell
    // the rendered order (columns right to left, each top to bottom) is the
    // order of the cell's lines and, within a line, of the characters' tops.
    std::map<const Fld*, std::pair<int, int>> last;  // cell -> (line, top) of its previous character
    for (const CharBox& ch : page.chars) {
        SCOPED_TRACE("row " + std::to_string(ch.row) + " column " + std::to_string(ch.col));
        const auto [cell, line] = placeIn(ch, table);
        ASSERT_NE(cell, nullptr) << "a character is in no cell";
        EXPECT_EQ(cell->order, ch.col + 1);
        EXPECT_EQ(cell->column, ch.row + 1);
        const auto [it, first] = last.emplace(cell, std::make_pair(line, ch.top));
        if (!first) {
            EXPECT_LT(it->second, std::make_pair(line, ch.top)) << "a character is read out of order";
            it->second = {line, ch.top};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RuledTables, VerticalTablePageTest,
    ::testing::Values(Case{"vgrid3x3_300", 3, 3, "--dpi 300"}, Case{"vgrid6x4_400", 6, 4, "--dpi 400 --size 9"},
                      Case{"vgrid8x5_200", 8, 5, "--dpi 200 --size 12 --line-spacing 1.3"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
