// Pages turned into spreadsheet grids: which text lands in which grid
// cell, which ranges merge, which sides carry borders.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>

#include "document/page_results.h"    // for ReadStoredCharacters
#include "document/table_model.h"
#include "document/text_page_file.h"  // for TextPageHeader
#include "output/sheet_grid.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

// All pages in these tests use this resolution, so 1 mm is about 7.9 pixels. The distances in the
// tolerance and ruled-line tests are worked out from it and must be recalculated if it changes.
constexpr int kDpi = 200;
constexpr std::int32_t kAllSolid = 0x01010101;  // top, right, bottom, left solid

// The displayed size is set equal to the nominal size, and fields not named here stay zero.
// Coordinates are narrowed to 16 bits, so a page built with this must stay below 32768 pixels.
TableCellRecord cellRecord(int table, int row, int column, int left, int top, int width, int height,
                           int textLink = 0) {
    TableCellRecord c{};
    c.table = static_cast<std::int16_t>(table);
    c.row = static_cast<std::int16_t>(row), c.column = static_cast<std::int16_t>(column);
    c.left = static_cast<std::int16_t>(left), c.top = static_cast<std::int16_t>(top);
    c.width = c.displayWidth = static_cast<std::int16_t>(width);
    c.height = c.displayHeight = static_cast<std::int16_t>(height);
    c.border = kAllSolid;
    c.textLink = static_cast<std::int16_t>(textLink);
    return c;
}

// The tests pass 'd' for a text area, 'f' for a table and 'e' for a figure.
FltAreaRecord area(int number, char kind, int left, int top, int right, int bottom, int direction = 0) {
    FltAreaRecord a{};
    a.sequence = static_cast<std::int16_t>(number);
    a.classLetter = kind;
    a.direction = static_cast<std::int16_t>(direction);
    a.left = left, a.top = top, a.right = right, a.bottom = bottom;
    return a;
}

// A page under construction: records, table cells and areas.
struct PageBuilder {
    ResultBuilder text;
    std::vector<TableCellRecord> cells;
    std::vector<FltAreaRecord> areas;
    std::vector<document::SeparatorRecord> separators;
    // Filled from cells by grid(), so tests change cells and leave the model alone.
    CTableFld model;

    // A w x h-cell table of text "r,c" cells, cell size 200 x 60, at (x, y).
    void table(int number, int area, int x, int y, int rows, int columns, bool vertical = false) {
        // Rows and columns count from 1. Each pass adds the cell record together with the text
        // that belongs to it.
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                // In a table at (100, 100), row 2, column 3 starts at (100 + 2 * 200, 100 + 60) =
                // (500, 160).
                const int left = x + (c - 1) * 200, top = y + (r - 1) * 60;
                cells.push_back(cellRecord(number, r, c, left, top, 200, 60));
                if (vertical) cells.back().vertical = 1;
                // The table number leads the label, as in "2:1-2" for table 2, row 1, column 2, so
                // labels stay unique on a page with two tables and find() can tell them apart.
                text.line(std::to_string(number) + ":" + std::to_string(r) + "-" + std::to_string(c), left + 10,
                          top + 15, 24);
                // The row and column given here tie the line just added to its cell record;
                // without them the text would only belong to the area.
                text.areaEnd(area, r, c, vertical);
            }
        areas.push_back(area_(area, 'f', x, y, x + columns * 200, y + rows * 60));
    }
    // Lines start 40 pixels apart. Two lines from y = 100 start at 100 and 140, and the area ends
    // at 180; its width is 400 whatever the text.
    void textArea(int number, int x, int y, const std::vector<std::string>& lines) {
        int top = y;
        for (const std::string& l : lines) {
            text.line(l, x, top, 30);
            top += 40;
        }
        text.areaEnd(number);
        areas.push_back(area_(number, 'd', x, y, x + 400, top));
    }
    // Inside table() the int parameter named area hides the free function, so the call has to go
    // through a different name.
    static FltAreaRecord area_(int n, char k, int l, int t, int r, int b) { return area(n, k, l, t, r, b); }

    // Takes the page through the whole path: cells into the model, text records into stored
    // characters, then sheet cells, then the grid.
    SheetGrid grid(SheetOptions options = {}, std::function<std::int32_t(const TextRect&)> background = {}) {
        model.setCells(cells);
        document::TextPageHeader header{};
        header.fonts[0].charset = header.fonts[1].charset = document::kCharsetJapanese;
        // The page holds only pointers to these characters and to the model, so both must live
        // until BuildSheetGrid has returned.
        const document::StoredCharacters characters =
            document::ReadStoredCharacters(header, text.records, text.rects, areas);
        SheetPage page;
        page.background = std::move(background);
        page.records = text.records;
        page.characters = &characters;
        page.rects = text.rects;
        page.tables = &model;
        page.areas = areas;
        page.separators = separators;
        page.resolution = kDpi;
        // Both steps get the same page and options; the sheet cells from the first are the input
        // of the second.
        return BuildSheetGrid(BuildSheetCells(page, options), page, options);
    }
};

