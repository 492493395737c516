// Rendered ruled tables laid out as a page: the table becomes one table
// field whose cells carry the rendered rows, columns and spans, whose
// borders say which sides are ruled, and which hold the text of their own
// rendered cell only; a table set in a column of text is one field read
// where it stands, between the text above and below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/columns_tables/table_cells.h"  // for CellBorder
#include "layout_page.h"
#include "rendered_page.h"

namespace {

struct Case {
    const char* name;
    int rows, columns;
    std::string options;  // renderer options besides --kind ruled-table
    int spanEvery;        // every n-th row's first two cells are one cell; 0 none
    std::int16_t frame;   // border value of the table's outer sides
    std::int16_t inner;   // border value of the sides between cells
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Cell texts of a few characters, each telling its row and column.
std::string tableText(int rows, int columns) {
    static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し"};
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) text += '\t';
            text += kKana[c % 12] + std::to_string(r + 1);
        }
        text += '\n';
    }
    return text;
}

bool spanned(const Case& c, int row) { return c.spanEvery > 0 && (row + 1) % c.spanEvery == 0; }

std::vector<const Fld*> tablesOf(const LayoutResult& result) {
    std::vector<const Fld*> tables;
    for (const Fld* f : fieldsOf(result)) {
        if (f->attr.classCode == kClassGroup) tables.push_back(f);
    }
    return tables;
}

// The cell whose lines hold the character's centre.
const Fld* cellHolding(const CharBox& ch, const Fld& table) {
    const int x = (ch.left + ch.right) / 2, y = (ch.top + ch.bottom) / 2;
    for (const Fld* c = table.cells->next; c != table.cells; c = c->next) {
        if (c->lines == nullptr) continue;
        for (const FldLine* l = c->lines->next; l != c->lines; l = l->next) {
            if (x >= l->left && x <= l->right && y >= l->top && y <= l->bottom) return c;
        }
    }
    return nullptr;
}

class TablePageTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_P(TablePageTest, EveryRenderedCellIsFoundWithItsPlaceSpanAndBorders) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    const Case& c = GetParam();
    const RenderedPage page = renderPage("layout_table_pages", c.name, tableText(c.rows, c.columns),
                                         "--kind ruled-table --page a4 --size 9 " + c.options +
                                             (c.spanEvery > 0 ? " --span-every " + std::to_string(c.spanEvery) : ""));
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.ruledLines = true;
    options.dottedLines = c.inner & ostrane::kBorderDotted;
    ASSERT_EQ(laidOut.layout(options), 1);

    const std::vector<const Fld*> tables = tablesOf(laidOut.result());
    ASSERT_EQ(tables.size(), 1u) << "the table is one table field";
    const Fld& table = *tables[0];
    ASSERT_NE(table.cells, nullptr);

    // Every grid place has one cell.
    std::map<std::pair<int, int>, const Fld*> cells;
    for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next) {
        EXPECT_TRUE(cells.emplace(std::make_pair(cell->order, cell->column), cell).second)
            << "two cells at row " << cell->order << " column " << cell->column;
    }
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.rows * c.columns));
    for (int r = 1; r <= c.rows; ++r) {
        for (int col = 1; col <= c.columns; ++col) ASSERT_TRUE(cells.count({r, col})) << r << "," << col;
    }

    // Every character lies in the cell of its rendered row and column (a
    // spanned pair's text in the first of the two).
    for (const CharBox& ch : page.chars) {
        const Fld* cell = cellHolding(ch, table);
        ASSERT_NE(cell, nullptr) << "a character of row " << ch.row << " column " << ch.col << " is in no cell";
        EXPECT_EQ(cell->order, ch.row + 1);
        EXPECT_EQ(cell->column, ch.col + 1);
    }

    // Spans: exactly the spanned pairs share a merge group.
    for (int r = 1; r <= c.rows; ++r) {
        for (int col = 1; col <= c.columns; ++col) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(col));
            const Fld& cell = *cells[{r, col}];
            const bool merged = spanned(c, r - 1) && col <= 2;
            if (merged) {
                EXPECT_NE(cell.mergeGroup, 0);
                const Fld& partner = *cells[std::make_pair(r, col == 1 ? 2 : 1)];
                EXPECT_EQ(cell.mergeGroup, partner.mergeGroup);
            } else {
                EXPECT_EQ(cell.mergeGroup, 0);
            }
            // Borders: the frame outside, the inner lines between cells, none inside a span.
            EXPECT_EQ(cell.borderTop, r == 1 ? c.frame : c.inner);
            EXPECT_EQ(cell.borderBottom, r == c.rows ? c.frame : c.inner);
            EXPECT_EQ(cell.borderLeft, col == 1 ? c.frame : merged && col == 2 ? ostrane::kBorderNone : c.inner);
            EXPECT_EQ(cell.borderRight,
                      col == c.columns ? c.frame : merged && col == 1 ? ostrane::kBorderNone : c.inner);
        }
    }
}

