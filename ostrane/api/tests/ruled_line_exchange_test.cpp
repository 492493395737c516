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

struct Native {
    int x1, y1, x2, y2, mark, kind, direction;
    bool operator==(const Native&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Native& n) {
    return out << '{' << n.x1 << ',' << n.y1 << ',' << n.x2 << ',' << n.y2 << " mark " << n.mark << " kind "
               << n.kind << " dir " << n.direction << '}';
}

int le16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
int le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

std::vector<std::uint8_t> bytesOf(HGLOBAL block) {
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    std::vector<std::uint8_t> bytes(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

std::vector<Native> decodeNative(const std::vector<std::uint8_t>& bytes) {
    std::vector<Native> records;
    for (std::size_t at = 0; at + 14 <= bytes.size(); at += 14) {
        const std::uint8_t* p = bytes.data() + at;
        records.push_back({le16(p), le16(p + 2), le16(p + 4), le16(p + 6), le16(p + 8), le16(p + 10), le16(p + 12)});
    }
    return records;
}

HGLOBAL nativeBlock(const std::vector<Native>& records) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, records.size() * 14);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(block));
    for (const Native& n : records) {
        for (const int v : {n.x1, n.y1, n.x2, n.y2, n.mark, n.kind, n.direction}) {
            *p++ = static_cast<std::uint8_t>(v & 0xFF);
            *p++ = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        }
    }
    GlobalUnlock(block);
    return block;
}

std::vector<Native> pageLines() {
    std::int16_t count = -1;
    HGLOBAL block = GetNativeKeisenData(&count);
    if (block == nullptr) return {};
    std::vector<Native> records = decodeNative(bytesOf(block));
    EXPECT_EQ(static_cast<std::size_t>(count), records.size());
    GlobalFree(block);
    return records;
}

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
    std::ifstream truth(page.tif.substr(0, page.tif.size() - 4) + ".lines.tsv");
    std::string line;
    std::getline(truth, line);
    int horizontal = 0, vertical = 0;
    while (std::getline(truth, line)) ++(line[0] == 'h' ? horizontal : vertical);
    ASSERT_GT(horizontal, 0);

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
    ASSERT_EQ(SaveNativeKeisenData(block, count), 0);
    GlobalFree(block);
    std::int16_t again = 0;
    HGLOBAL reread = GetNativeKeisenData(&again);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(bytesOf(reread), before);
    GlobalFree(reread);
    const std::vector<Native> records = decodeNative(before);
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
    while (std::getline(truth, line)) {
        std::istringstream fields(line);
        std::string direction, style;
        int left = 0, top = 0;
        fields >> direction >> style >> left >> top;
        (direction == "h" ? rows : columns).push_back(direction == "h" ? top : left);
    }
    ASSERT_GE(rows.size(), 3u);
    ASSERT_GE(columns.size(), 3u);
    // A point in the second row and the second column.
    const int x = (columns[1] + columns[2]) / 2, y = (rows[1] + rows[2]) / 2;
    RECT cell{};
    ASSERT_EQ(GetSelectedRect(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &cell), 1);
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
    const std::vector<Native> kept = {drawn[0], drawn[2]};
    struct Row {
        const char* name;
        bool block;
        int count;
        int result;
        std::vector<Native> after;  // the page's lines afterwards
    };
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
    HGLOBAL block = nativeBlock({{10, 20, 90, 23, 1, 0, 0}, {5, 100, 8, 300, 1, 1, 1}});
    ASSERT_EQ(SaveNativeKeisenData(block, 2), 0);
    GlobalFree(block);
    std::int16_t count = 0;
    HGLOBAL simple = GetKeisenData(&count);
    ASSERT_NE(simple, nullptr);
    ASSERT_EQ(count, 2);
    const std::vector<std::uint8_t> bytes = bytesOf(simple);
    GlobalFree(simple);
    ASSERT_EQ(bytes.size(), 32u);
    std::vector<int> values;
    for (std::size_t at = 0; at < bytes.size(); at += 4) values.push_back(le32(bytes.data() + at));
    EXPECT_EQ(values, (std::vector<int>{10, 21, 90, 21, 6, 100, 6, 300}));
}

TEST_F(RuledLineExchangeTest, APageWithoutLinesGivesNoBlocks) {
    ASSERT_EQ(SaveNativeKeisenData(nullptr, 0), -1);
    std::int16_t count = 5;
    EXPECT_EQ(GetNativeKeisenData(&count), nullptr);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(GetKeisenData(&count), nullptr);
    EXPECT_EQ(count, 0);
}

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
