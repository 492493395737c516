// The page's ruled lines as the program sees them: the counts of GetLines on
// a rendered table, and the native and simple blocks decoded byte by byte
// here, independently of the library's own record code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fld_attr.h"
#include "api/library_init.h"  // for resetLibraryState
#include "globalmem.h"
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "records/library_state.h"
#include "records/ruled_line.h"
#include "recognition/horz_seg_params.h"
#include "testing/layout_page_fixture.h"

namespace {

using ostrane::libraryState;

// One decoded 14-byte record of seven 16-bit values. Direction is 0 for a horizontal line and 1
// for a vertical one; the defaulted equality lets whole vectors of records be compared.
struct Native {
    int x1, y1, x2, y2, mark, kind, direction;
    bool operator==(const Native&) const = default;
};

// Lets a failed comparison print the record's values.
std::ostream& operator<<(std::ostream& out, const Native& n) {
    return out << '{' << n.x1 << ',' << n.y1 << ',' << n.x2 << ',' << n.y2 << " mark " << n.mark << " kind "
               << n.kind << " dir " << n.direction << '}';
}

// The cast to 16 bits restores the sign: the bytes FB FF make 65531, which becomes -5.
int le16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
// The bytes are joined as unsigned values, so that shifting the top byte by 24 cannot overflow a
// signed int.
int le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Copies the whole block and unlocks it again; the caller still owns the handle and must free it.
// The handle must not be null. The length is the block's own size, not a record count, so a block
// with surplus bytes would show up in the comparisons.
std::vector<std::uint8_t> bytesOf(HGLOBAL block) {
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> bytes(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// Steps through the bytes 14 at a time; a tail shorter than a record is ignored.
std::vector<Native> decodeNative(const std::vector<std::uint8_t>& bytes) {
    std::vector<Native> records;
    for (std::size_t at = 0; at + 14 <= bytes.size(); at += 14) {
        const std::uint8_t* p = bytes.data() + at;
        records.push_back({le16(p), le16(p + 2), le16(p + 4), le16(p + 6), le16(p + 8), le16(p + 10), le16(p + 12)});
    }
    return records;
}

// The reverse of decodeNative: writes the records into a new movable block that the caller must
// free.
HGLOBAL nativeBlock(const std::vector<Native>& records) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, records.size() * 14);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(block));
    for (const Native& n : records) {
        // This order is the record layout and must match the offsets 0 to 12 in decodeNative. Each
        // value goes out low byte first, so -5 becomes FB FF.
        for (const int v : {n.x1, n.y1, n.x2, n.y2, n.mark, n.kind, n.direction}) {
            *p++ = static_cast<std::uint8_t>(v & 0xFF);
            *p++ = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
    }
    GlobalUnlock(block);
    return block;
}

// Reads the page's current lines back through the library. A null block counts as no lines;
// otherwise the reported count must agree with the number of records in the block, which is freed
// here.
std::vector<Native> pageLines() {
    std::int16_t count = -1;
    HGLOBAL block = GetNativeKeisenData(&count);
    if (block == nullptr) return {};
    std::vector<Native> records = decodeNative(bytesOf(block));
    EXPECT_EQ(static_cast<std::size_t>(count), records.size());
    GlobalFree(block);
    return records;
}

// The tests share the library's global state, so each one's ruled lines are dropped in TearDown;
// otherwise they would still be on the page when the next test starts.
class RuledLineExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    void TearDown() override {
        ostrane::freeRuledLineList(&libraryState().ruledLineSet.horizontal);
        ostrane::freeRuledLineList(&libraryState().ruledLineSet.vertical);
    }
};

