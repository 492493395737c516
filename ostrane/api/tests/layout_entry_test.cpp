// The layout entry points: GetLayout over the layout drivers, the area list
// it hands back, its memory failures, and the separator, cell and
// split-cell exports read back independently.
#include <gtest/gtest.h>

#include <cstring>

#include "records/circular_list.h"
#include "api/history.h"
#include "records/ruled_line.h"
#include "api/layout_entry_cells.h"
#include "records/layout_lists.h"
#include "api/library_init.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"
#include "api/page_image_dib.h"
#include "fld.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "layout/driver/driver_services.h"
#include "testing/leak_check.h"
#include "ostrane/ostrane.h"
#include "testing/layout_page_fixture.h"
#include "testing/page_image_fixture.h"
#include "recognition/horz_seg_params.h"

namespace {

using layout_fixture::recordsOf;
using layout_fixture::setGlyphPage;
using layout_fixture::setPageFromFile;

// The starting attributes for the tests below, which overwrite the area type where they need
// another one.
FldAttr textAttributes() {
    FldAttr a{};
    a.areaType = kAreaAuto;
    a.direction = 0;
    a.classCode = kClassText;
    return a;
}

// Appends an area to the caller's list, creating the list if the pointer is null. laidOut = 0
// marks it as still to be processed by GetLayout, which hands areas back with 1. The returned
// pointer stays owned by the list.
Fld* addArea(Fld** areas, int left, int top, int right, int bottom, std::uint8_t areaType, int laidOut = 0) {
    Fld* area = create_userfld(areas);
    area->left = left;
    area->top = top;
    area->right = right;
    area->bottom = bottom;
    area->attr = textAttributes();
    area->attr.areaType = areaType;
    area->laidOut = static_cast<std::int16_t>(laidOut);
    return area;
}

// Fixture for the entry points that work on the shared library state. The page images last for the
// whole suite, while areas_, both layout results, the ruled lines and the history are emptied
// after each test.
class LayoutEntryTest : public LeakCheckedTest {
protected:
    static void SetUpTestSuite() {
        // Layout alone: the small-field filter would need the engines.
        ostrane::recognitionServices = {ostrane::resetHorzSegParams, nullptr};
        ostrane::resetLibraryState();
        ShowMessage(0);
    }
    static void TearDownTestSuite() {
        ostrane::LibraryState& state = ostrane::libraryState();
        for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                                state.recognisedMask})
            ostrane::releaseImageSet(set);
    }
    void SetUp() override {
        // The page images live across tests; only records are counted.
        LeakCheckedTest::SetUp();
    }
    void TearDown() override {
        free_userfld_all(&areas_);
        ostrane::LibraryState& state = ostrane::libraryState();
        ostrane::freeLayoutResult(state.layoutResult);
        // The split-cell copy handed out by ConvertUnConnectedFld is released here, so tests do
        // not free it themselves.
        ostrane::freeLayoutResult(state.splitCellResult);
        ostrane::freeRuledLineList(&state.ruledLineSet.horizontal);
        ostrane::freeRuledLineList(&state.ruledLineSet.vertical);
        ostrane::clearHistory();
        // Must stay last: the records above have to be gone before the base class finishes its
        // check.
        LeakCheckedTest::TearDown();
    }
    ostrane::LibraryState& state() { return ostrane::libraryState(); }
    Fld* areas_ = nullptr;
};