// A ruled table in the first of two text columns, text above and below it
// and the second column beside it: one table field with every cell, and the
// fields take the characters in the text's order, the table's where it stands.
constexpr const char* kParagraphs =
    "この文書は、文字認識の試験のために作られた見本です。横書きの段落がいくつか並び、句読点や括弧（かっこ）、"
    "長音記号「ー」を含みます。\n"
    "画像の解像度は三百ドット毎インチを標準とし、二百や四百でも同じ内容を描きます。"
    "文字ごとの枠は、描かれた黒い画素にぴったり合わせて記録されます。\n";
constexpr const char* kGoods =
    "品名\t数量\t単価\t金額\n"
    "りんご\t12\t150\t1,800\n"
    "みかん\t30\t40\t1,200\n"
    "ぶどう\t5\t480\t2,400\n"
    "合計\t\t\t5,400\n";

TEST(TableInColumnsPageTest, TableIsOneFieldReadWhereItStandsAmongTheColumns) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    struct Row {
        int dpi;
        bool removeUnderlines;  // the program's default: a table's bottom rule is no underline
    };
    for (const Row row : {Row{200, false}, Row{300, true}, Row{400, false}}) {
        const int dpi = row.dpi;
        SCOPED_TRACE(dpi);
        const RenderedPage page = renderPage("layout_table_pages", "columns_table_" + std::to_string(dpi),
                                             std::string(kParagraphs) + kGoods + kParagraphs + kParagraphs + kParagraphs,
                                             "--kind columns-table --columns 2 --dpi " + std::to_string(dpi));
        ASSERT_FALSE(page.chars.empty());
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
        probe_layout::PageOptions options;
        options.ruledLines = true;
        options.removeUnderlines = row.removeUnderlines;
        ASSERT_EQ(laidOut.layout(options), 1);

        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        const std::vector<const Fld*> tables = tablesOf(laidOut.result());
        ASSERT_EQ(tables.size(), 1u) << "the table is one table field";
        const Fld& table = *tables[0];
        const int tableIndex =
            static_cast<int>(std::find(fields.begin(), fields.end(), &table) - fields.begin());
        std::set<std::pair<int, int>> places;
        for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next)
            places.emplace(cell->order, cell->column);
        EXPECT_EQ(places.size(), 20u) << "five rows of four cells";

        int previous = 0;
        for (std::size_t i = 0; i < page.chars.size(); ++i) {
            const CharBox& ch = page.chars[i];
            int field = fieldOf(ch, fields);
            if (ch.row >= 0) {
                const Fld* cell = cellHolding(ch, table);
                ASSERT_NE(cell, nullptr) << "character " << i << " of the table lies in no cell";
                EXPECT_EQ(cell->order, ch.row + 1);
                EXPECT_EQ(cell->column, ch.col + 1);
                field = tableIndex;
            }
            ASSERT_GE(field, 0) << "character " << i << " lies in no field";
            ASSERT_GE(field, previous) << "character " << i << " is read before the one ahead of it";
            previous = field;
        }
    }
}

// A first column one character wide whose cells stack their characters top
// to bottom: those cells are read as vertical text, one column each, in their
// place of the grid; the other cells stay horizontal.
TEST(StackedCellTablePageTest, NarrowCellsOfStackedCharactersAreReadAsVerticalText) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    const RenderedPage page =
        renderPage("layout_table_pages", "stacked", "東京都\t1,200\t晴れ\n大阪府\t880\t曇り\n名古屋市\t230\t雨\n",
                   "--kind ruled-table --stacked-first-column");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.ruledLines = true;
    ASSERT_EQ(laidOut.layout(options), 1);
    const std::vector<const Fld*> tables = tablesOf(laidOut.result());
    ASSERT_EQ(tables.size(), 1u);
    const Fld& table = *tables[0];
    int cells = 0;
    for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next, ++cells) {
        SCOPED_TRACE("row " + std::to_string(cell->order) + " column " + std::to_string(cell->column));
        EXPECT_EQ(cell->attr.direction, cell->column == 1 ? 1 : 0);
        if (cell->column == 1) {
            ASSERT_NE(cell->lines, nullptr);
            EXPECT_EQ(cell->lines->next->next, cell->lines) << "one column of text";
        }
    }
    EXPECT_EQ(cells, 9);
    for (const CharBox& ch : page.chars) {
        const Fld* cell = cellHolding(ch, table);
        ASSERT_NE(cell, nullptr) << "a character of row " << ch.row << " column " << ch.col << " is in no cell";
        EXPECT_EQ(cell->order, ch.row + 1);
        EXPECT_EQ(cell->column, ch.col + 1);
    }
}