TEST_F(RuledLineExchangeTest, GetLinesCountsTheLinesOfARenderedTable) {
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("exchange_table", "--kind ruled-table --page a5 --dpi 300");
    ASSERT_FALSE(page.tif.empty());
    layout_fixture::setPageFromFile(page.tif);
    // The renderer leaves the drawn lines in a table beside the image; cutting the last four
    // characters swaps the image's extension for that table's. Its first row is read and dropped
    // before counting.
    std::ifstream truth(page.tif.substr(0, page.tif.size() - 4) + ".lines.tsv");
    std::string line;
    std::getline(truth, line);
    int horizontal = 0, vertical = 0;
    while (std::getline(truth, line)) ++(line[0] == 'h' ? horizontal : vertical);
    // A truth table that could not be read would give 0 lines, and this stops the test before such
    // a count is compared.
    ASSERT_GT(horizontal, 0);

    // No line count can be -1, so a count that was not written fails the comparison.
    std::int16_t h = -1, v = -1;
    ASSERT_EQ(GetLines(nullptr, &h, &v), 1);
    EXPECT_EQ(h, horizontal);
    EXPECT_EQ(v, vertical);

    // Written back and read again, the lines are the same, byte for byte.
    std::int16_t count = 0;
    HGLOBAL block = GetNativeKeisenData(&count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, horizontal + vertical);
    const std::vector<std::uint8_t> before = bytesOf(block);
    // The block is freed by the test after saving, and the lines are then read from the page's
    // state, not from this handle.
    ASSERT_EQ(SaveNativeKeisenData(block, count), 0);
    GlobalFree(block);
    std::int16_t again = 0;
    HGLOBAL reread = GetNativeKeisenData(&again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(bytesOf(reread), before);
    GlobalFree(reread);
    const std::vector<Native> records = decodeNative(before);
    // The position alone tells the direction: with 5 horizontal and 4 vertical lines, records 0 to
    // 4 must have direction 0 and records 5 to 8 direction 1.
    for (int i = 0; i < count; ++i) EXPECT_EQ(records[i].direction, i < horizontal ? 0 : 1) << "horizontal first";
}

// The cell around a point of a rendered table, from the lines GetLines found:
// the ruled box between the drawn lines round it.
TEST_F(RuledLineExchangeTest, TheSelectedCellIsTheRuledBoxRoundThePoint) {
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("exchange_cell", "--kind ruled-table --page a5 --dpi 300");
    ASSERT_FALSE(page.tif.empty());
    layout_fixture::setPageFromFile(page.tif);
    std::int16_t h = 0, v = 0;
    ASSERT_EQ(GetLines(nullptr, &h, &v), 1);
    std::ifstream truth(page.tif.substr(0, page.tif.size() - 4) + ".lines.tsv");
    std::string line;
    std::getline(truth, line);
    std::vector<int> rows, columns;  // the drawn lines' first pixel
    // A horizontal line is placed by its top and a vertical one by its left edge. The indexing
    // below relies on the table listing each kind in ascending order.
    while (std::getline(truth, line)) {
        std::istringstream fields(line);
        std::string direction, style;
        int left = 0, top = 0;
        fields >> direction >> style >> left >> top;
        (direction == "h" ? rows : columns).push_back(direction == "h" ? top : left);
    }
    // Index 2 is used below, so at least three lines are needed each way.
    ASSERT_GE(rows.size(), 3u);
    ASSERT_GE(columns.size(), 3u);
    // A point in the second row and the second column.
    const int x = (columns[1] + columns[2]) / 2, y = (rows[1] + rows[2]) / 2;
    RECT cell{};
    ASSERT_EQ(GetSelectedRect(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &cell), 1);
    // The tolerance of 3 pixels is there because the truth holds only the first pixel of each
    // drawn line, while the cell may end elsewhere within or beside its thickness.
    EXPECT_NEAR(cell.left, columns[1], 3);
    EXPECT_NEAR(cell.right, columns[2], 3);
    EXPECT_NEAR(cell.top, rows[1], 3);
    EXPECT_NEAR(cell.bottom, rows[2], 3);
}

TEST_F(RuledLineExchangeTest, SavingKeepsWhatTheBlockHoldsAndSkipsWhatIsNoLine) {
    const std::vector<Native> drawn = {
        {10, 20, 90, 23, 1, 0, 0},
        {-5, 30, 90, 30, 1, 0, 0},  // x1 below 0: skipped
        {5, 100, 8, 300, 1, 1, 1},
        {7, 7, 9, 9, 1, 0, 2},      // another direction: skipped
    };
    // The survivors keep their order. Skipping a bad record neither ends the read nor makes the
    // save fail, since the result stays 0.
    const std::vector<Native> kept = {drawn[0], drawn[2]};
    struct Row {
        const char* name;
        bool block;
        int count;
        int result;
        std::vector<Native> after;  // the page's lines afterwards
    };
    // The result and the effect are separate: a null block returns -1 both times, yet with count 0
    // it still empties the page, while with count 3 the earlier line stays.
    const Row rows[] = {
        {"every record", true, 4, 0, kept},
        // The count claims more than the block holds: only the block's records are read.
        {"count beyond the block", true, 400, 0, kept},
        {"count 0 empties the page", true, 0, 0, {}},
        {"null block with count 0 empties too", false, 0, -1, {}},
        {"null block with a count changes nothing", false, 3, -1, {{1, 2, 300, 2, 1, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from one known line, so that emptying, replacing and leaving alone give
        // three different outcomes.
        HGLOBAL previous = nativeBlock({{1, 2, 300, 2, 1, 0, 0}});
        ASSERT_EQ(SaveNativeKeisenData(previous, 1), 0);
        GlobalFree(previous);
        HGLOBAL block = row.block ? nativeBlock(drawn) : nullptr;
        EXPECT_EQ(SaveNativeKeisenData(block, static_cast<std::int16_t>(row.count)), row.result);
        if (block != nullptr) GlobalFree(block);
        EXPECT_EQ(pageLines(), row.after);
    }
}

TEST_F(RuledLineExchangeTest, SimpleRecordsAreStraightLinesThroughTheMiddle) {
    // The first line is 3 pixels thick from 20 to 23 and gives (20 + 23) / 2 = 21 for both y
    // values. The second runs downwards, so its x values are averaged: (5 + 8) / 2 = 6.
    HGLOBAL block = nativeBlock({{10, 20, 90, 23, 1, 0, 0}, {5, 100, 8, 300, 1, 1, 1}});
    ASSERT_EQ(SaveNativeKeisenData(block, 2), 0);
    GlobalFree(block);
    std::int16_t count = 0;
    HGLOBAL simple = GetKeisenData(&count);
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(count, 2);
    const std::vector<std::uint8_t> bytes = bytesOf(simple);
    GlobalFree(simple);
    // Two records of four 32-bit values each: 2 x 16 = 32 bytes.
    ASSERT_EQ(bytes.size(), 32u);
    std::vector<int> values;
    for (std::size_t at = 0; at < bytes.size(); at += 4) values.push_back(le32(bytes.data() + at));
    EXPECT_EQ(values, (std::vector<int>{10, 21, 90, 21, 6, 100, 6, 300}));
}

TEST_F(RuledLineExchangeTest, APageWithoutLinesGivesNoBlocks) {
    // Clears the page: a null block with count 0 reports -1 but still removes the lines.
    ASSERT_EQ(SaveNativeKeisenData(nullptr, 0), -1);
    // Starts at 5 so that the 0 expected below must have been written by the call, even though it
    // returns no block.
    std::int16_t count = 5;
    EXPECT_EQ(GetNativeKeisenData(&count), nullptr);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(GetKeisenData(&count), nullptr);
    EXPECT_EQ(count, 0);
}

// A table set without any ruled line: its void lines run down the white
// gutters between its columns, appended after the lines the block held.
TEST_F(RuledLineExchangeTest, VoidLinesRunDownTheGuttersOfATableWithoutRules) {
    // Two ideographic spaces after each cell's text widen the gutters beyond
    // a character pitch, the least white that separates columns.
    const std::string text = ::testing::TempDir() + "void_table.txt";
    std::ofstream(text) << "品名　　\t数量　　\t単価　　\t金額\n"
                           "りんご　　\t12　　\t150　　\t1,800\n"
                           "みかん　　\t30　　\t40　　\t1,200\n"
                           "ぶどう　　\t5　　\t480　　\t2,400\n";
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("void_table", "--kind ruled-table --frame none --inner-rules none --page 1400x800 "
                                               "--margin 60px --dpi 300 --text " + text);
    ASSERT_FALSE(page.tif.empty());
    layout_fixture::setPageFromFile(page.tif);
    // The columns' ink from the renderer's boxes: the gutters lie between them.
    std::ifstream boxes(page.tif.substr(0, page.tif.size() - 4) + ".boxes.tsv");
    // The first row of the boxes table is dropped, as with the lines table.
    std::string line;
    std::getline(boxes, line);
    std::vector<std::pair<int, int>> columns;  // left and right ink of each column
    // The extremes start reversed, far right or down for the minimum and 0 for the maximum, so the
    // first box replaces both.
    int top = 1 << 20, bottom = 0;
    while (std::getline(boxes, line)) {
        std::istringstream fields(line);
        std::string character;
        int left = 0, boxTop = 0, right = 0, boxBottom = 0, textLine = 0, row = 0, column = 0;
        fields >> character >> left >> boxTop >> right >> boxBottom >> textLine >> row >> column;
        // The column number counts from 0. New columns start with the same reversed extent, so
        // they can be added in whatever order the boxes come.
        if (column >= static_cast<int>(columns.size())) columns.resize(column + 1, {1 << 20, 0});
        columns[column] = {std::min(columns[column].first, left), std::max(columns[column].second, right)};
        top = std::min(top, boxTop);
        bottom = std::max(bottom, boxBottom);
    }
    // Four columns make the three gutters checked below.
    ASSERT_EQ(columns.size(), 4u);

    // A line already in the block, to show that the new ones are appended and do not replace it.
    HGLOBAL block = nativeBlock({{1, 2, 300, 2, 1, 0, 0}});
    std::int16_t count = 1;
    FldAttr attributes{};  // horizontal writing
    // The area reaches 10 pixels beyond the ink on every side. The last argument, 2, asks for
    // vertical lines only. Handle and count go in by address, and the checks below use whatever
    // they hold afterwards.
    const std::int16_t added =
        AddVoidruledLines(&block, &count, &attributes, columns.front().first - 10, top - 10, columns.back().second + 10,
                          bottom + 10, 2);
    ASSERT_GT(added, 0);
    const std::vector<Native> records = decodeNative(bytesOf(block));
    GlobalFree(block);
    // The count covers the old line as well as the added ones, so it must match the whole block.
    ASSERT_EQ(static_cast<int>(records.size()), count);
    EXPECT_EQ(records.front(), (Native{1, 2, 300, 2, 1, 0, 0})) << "the block's own line stays first";
    // Written as gutter + 1 < size to visit the gaps between neighbouring columns: 0 to 2 for four
    // columns.
    for (std::size_t gutter = 0; gutter + 1 < columns.size(); ++gutter) {
        SCOPED_TRACE(gutter);
        bool found = false;
        // Starts at 1 to pass over the block's own horizontal line, which would fail the direction
        // check.
        for (std::size_t i = 1; i < records.size(); ++i) {
            const Native& r = records[i];
            EXPECT_EQ(r.direction, 1) << "vertical lines only were asked for";
            // A line counts for this gutter only if it lies strictly between the ink of both
            // columns and spans the full height of the text. Extra lines elsewhere do not fail the
            // test.
            found |= r.x1 > columns[gutter].second && r.x1 < columns[gutter + 1].first && r.y1 <= top &&
                     r.y2 >= bottom;
        }
        EXPECT_TRUE(found) << ::testing::PrintToString(records);
    }
}

// Each call leaves out one of the three pointers while the others are valid, so each -1 has a
// single cause. The refused calls must also leave the count and the block's bytes as they were.
TEST_F(RuledLineExchangeTest, VoidLinesNeedTheirArguments) {
    HGLOBAL block = nativeBlock({{1, 2, 300, 2, 1, 0, 0}});
    std::int16_t count = 1;
    const FldAttr attributes{};
    EXPECT_EQ(AddVoidruledLines(nullptr, &count, &attributes, 0, 0, 100, 100, 3), -1);
    EXPECT_EQ(AddVoidruledLines(&block, nullptr, &attributes, 0, 0, 100, 100, 3), -1);
    EXPECT_EQ(AddVoidruledLines(&block, &count, nullptr, 0, 0, 100, 100, 3), -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(decodeNative(bytesOf(block)), (std::vector<Native>{{1, 2, 300, 2, 1, 0, 0}}));
    GlobalFree(block);
}

}  // namespace

namespace {

// Reads at a byte offset, not an entry number, and does not check the range. The top byte is
// widened to unsigned first, because shifting it by 24 as an int could reach the sign bit.
std::int32_t le32At(const std::vector<std::uint8_t>& b, std::size_t i) {
    return static_cast<std::int32_t>(b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (static_cast<std::uint32_t>(b[i + 3]) << 24));
}

// Takes a byte offset as well; the cast brings back the sign.
std::int16_t le16At(const std::vector<std::uint8_t>& b, std::size_t i) {
    return static_cast<std::int16_t>(b[i] | (b[i + 1] << 8));
}

// The grid of a rendered ruled table, decoded from the blocks' bytes: every
// column and row edge lies on a drawn line, and every side of every cell
// carries a drawn line's code.
TEST_F(RuledLineExchangeTest, TableGridOfARenderedTableMatchesItsDrawnLines) {
    const page_fixture::RenderedPage page =
        page_fixture::renderPage("exchange_grid", "--kind ruled-table --page a5 --dpi 300");
    ASSERT_FALSE(page.tif.empty());
    layout_fixture::setPageFromFile(page.tif);
    // Both edges of each line are kept, since a grid edge may fall anywhere across the line's
    // thickness.
    std::vector<std::pair<int, int>> columnLines, rowLines;  // drawn extents across each line
    std::ifstream truth(page.tif.substr(0, page.tif.size() - 4) + ".lines.tsv");
    std::string line;
    std::getline(truth, line);
    while (std::getline(truth, line)) {
        std::istringstream fields(line);
        std::string direction, style;
        int left = 0, top = 0, right = 0, bottom = 0;
        fields >> direction >> style >> left >> top >> right >> bottom;
        if (direction == "h") rowLines.emplace_back(top, bottom);
        else columnLines.emplace_back(left, right);
    }
    std::int16_t h = 0, v = 0;
    // The lines have to be found first; the grid is then asked for without passing them in.
    ASSERT_EQ(GetLines(nullptr, &h, &v), 1);
    HGLOBAL columns = nullptr, borders = nullptr;
    int columnCount = 0, rowCount = 0;
    // The drawn lines are a few pixels thick: under a threshold of ten they are thin.
    constexpr int kThickFrom = 10;
    ASSERT_EQ(GetCellRowColInfo(&columns, &columnCount, &rowCount, &borders, kThickFrom, 0), 0);
    // Both blocks are copied out before they are freed, so the checks work on the copies alone.
    const std::vector<std::uint8_t> edgeBytes = bytesOf(columns), borderBytes = bytesOf(borders);
    GlobalFree(columns);
    GlobalFree(borders);
    // Both counts are two more than the number of cells. For a table of 3 columns columnCount is
    // 5, so c is 3, and its cells are bounded by c + 1 = 4 drawn lines.
    const int c = columnCount - 2, r = rowCount - 2;
    ASSERT_EQ(c + 1, static_cast<int>(columnLines.size()));
    ASSERT_EQ(r + 1, static_cast<int>(rowLines.size()));
    // Grid edges: column edges at 1..c+1, row edges after them at c+3..c+r+3.
    constexpr int kTolerance = 2;  // a cell box ends a pixel or two inside or past its line
    for (int k = 0; k <= c; ++k) {
        // Entries are four bytes wide and entry 0 is passed over: the first column edge is at byte
        // 4, the next at byte 8.
        const std::int32_t x = le32At(edgeBytes, 4 * (k + 1));
        EXPECT_GE(x, columnLines[k].first - kTolerance) << "column edge " << k;
        EXPECT_LE(x, columnLines[k].second + kTolerance) << "column edge " << k;
    }
    for (int i = 0; i <= r; ++i) {
        // With c = 3 the column edges fill entries 1 to 4, entry 5 is passed over, and the first
        // row edge is entry 6, at byte 24.
        const std::int32_t y = le32At(edgeBytes, 4 * (c + 3 + i));
        EXPECT_GE(y, rowLines[i].first - kTolerance) << "row edge " << i;
        EXPECT_LE(y, rowLines[i].second + kTolerance) << "row edge " << i;
    }
    // Borders: four codes (left, top, right, bottom) per cell, at row x (c + 1) + column.
    constexpr std::int16_t kThin = 1;
    // Cells count from 1 in both directions, so row 0 and column 0 of the border array are not
    // looked at.
    for (int row = 1; row <= r; ++row) {
        for (int column = 1; column <= c; ++column) {
            // Four 16-bit codes make 8 bytes per cell. With c = 3, the cell in row 1 and column 1
            // is entry 1 x 4 + 1 = 5 and starts at byte 40.
            const std::size_t entry = static_cast<std::size_t>(row * (c + 1) + column) * 8;
            for (int side = 0; side < 4; ++side) {
                // Every side must be thin, inner ones included: neighbouring cells each carry a
                // code for the line they share.
                EXPECT_EQ(le16At(borderBytes, entry + 2 * side), kThin)
                    << "row " << row << " column " << column << " side " << side;
            }
        }
    }
}

}  // namespace