std::string utf8(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s)).toStdString();
}

// Every grid cell's text by (row, column).
std::map<std::pair<int, int>, std::string> texts(const SheetGrid& g) {
    // Cells without text are left out, so the size of the map is the number of cells that hold
    // text.
    std::map<std::pair<int, int>, std::string> out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
            if (g.at(r, c).textLength > 0) out[{r, c}] = utf8(g.cellText(g.at(r, c)));
    return out;
}

// Matches the whole text of a cell and searches row by row. A missing text is a non-fatal failure:
// the test is marked failed but goes on with (-1, -1).
std::pair<int, int> find(const SheetGrid& g, const std::string& text) {
    for (const auto& [at, t] : texts(g))
        if (t == text) return at;
    ADD_FAILURE() << "no cell holds " << text;
    return {-1, -1};
}

TEST(SheetGridTest, EmptyPageGivesOneEmptyCell) {
    PageBuilder p;
    const SheetGrid g = p.grid();
    // Even without any records or areas the grid has one row and one column, so at(0, 0) can be
    // read.
    EXPECT_EQ(g.rows(), 1);
    EXPECT_EQ(g.columns(), 1);
    EXPECT_EQ(g.at(0, 0).textLength, 0);
}

TEST(SheetGridTest, LayoutsBecomeGrids) {
    struct Row {
        const char* name;
        void (*build)(PageBuilder&);
        // Pairs of texts that must share a grid row / a grid column; texts in the order left to right.
        std::vector<std::pair<std::string, std::string>> sameRow, sameColumn, leftOf;
        // Guards against lost or doubled text, which the pairwise checks would miss. Two text
        // lines beside a 2 x 2 table, for example, make 6.
        int cellsWithText;
    };
    const Row rows[] = {
        {"a table alone keeps its rows and columns",
         [](PageBuilder& p) { p.table(1, 1, 100, 100, 3, 2); },
         {{"1:1-1", "1:1-2"}, {"1:3-1", "1:3-2"}}, {{"1:1-1", "1:3-1"}, {"1:2-2", "1:3-2"}},
         {{"1:1-1", "1:1-2"}}, 6},
        {"two tables one below the other share their columns",
         [](PageBuilder& p) {
             // Both tables have column edges at 100, 300 and 500. The first ends at y = 220, well
             // above the second at 400, so only columns can be shared.
             p.table(1, 1, 100, 100, 2, 2);
             p.table(2, 2, 100, 400, 2, 2);
         },
         {{"2:1-1", "2:1-2"}}, {{"1:1-1", "2:2-1"}, {"1:1-2", "2:1-2"}}, {{"2:2-1", "2:2-2"}}, 8},
        {"a table beside text keeps the text in columns of its own",
         [](PageBuilder& p) {
             // The text lines start at y = 100 and 140, the table rows at 100 and 160. Only
             // columns and left-to-right order are checked here, not shared rows.
             p.textArea(1, 50, 100, {"左の文章", "二行目"});
             p.table(1, 2, 700, 100, 2, 2);
         },
         {}, {{"左の文章", "二行目"}}, {{"左の文章", "1:1-1"}, {"二行目", "1:2-1"}, {"1:1-1", "1:1-2"}}, 6},
        {"a vertical table keeps its cells",
         [](PageBuilder& p) { p.table(1, 1, 100, 100, 2, 3, true); },
         {{"1:1-1", "1:1-3"}}, {{"1:1-2", "1:2-2"}}, {{"1:2-1", "1:2-3"}}, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PageBuilder p;
        row.build(p);
        const SheetGrid g = p.grid();
        // In the result of find(), first is the grid row and second the grid column.
        for (const auto& [a, b] : row.sameRow) EXPECT_EQ(find(g, a).first, find(g, b).first) << a << " " << b;
        for (const auto& [a, b] : row.sameColumn) EXPECT_EQ(find(g, a).second, find(g, b).second) << a << " " << b;
        for (const auto& [a, b] : row.leftOf) EXPECT_LT(find(g, a).second, find(g, b).second) << a << " " << b;
        EXPECT_EQ(texts(g).size(), static_cast<std::size_t>(row.cellsWithText)) << "no text lost or doubled";
    }
}

TEST(SheetGridTest, TableCellsKeepBordersAndVerticalWriting) {
    PageBuilder p;
    p.table(1, 1, 100, 100, 2, 2, true);
    const SheetGrid g = p.grid();
    const auto [r, c] = find(g, "1:2-2");
    const SheetCell& cell = g.at(r, c);
    EXPECT_EQ(cell.vertical, 1);
    // kAllSolid sets one byte per side, so all four sides must come out solid.
    for (std::uint8_t side : cell.borders) EXPECT_EQ(side, document::kBorderSolid);
    EXPECT_EQ(cell.tableNumber, 1);
}

// The page's background colours reach the grid cells of the table but not
// cells over a figure or in the margin around everything, nor any cell when
// the option is off.
TEST(SheetGridTest, CellBackgroundsAreSampledOutsideFiguresAndMargins) {
    constexpr std::int32_t kPink = 0x9966FF;  // COLORREF: red in the low byte
    // Comparing the sum of the sides with 2 * 500 tests the centre without dividing. The table's
    // columns have their centres at 200, 400 and 600, so two are pink and the third is white.
    const auto pinkLeftOf500 = [](const TextRect& r) { return r.left + r.right < 2 * 500 ? kPink : 0xFFFFFF; };
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        PageBuilder p;
        p.table(1, 1, 100, 100, 2, 3);
        // The table ends at y = 220, so the figure lies below it and shares no pixels with it.
        p.areas.push_back(area(2, 'e', 100, 300, 400, 500));
        SheetOptions options;
        options.cellBackgrounds = on;
        const SheetGrid g = p.grid(options, pinkLeftOf500);
        // Looks a cell up by pixel, because the figure and the margin have no text for find().
        // Right and bottom are exclusive, so a point on a shared edge belongs to the cell right of
        // it or below it.
        const auto colourAt = [&g](int x, int y) {
            for (const SheetCell& c : g.cells)
                if (x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height) return c.backgroundColour;
            ADD_FAILURE() << "no cell at " << x << "," << y;
            return -1;
        };
        const auto [r, c] = find(g, "1:2-1");
        EXPECT_EQ(g.at(r, c).backgroundColour, on ? kPink : 0);
        EXPECT_EQ(colourAt(650, 130), on ? 0xFFFFFF : 0) << "a white cell is sampled as white";
        // The sampler returns only pink or white, so 0 means that no sampled colour was stored in
        // this cell.
        EXPECT_EQ(colourAt(250, 400), 0) << "cells over the figure keep no colour";
        EXPECT_EQ(colourAt(30, 30), 0) << "the margin keeps no colour";
    }
}