TEST_F(LayoutEntryTest, WholePageBecomesLaidOutAreasInFieldOrder) {
    const page_fixture::RenderedPage page = page_fixture::renderPage("entry_two_columns", "--kind horizontal --page a5 --dpi 300 --columns 2");
    ASSERT_FALSE(page.tif.empty());
    setPageFromFile(page.tif);
    const FldAttr attributes = textAttributes();
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    const std::vector<const Fld*> fields = recordsOf(state().layoutResult.blockFlds);
    const std::vector<const Fld*> areas = recordsOf(areas_);
    // Compared by position below, so the area list must have the same order as the fields and not
    // just the same members.
    ASSERT_GE(fields.size(), 2u) << "two columns";
    ASSERT_EQ(areas.size(), fields.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(areas[i]->laidOut, 1);
        EXPECT_EQ(areas[i]->left, fields[i]->left);
        EXPECT_EQ(areas[i]->bottom, fields[i]->bottom);
        // An area with its own line pointer would make two lists refer to the same lines, and both
        // are freed in TearDown.
        EXPECT_EQ(areas[i]->lines, nullptr) << "lines stay with the result";
        // A figure field becomes a figure area, and fields of the other classes become text areas.
        EXPECT_EQ(areas[i]->attr.areaType, fields[i]->attr.classCode == kClassFigure ? kAreaFigure : kAreaText);
    }
    EXPECT_EQ(state().historyCount, 1) << "the layout was saved in the history";
    EXPECT_EQ(state().binaryImage[3].bits, nullptr) << "the reduced page is released";
}

TEST_F(LayoutEntryTest, LaidOutListIsReturnedUnchangedAndFiguresAreInsertedInPlace) {
    setGlyphPage(800, 400, 24);
    const FldAttr attributes = textAttributes();
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    // The address of the list head, kept to show that the second call gives back the very same
    // list and not an equal copy.
    Fld* const laidOut = areas_;
    const int fields = ostrane::countFlds(state().layoutResult.blockFlds);
    const int history = state().historyCount;
    // All areas now have laidOut = 1, so this call finds no work and must not add to the history
    // either.
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    EXPECT_EQ(areas_, laidOut) << "nothing to lay out: the list is the caller's";
    EXPECT_EQ(state().historyCount, history);

    // A figure area at the front goes in front of the fields, unchanged.
    Fld* figure = addArea(&areas_, 700, 300, 790, 390, kAreaFigure);
    ostrane::list::unlink(figure);
    ostrane::list::linkAfter(areas_, figure);
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    const std::vector<const Fld*> areas = recordsOf(areas_);
    // The existing areas are kept and the figure adds one.
    ASSERT_EQ(static_cast<int>(areas.size()), fields + 1);
    EXPECT_EQ(areas[0]->attr.areaType, kAreaFigure);
    EXPECT_EQ(areas[0]->left, 700);
    EXPECT_EQ(areas[0]->bottom, 390);
    // The result's field list gets the figure at the same place, so both lists stay parallel.
    EXPECT_EQ(recordsOf(state().layoutResult.blockFlds)[0]->attr.classCode, kClassFigure);
}

TEST_F(LayoutEntryTest, PageWideFigureAndEmptyPageGiveOnePageField) {
    struct Case {
        const char* name;
        std::uint8_t areaType;
        int glyph;
    };
    // The first row asks for a figure on a page with text, the second lets the layout search a
    // page without any. Both must end in the same single figure area.
    const Case cases[] = {{"figure attribute", kAreaFigure, 24}, {"nothing found", kAreaAuto, 0}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A glyph size of 100000 puts no glyph on the 640 x 320 page, which makes the page blank.
        setGlyphPage(640, 320, row.glyph > 0 ? row.glyph : 100000);
        FldAttr attributes = textAttributes();
        attributes.areaType = row.areaType;
        // A local list instead of areas_, freed at the end of each row so that the next call
        // starts from null again.
        Fld* areas = nullptr;
        ASSERT_EQ(GetLayout(nullptr, &attributes, &areas, nullptr, 0x8000, 0), 1);
        const std::vector<const Fld*> list = recordsOf(areas);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->attr.areaType, kAreaFigure);
        EXPECT_EQ(list[0]->left, 0);
        // Edges are inclusive: the last column of 640 is 639, the last row of 320 is 319.
        EXPECT_EQ(list[0]->right, 639);
        EXPECT_EQ(list[0]->bottom, 319);
        free_userfld_all(&areas);
    }
}