// A dense grid of short cell texts on a page whose direction is left to
// layout: its cells look as much like columns as like rows, and the table is
// read across as its trial layout measured it, row by row from the left.
TEST(DenseTablePageTest, SmallCellsAreReadAcrossWhereThePageLeavesTheDirectionOpen) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    const RenderedPage page =
        renderPage("layout_table_pages", "dense16x16", tableText(16, 16), "--kind ruled-table --page a4 --size 7");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.ruledLines = true;
    options.direction = 4;  // the page decides
    ASSERT_EQ(laidOut.layout(options), 1);
    const std::vector<const Fld*> tables = tablesOf(laidOut.result());
    ASSERT_EQ(tables.size(), 1u);
    const Fld& table = *tables[0];
    EXPECT_TRUE(isHorizontalDirection(table.attr.direction)) << int{table.attr.direction};
    for (const CharBox& ch : page.chars) {
        const Fld* cell = cellHolding(ch, table);
        ASSERT_NE(cell, nullptr) << "a character of row " << ch.row << " column " << ch.col << " is in no cell";
        ASSERT_EQ(cell->order, ch.row + 1);
        ASSERT_EQ(cell->column, ch.col + 1);
    }
}

// A table in a ruled frame whose inner rules are dotted, laid out as the
// program lays out a page by default (dotted lines not asked for): its dotted
// rules are no separators of the page, yet they bound the table's cells.
// The table once lost its columns (four became two) and ran the numbers of a
// row together. The thin-rule cases (two-pixel dots at 300 dpi) are laid out
// at the finer resolution the library measures from small type: the dots
// were then erased as specks. The turned scan is straightened first, as the
// program does: the dots of the row rules then lie beside the column rules
// and once counted as crossing them, so a column rule was lost and the
// header of one column went into the next.
TEST(DottedRulesTablePageTest, DottedInnerRulesKeepTheCellsWithoutTheDottedLineOption) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    const struct {
        const char* name;
        const char* renderOptions;
        std::int16_t typeDpi;  // 0: the scan's resolution
        bool straighten;
    } cases[] = {
        {"dotted_in_solid", "--frame solid", 0, false},
        {"dotted_in_double", "--frame double", 0, false},
        {"thin_dotted_small_type", "--frame double --rule-width 0.5pt", 370, false},
        {"turned_scan_straightened",
         "--frame double --rule-width 0.5pt --dpi 250 --blur 0.7 --noise 6 --jpeg 60 --rotate 1.0", 310, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedPage page =
            renderPage("layout_table_pages", c.name, std::string(kGoods),
                       std::string("--kind ruled-table --page a5 --inner-rules dotted ") + c.renderOptions);
        ASSERT_FALSE(page.chars.empty());
        probe_layout::LaidOutPage laidOut;
        probe_layout::PageOptions options;
        options.typeDpi = c.typeDpi;
        options.straighten = c.straighten;
        ASSERT_TRUE(laidOut.load(page.tiff, options)) << laidOut.error();
        options.ruledLines = true;
        ASSERT_EQ(laidOut.layout(options), 1);
        const std::vector<const Fld*> tables = tablesOf(laidOut.result());
        ASSERT_EQ(tables.size(), 1u) << "the table is one table field";
        const Fld& table = *tables[0];
        ASSERT_NE(table.cells, nullptr);
        std::set<std::pair<int, int>> places;
        for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next)
            places.emplace(cell->order, cell->column);
        EXPECT_EQ(places.size(), 20u) << "five rows of four cells";
        std::set<std::pair<int, int>> written;
        for (const CharBox& ch : page.chars) written.emplace(ch.row + 1, ch.col + 1);
        for (const Fld* cell = table.cells->next; cell != table.cells; cell = cell->next) {
            const bool holdsText = cell->lines != nullptr && cell->lines->next != cell->lines;
            EXPECT_EQ(holdsText, written.contains({cell->order, cell->column}))
                << "row " << cell->order << " column " << cell->column;
            if (cell->column > 1) EXPECT_TRUE(cell->borderLeft & ostrane::kBorderDotted) << "column " << cell->column;
        }
        // The renderer's character boxes are those of the page before it was straightened.
        if (c.straighten) continue;
        for (const CharBox& ch : page.chars) {
            const Fld* cell = cellHolding(ch, table);
            ASSERT_NE(cell, nullptr) << "a character of row " << ch.row << " column " << ch.col << " is in no cell";
            EXPECT_EQ(cell->order, ch.row + 1);
            EXPECT_EQ(cell->column, ch.col + 1);
        }
    }
}

using ostrane::kBorderDotted;
using ostrane::kBorderNone;
using ostrane::kBorderRuled;

INSTANTIATE_TEST_SUITE_P(
    RuledTables, TablePageTest,
    ::testing::Values(Case{"grid3x3", 3, 3, "", 0, kBorderRuled, kBorderRuled},
                      Case{"grid8x6", 8, 6, "", 0, kBorderRuled, kBorderRuled},
                      Case{"grid20x12", 20, 12, "--size 8", 0, kBorderRuled, kBorderRuled},
                      Case{"spans", 7, 4, "", 3, kBorderRuled, kBorderRuled},
                      Case{"dottedInner", 5, 4, "--inner-rules dotted", 0, kBorderRuled, kBorderRuled | kBorderDotted},
                      Case{"noFrame", 5, 4, "--frame none", 0, kBorderNone, kBorderRuled},
                      Case{"doubleFrame", 5, 4, "--frame double", 0, kBorderRuled | ostrane::kBorderDouble,
                           kBorderRuled}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