TEST(SheetGridTest, CellSpanningRowsIsMerged) {
    PageBuilder p;
    // Column 1 holds one cell over both rows (text link 1), column 2 two cells.
    p.cells.push_back(cellRecord(1, 1, 1, 100, 100, 200, 120, 1));
    // The lower half has a record of its own with the same text link, although the first record is
    // already 120 high and covers it. Only the upper one gets text.
    p.cells.push_back(cellRecord(1, 2, 1, 100, 160, 200, 60, 1));
    p.cells.push_back(cellRecord(1, 1, 2, 300, 100, 200, 60));
    p.cells.push_back(cellRecord(1, 2, 2, 300, 160, 200, 60));
    p.text.line("merged", 110, 140, 24);
    p.text.areaEnd(1, 1, 1);
    p.text.line("top", 310, 115, 24);
    p.text.areaEnd(1, 1, 2);
    p.text.line("bottom", 310, 175, 24);
    p.text.areaEnd(1, 2, 2);
    p.areas.push_back(area(1, 'f', 100, 100, 500, 220));
    const SheetGrid g = p.grid();
    const auto [r, c] = find(g, "merged");
    // A positive id marks a cell as part of a merged range, and its cells share that id; 0 means
    // not merged.
    EXPECT_GT(g.at(r, c).mergeId, 0);
    EXPECT_EQ(g.at(r + 1, c).mergeId, g.at(r, c).mergeId) << "the range covers both rows";
    EXPECT_EQ(find(g, "top").first, r);
    EXPECT_EQ(find(g, "bottom").first, r + 1);
    EXPECT_EQ(g.at(find(g, "top").first, find(g, "top").second).mergeId, 0);
}