// Every allocation of a clean run failing in turn: GetLayout reports the
// failure, the caller's areas stay as they were and nothing leaks.
TEST_F(LayoutEntryTest, MemoryShortageLeavesTheCallersAreasIntact) {
    setGlyphPage(400, 160, 24);
    const FldAttr attributes = textAttributes();
    // One area over the whole 400 x 160 page that needs layout and one figure in its lower right
    // part, so the run passes through both kinds. The old list is freed first.
    const auto freshAreas = [&] {
        free_userfld_all(&areas_);
        addArea(&areas_, 0, 0, 399, 159, kAreaAuto);
        addArea(&areas_, 300, 100, 399, 159, kAreaFigure);
    };
    freshAreas();
    // A run without failures gives the number of allocations to go through. It starts from the
    // same two areas as the rounds below.
    const std::size_t before = morvash::allocationCalls();
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    const std::size_t allocations = morvash::allocationCalls() - before;
    ASSERT_GT(allocations, 20u);
    int failures = 0;
    for (std::size_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        // Removes what the previous round stored, so that each round begins without a layout and
        // without history.
        ostrane::freeLayoutResult(state().layoutResult);
        ostrane::clearHistory();
        freshAreas();
        Fld* const given = areas_;
        const Fld* const first = given->next;
        // Armed after the areas are built and disarmed directly after the call, so only
        // allocations inside GetLayout can fail.
        morvash::failAllocationAt(n);
        const int result = GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0);
        morvash::failAllocationAt(0);
        // The call may get over a failed allocation. It then succeeds and may have replaced the
        // list, so the checks for an untouched list do not apply.
        if (result == 1) continue;
        ++failures;
        // GetLayout reports the shortage as 0, where its success is 1.
        ASSERT_EQ(result, 0);
        ASSERT_EQ(areas_, given) << "the caller's list is not released";
        ASSERT_EQ(areas_->next, first);
        ASSERT_EQ(ostrane::countFlds(areas_), 2);
        // The first area keeps its content too: its right edge is still 399 and it is not marked
        // as laid out.
        EXPECT_EQ(first->right, 399);
        EXPECT_EQ(first->laidOut, 0);
        EXPECT_EQ(state().layoutResult.inputFlds, nullptr);
    }
    EXPECT_GT(failures, 0);
}

// An independent reader of the separator block: six little-endian i32 per record.
struct Separator {
    std::int32_t left, top, right, bottom, colour, kind;
};
std::vector<Separator> readSeparatorBlock(HGLOBAL block, int count) {
    std::vector<Separator> records;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    // The block must consist of whole records of 6 * 4 = 24 bytes.
    EXPECT_EQ(GlobalSize(block) % 24, 0u);
    for (int i = 0; i < count; ++i) {
        std::int32_t v[6];
        for (int k = 0; k < 6; ++k) {
            const std::uint8_t* p = bytes + 24 * i + 4 * k;
            // Put together byte by byte, so the reader depends neither on alignment nor on the
            // library's own record type. The bytes 2C 01 00 00 give 44 + 256 = 300. The top byte
            // is widened as unsigned so that it is not shifted into a sign bit.
            v[k] = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        }
        records.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    GlobalUnlock(block);
    return records;
}

// For separators the class code field carries the flag bits. The list is created when the pointer
// is null.
void addSeparator(Fld** list, int left, int top, int right, int bottom, std::uint8_t flags) {
    Fld* s = ostrane::createFld(list);
    s->left = left;
    s->top = top;
    s->right = right;
    s->bottom = bottom;
    s->attr.classCode = flags;
}

TEST_F(LayoutEntryTest, SeparatorBlockHoldsEveryDetectedSeparatorWithItsKind) {
    LayoutResult& result = state().layoutResult;
    addSeparator(&result.horzSeparators, 10, 20, 300, 20, 0x02);        // flat: bottom becomes top + 1
    addSeparator(&result.horzSeparators, 10, 50, 300, 52, 0x04);        // user line: left out
    addSeparator(&result.horzSeparators, 10, 80, 300, 81, 0x10 | 0x01); // dotted, near a table
    addSeparator(&result.vertSeparators, 400, 10, 400, 200, 0x01);      // near a table; right becomes left + 1
    addSeparator(&result.vertSeparators, 500, 10, 502, 200, 0x10);      // dotted
    HGLOBAL block = nullptr;
    // Five separators go in and four come out, because the one with flag 0x04 is skipped. The
    // caller owns the block and frees it.
    ASSERT_EQ(GetLayoutedSeparetorInfo(&block, nullptr), 4);
    ASSERT_NE(block, nullptr);
    const std::vector<Separator> records = readSeparatorBlock(block, 4);
    GlobalFree(block);
    // Horizontal separators come first, then vertical ones. The kind is 1, or 2 with the dotted
    // bit 0x10, plus 100 with the table bit 0x01: flags 0x11 give 2 + 100 = 102, and 0x01 alone
    // gives 101.
    const Separator expected[] = {{10, 20, 300, 21, 0, 1}, {10, 80, 300, 81, 0, 102}, {400, 10, 401, 200, 0, 101},
                                  {500, 10, 502, 200, 0, 2}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A bytewise comparison is valid because the record is six 32-bit integers without
        // padding.
        EXPECT_EQ(std::memcmp(&records[i], &expected[i], sizeof(Separator)), 0)
            << records[i].left << " " << records[i].top << " " << records[i].right << " " << records[i].bottom
            << " kind " << records[i].kind;
    }
    // The widening from 20 to 21 is also written into the layout, so a later export starts from
    // the corrected separator.
    EXPECT_EQ(result.horzSeparators->next->bottom, 21) << "corrected in place";

    // With a colour page the letter colours are measured; the page stays the caller's.
    HGLOBAL colourPage = page_fixture::makeDib(24, 640, 320, {}, [](int, int) { return 0xFFFFFFu; });
    ASSERT_EQ(GetLayoutedSeparetorInfo(&block, colourPage), 4);
    // A lock count of zero shows that the export undid each lock it took on the caller's page.
    EXPECT_EQ(GlobalFlags(colourPage) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(readSeparatorBlock(block, 4)[0].kind, 1);
    GlobalFree(block);
    GlobalFree(colourPage);

    ostrane::freeLayoutResult(result);
    addSeparator(&result.horzSeparators, 0, 0, 10, 0, 0x04);
    EXPECT_EQ(GetLayoutedSeparetorInfo(&block, nullptr), 0) << "only user lines";
    // The variable still held the handle freed above, so null here means that the call itself
    // reset it.
    EXPECT_EQ(block, nullptr);
}

// The whole record is assigned at once, so its own next and prev are passed back in. Leaving them
// out would cut the segment from the list. The record stores both x values before both y values,
// unlike the parameters.
void addSegment(RuledLineSegment** list, int x1, int y1, int x2, int y2) {
    RuledLineSegment* s = ostrane::createRuledLine(list);
    *s = RuledLineSegment{s->next, x1, x2, y1, y2, 0, 1, s->prev};
}

TEST_F(LayoutEntryTest, SelectedRectIsTheRuledCellAroundThePoint) {
    // A 2 x 2 grid: rows at y 100, 200, 300; columns at x 100, 300, 500.
    RuledLineSet& set = state().ruledLineSet;
    addSegment(&set.horizontal, 100, 100, 500, 100);
    addSegment(&set.horizontal, 100, 200, 500, 200);
    addSegment(&set.horizontal, 100, 300, 500, 300);
    addSegment(&set.vertical, 100, 100, 100, 300);
    addSegment(&set.vertical, 300, 100, 300, 300);
    addSegment(&set.vertical, 500, 100, 500, 300);
    struct Case {
        const char* name;
        int x, y, result;
        RECT rect;
    };
    // For (400, 250) the nearest lines are x 300 and 500 and y 200 and 300. For (200, 50) no line
    // lies above, so the top is the point's own y, while left and right are 100 and 500, the ends
    // of the first line, and not the column at 300.
    const Case cases[] = {
        {"lower right cell", 400, 250, 1, {300, 200, 500, 300}},
        {"upper left cell", 200, 150, 1, {100, 100, 300, 200}},
        {"above every line: the first line closes it", 200, 50, 1, {100, 50, 500, 100}},
        {"below every line", 200, 350, 0, {}},
        {"right of every column line", 520, 250, 0, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RECT rect{};
        ASSERT_EQ(GetSelectedRect(static_cast<std::int16_t>(row.x), static_cast<std::int16_t>(row.y), &rect),
                  row.result);
        // After a result of 0 the rectangle is not examined.
        if (row.result == 0) continue;
        EXPECT_EQ(rect.left, row.rect.left);
        EXPECT_EQ(rect.top, row.rect.top);
        EXPECT_EQ(rect.right, row.rect.right);
        EXPECT_EQ(rect.bottom, row.rect.bottom);
        // The library state remembers the rectangle as well as returning it.
        EXPECT_EQ(state().selectedRect.right, row.rect.right);
    }
}

// The row is kept in the order field. Group 0 means not merged, and cells that share another
// number form one merged cell. All four borders start as set.
Fld* addCell(Fld** cells, int row, int column, int group) {
    Fld* cell = ostrane::createFld(cells);
    cell->order = row;
    cell->column = column;
    cell->mergeGroup = static_cast<std::int16_t>(group);
    cell->borderTop = cell->borderBottom = cell->borderLeft = cell->borderRight = 0x01;
    return cell;
}

TEST_F(LayoutEntryTest, SplitCopyMakesMergedCellsPlainAndLeavesTheLayout) {
    Fld* table = ostrane::createFld(&state().layoutResult.blockFlds);
    table->attr.classCode = kClassGroup;
    // A merged 2 x 2 group listed bottom-right first, and a plain cell.
    Fld* bottomRight = addCell(&table->cells, 2, 2, 1);
    addCell(&table->cells, 1, 2, 1);
    addCell(&table->cells, 2, 1, 1);
    Fld* topLeft = addCell(&table->cells, 1, 1, 1);
    addCell(&table->cells, 1, 3, 0);
    Fld* copy = nullptr;
    ASSERT_EQ(ConvertUnConnectedFld(&copy), 1);
    ASSERT_NE(copy, nullptr);
    // The copy has its own list, so changes to it cannot reach the page's layout.
    EXPECT_NE(copy, state().layoutResult.blockFlds);
    const std::vector<const Fld*> cells = recordsOf(recordsOf(copy)[0]->cells);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0]->order, 1) << "the first-listed cell takes the top-left place";
    EXPECT_EQ(cells[0]->column, 1);
    EXPECT_EQ(cells[3]->order, 2);
    EXPECT_EQ(cells[3]->column, 2);
    for (const Fld* c : cells) EXPECT_EQ(c->mergeGroup, 0);
    // Only the group's outer borders stay.
    EXPECT_EQ(cells[0]->borderRight, 0);
    EXPECT_EQ(cells[0]->borderBottom, 0);
    EXPECT_EQ(cells[0]->borderTop, 1);
    EXPECT_EQ(cells[0]->borderLeft, 1);
    EXPECT_EQ(cells[4]->borderRight, 1) << "a plain cell keeps its borders";
    // Both originals are checked because they are the records whose places are swapped in the
    // copy.
    EXPECT_EQ(bottomRight->mergeGroup, 1) << "the layout itself is unchanged";
    EXPECT_EQ(topLeft->order, 1);
}

// Reads a grid block as little-endian values of `width` bytes.
std::vector<std::int32_t> readBlock(HGLOBAL block, int width) {
    std::vector<std::int32_t> values;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    // Takes GlobalSize as the length and ignores a remainder shorter than one value. The width is
    // 4 for the edge block and 2 for the border codes, which are sign-extended.
    for (std::size_t i = 0; i + width <= GlobalSize(block); i += width) {
        values.push_back(width == 4 ? static_cast<std::int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                                                static_cast<std::uint32_t>(bytes[i + 3]) << 24)
                                    : static_cast<std::int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    GlobalUnlock(block);
    return values;
}

// A table of 2 rows and 3 columns of cells 100 pixels wide and 50 high.
// Horizontal: rows go down from y 20, columns right from x 10. Vertical:
// rows go left from x 110, columns down from y 20. The cell in row 1,
// column 2 has a double top, a dotted left, a thin detected right and a
// heavy detected bottom line.
Fld* gridTable(Fld** fields, bool vertical) {
    Fld* table = ostrane::createFld(fields);
    table->attr.classCode = kClassGroup;
    for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column <= 3; ++column) {
            Fld* cell = addCell(&table->cells, row, column, 0);
            // addCell sets all borders. They are cleared so that the marked cell is the only one
            // with lines.
            cell->borderTop = cell->borderBottom = cell->borderLeft = cell->borderRight = 0;
            // In the vertical layout row 1 is at x 110 and row 2 at x 10. Column 3 starts at y 20
            // + 2 * 50 = 120.
            cell->cellLeft = vertical ? 10 + 100 * (2 - row) : 10 + 100 * (column - 1);
            cell->cellTop = vertical ? 20 + 50 * (column - 1) : 20 + 50 * (row - 1);
            cell->cellWidth = 100;
            cell->cellHeight = 50;
            if (row == 1 && column == 2) {
                // The dotted, double and detected lines are told apart by flag bits, while thin
                // and heavy share the bit 0x01 and differ only in weight, here 2 and 5.
                cell->borderTop = 0x10 | 0x01;
                cell->borderLeft = 0x08;
                cell->borderRight = 0x01;
                cell->weightRight = 2;
                cell->borderBottom = 0x01;
                cell->weightBottom = 5;
            }
        }
    }
    return table;
}