TEST(SheetGridTest, EdgesMergeWithinTolerances) {
    // At 200 dpi 3.5 mm is 27 pixels and 2 mm is 15 pixels.
    struct Row {
        const char* name;
        int secondLeft, secondTop;
        bool sameColumn, sameRow;
    };
    // The first text starts at (100, 100). Lefts of 120 and 140 are 20 and 40 pixels away, on
    // either side of the 27 pixel limit; a top of 110 is 10 away, within 15.
    const Row rows[] = {
        {"lefts 20 pixels apart share a column", 120, 300, true, false},
        {"lefts 40 pixels apart do not", 140, 300, false, false},
        {"tops 10 pixels apart share a row", 700, 110, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PageBuilder p;
        p.text.line("first", 100, 100, 30);
        p.text.areaEnd(1);
        p.areas.push_back(area(1, 'd', 100, 100, 300, 131));
        p.text.line("second", row.secondLeft, row.secondTop, 30);
        p.text.areaEnd(2);
        p.areas.push_back(area(2, 'd', row.secondLeft, row.secondTop, row.secondLeft + 200, row.secondTop + 31));
        const SheetGrid g = p.grid();
        // Comparing two truth values also catches edges that merge when they should stay apart.
        EXPECT_EQ(find(g, "first").second == find(g, "second").second, row.sameColumn);
        EXPECT_EQ(find(g, "first").first == find(g, "second").first, row.sameRow);
    }
}

TEST(SheetGridTest, RuledLinesMoveOrAddEdgesAndSetBorders) {
    struct Row {
        const char* name;
        int lineX;  // a vertical ruled line from top 50 to 400
        bool addsColumn;
    };
    // Text starts at x = 300; 2 mm at 200 dpi is 15 pixels.
    const Row rows[] = {{"1.5 mm away the edge moves onto the line", 288, false},
                        {"3 mm away the line adds a column", 276, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The two pages differ only in the ruled line, so comparing their column counts shows its
        // effect without fixing an absolute number.
        PageBuilder none, ruled;
        for (PageBuilder* p : {&none, &ruled}) {
            p->text.line("text", 300, 100, 30);
            p->text.areaEnd(1);
            p->areas.push_back(area(1, 'd', 300, 100, 600, 131));
        }
        // The line is centred on lineX. At 288 it is 12 pixels from the text's left edge, within
        // the 15 allowed; at 276 it is 24 away and gets an edge of its own.
        ruled.separators.push_back({row.lineX - 1, 50, row.lineX + 1, 400, 0, document::kBorderSolid});
        const SheetGrid plain = none.grid(), g = ruled.grid();
        EXPECT_EQ(g.columns(), plain.columns() + (row.addsColumn ? 1 : 0));
        if (!row.addsColumn) {
            const auto [r, c] = find(g, "text");
            // columnEdges[c] is the left edge of column c, so the text's column must now begin on
            // the line and no longer at 300.
            EXPECT_EQ(g.columnEdges[static_cast<std::size_t>(c)], row.lineX);
            EXPECT_EQ(g.at(r, c - 1).borders[kSheetRight], document::kBorderSolid) << "the column left of the line";
        }
    }
}

TEST(SheetGridTest, TablesOnlyDropsText) {
    PageBuilder p;
    p.textArea(1, 100, 100, {"only text"});
    SheetOptions options;
    options.tablesOnly = true;
    const SheetGrid g = p.grid(options);
    EXPECT_TRUE(texts(g).empty());
    // Dropping the text must not leave borders behind either.
    for (const SheetCell& c : g.cells) EXPECT_FALSE(c.hasBorder());
}

TEST(SheetGridTest, LinesInOneGridCellAreJoinedNotDropped) {
    PageBuilder p;
    // Two areas whose lines fall into one grid cell, not adjacent in the text.
    p.text.line("one", 100, 100, 30);
    p.text.areaEnd(1);
    p.text.line("two", 105, 104, 30);
    p.text.areaEnd(2);
    p.areas.push_back(area(1, 'd', 100, 100, 300, 131));
    p.areas.push_back(area(2, 'd', 105, 104, 300, 135));
    const SheetGrid g = p.grid();
    const auto all = texts(g);
    // This has to stop the test on failure, since the next lines read the first entry of the map.
    ASSERT_EQ(all.size(), 1u);
    // The second line starts 5 pixels right of and 4 below the first, inside both tolerances. The
    // line break between the joined texts is why the cell must also wrap.
    EXPECT_EQ(all.begin()->second, "one\ntwo");
    EXPECT_EQ(g.at(all.begin()->first.first, all.begin()->first.second).wrap, 1);
}

TEST(SheetGridTest, FontHeightsAndPalette) {
    // Heights are in twentieths of a point, rounded to half points. At 200 dpi the expected values
    // take 0.4 pt per pixel: 26 pixels give 10.4, rounded to 10.5, which is 210.
    EXPECT_EQ(FontHeightFromPixels(25, 200), 200);   // 10 pt
    EXPECT_EQ(FontHeightFromPixels(26, 200), 210);   // 10.4 pt: 10.5 pt
    EXPECT_EQ(FontHeightFromPixels(27, 200), 220);   // 10.8 pt: 11 pt
    EXPECT_EQ(FontHeightFromPixels(25.5, 200), 200); // 10.2 pt: 10 pt
    EXPECT_EQ(FontHeightFromPixels(40, 200), 320);   // 16 pt
    EXPECT_EQ(NearestPaletteIndex(0x000000), 0);
    EXPECT_EQ(NearestPaletteIndex(0x0000FF), 2);     // COLORREF red
    EXPECT_EQ(NearestPaletteIndex(0x0A0AF0), 2);     // nearly red
    // COLORREF keeps red in the low byte and PaletteRgb in the high one, so 0x808000 comes back as
    // 0x008080.
    EXPECT_EQ(PaletteRgb(NearestPaletteIndex(0x808000)), 0x008080u);  // COLORREF teal
}

}  // namespace
}  // namespace varnel::writers::testing