TEST_F(LayoutEntryTest, TableGridBlocksDescribeEveryCell) {
    struct Case {
        const char* name;
        int direction;
        // Both counts are two higher than the number of cells in that direction: 3 columns give 5
        // and 2 rows give 4.
        int columnCount, rowCount;
        // The column edges come first, then the row edges, each part led by a 0. Three columns
        // need four edges, 10 to 310, and two rows need three, 20 to 120, so the block has 5 + 4 =
        // 9 values.
        std::vector<std::int32_t> edges;
        // Entries run row by row with one extra leading row and column, so row 1, column 2 is
        // entry 1 * (3 + 1) + 2 = 6. In the vertical case the table's column gives the grid row
        // and its row the grid column: 2 * (2 + 1) + 1 = 7.
        int markedEntry;  // border entry of the marked cell
    };
    const Case cases[] = {
        {"horizontal", 0, 5, 4, {0, 10, 110, 210, 310, 0, 20, 70, 120}, 1 * 4 + 2},
        // Rows become columns from the right, columns become rows.
        {"vertical", 1, 4, 5, {0, 10, 110, 210, 0, 20, 70, 120, 170}, 2 * 3 + 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Fld* fields = nullptr;
        gridTable(&fields, row.direction == 1);
        HGLOBAL columns = nullptr, borders = nullptr;
        int columnCount = 0, rowCount = 0;
        ASSERT_EQ(ostrane::makeTableGridBlocks(fields, 3, row.direction, &columns, &columnCount, &rowCount, &borders),
                  0);
        // Freed before the blocks are read, which shows that the blocks hold values of their own
        // and do not refer to the cells.
        ostrane::freeFldList(&fields);
        EXPECT_EQ(columnCount, row.columnCount);
        EXPECT_EQ(rowCount, row.rowCount);
        const int c = columnCount - 2, r = rowCount - 2;
        EXPECT_EQ(readBlock(columns, 4), row.edges);
        const std::vector<std::int32_t> codes = readBlock(borders, 2);
        // Four codes per entry: 4 * 3 * 4 = 48 in the horizontal case and 3 * 4 * 4 = 48 in the
        // vertical one.
        ASSERT_EQ(codes.size(), static_cast<std::size_t>((c + 1) * (r + 1) * 4));
        const std::vector<std::int32_t> marked(codes.begin() + 4 * row.markedEntry,
                                               codes.begin() + 4 * row.markedEntry + 4);
        // The codes stand in the order left, top, right, bottom.
        EXPECT_EQ(marked, (std::vector<std::int32_t>{2, 4, 1, 3})) << "left dotted, top double, right thin, bottom heavy";
        // Counts codes over the whole block: a line of the marked cell must not be repeated in the
        // entry of a neighbour.
        int nonZero = 0;
        for (std::int32_t code : codes) nonZero += code != 0;
        EXPECT_EQ(nonZero, 4);
        GlobalFree(columns);
        GlobalFree(borders);
    }
}

// The page laid out as one table: the blocks have the sizes the counts
// announce, and the page's own layout is not touched.
TEST_F(LayoutEntryTest, PageGridBlocksMatchTheirCounts) {
    setGlyphPage(640, 320, 24);
    HGLOBAL columns = nullptr, borders = nullptr;
    int columnCount = 0, rowCount = 0;
    ASSERT_EQ(GetCellRowColInfo(&columns, &columnCount, &rowCount, &borders, 3, 0), 0);
    // Takes off the two extra positions to get the number of cells. The checks that follow keep
    // the sizes and the index c + 2 below meaningful.
    const int c = columnCount - 2, r = rowCount - 2;
    ASSERT_GE(c, 0);
    ASSERT_GE(r, 0);
    // The edge block has columnCount + rowCount values of four bytes, that is (c + 2) + (r + 2).
    EXPECT_EQ(GlobalSize(columns), static_cast<std::size_t>(c + r + 4) * 4);
    // Each entry is four two-byte codes, hence 8 bytes.
    EXPECT_EQ(GlobalSize(borders), static_cast<std::size_t>(c + 1) * (r + 1) * 8);
    const std::vector<std::int32_t> edges = readBlock(columns, 4);
    EXPECT_EQ(edges[0], 0);
    // The row part begins after c + 2 column values, and like the column part it starts with 0.
    EXPECT_EQ(edges[c + 2], 0);
    GlobalFree(columns);
    GlobalFree(borders);
    EXPECT_EQ(state().layoutResult.blockFlds, nullptr) << "the private layout is released";
}

TEST_F(LayoutEntryTest, ReorderRenumbersHorizontalAndVerticalPages) {
    setGlyphPage(800, 400, 24);
    const FldAttr attributes = textAttributes();
    ASSERT_EQ(GetLayout(nullptr, &attributes, &areas_, nullptr, 0x8000, 0), 1);
    Fld* const before = areas_;
    // An unknown order is refused with -1, and the caller's list must still be the same one.
    EXPECT_EQ(ReorderLayout(3, &areas_), -1);
    EXPECT_EQ(areas_, before);
    EXPECT_EQ(ReorderLayout(1, &areas_), 0);
    // The list may be replaced on success, so the number of areas is compared with the current
    // fields and not with the earlier pointer.
    EXPECT_EQ(ostrane::countFlds(areas_), ostrane::countFlds(state().layoutResult.blockFlds));
    EXPECT_EQ(ReorderLayout(2, &areas_), 0) << "the vertical order";
    EXPECT_EQ(ostrane::countFlds(areas_), ostrane::countFlds(state().layoutResult.blockFlds));
}

}  // namespace
