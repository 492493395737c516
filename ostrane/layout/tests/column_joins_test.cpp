// Block joins once the columns and the cell grid are known: separators inside
// blocks, cuts at cell columns, joins within reach, within a cell, of line
// pairs, of neighbours on a line and within a column.
#include "layout/columns_tables/column_joins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "block_tree_fixture.h"
#include "morvash.h"
#include "morvash_testing.h"

namespace {

using namespace block_test;
using strings_test::appendOutlineList;
using strings_test::records;
using Rects = std::vector<Rect>;

// Typewriter metrics W = 20, Gc = 6, line height 30, 250 dpi.
class ColumnJoinsTest : public BlockTreeTest {
protected:
    // The page is 3000 px square and the text extent covers all of it, with inclusive edges 0 to
    // 2999, so neither limit affects a case by default. The tests that need a limit narrow
    // image.width or textExtent row by row.
    void SetUp() override {
        BlockTreeTest::SetUp();
        image.width = image.height = 3000;
        context.textExtent = {0, 0, 2999, 2999};
    }
    // One line of one box per rectangle, added to a new block.
    Outline* addBlockOfLines(const Rects& lines) {
        // The first rectangle makes both the block and its first line, so the loop starts at 1.
        // The list must not be empty, because front() on an empty vector is undefined.
        Outline* block = addBlock(lines.front());
        for (std::size_t i = 1; i < lines.size(); ++i) addLine(block, lines[i]);
        return block;
    }
    // A line of the block with one box per rectangle.
    Outline* addLineOfBoxes(Outline* block, const Rects& boxes) {
        // As with the block, the first rectangle already supplies the line and its first box; only
        // the others are appended. At least one box is required.
        Outline* line = addLine(block, boxes.front());
        for (std::size_t i = 1; i < boxes.size(); ++i) appendOutlineList(&line->subOutlines, boxes[i]);
        // The line has to be refitted before the block, because the block takes its extent from
        // the rectangles of its lines. In the other order it would miss boxes that were just
        // appended.
        refit(line);
        refit(block);
        return line;
    }
    // Grows the rectangle of r until it covers its direct children. It never shrinks and looks
    // only one level down, so nested changes need one call per level, innermost first.
    static void refit(Outline* r) {
        for (const Outline* m : records(r->subOutlines)) {
            r->left = std::min(r->left, m->left);
            r->top = std::min(r->top, m->top);
            r->right = std::max(r->right, m->right);
            r->bottom = std::max(r->bottom, m->bottom);
        }
    }
    // A grid of one row of cells with the given left edges (each cell 200 px wide, 100 high).
    void setCells(const std::vector<int>& lefts) {
        // An empty list leaves the grid pointer and both line counts untouched, which is how a
        // case runs without a grid.
        if (lefts.empty()) return;
        // The counts are of border lines, not cells: two horizontal lines bound one row, and n
        // cells side by side need n + 1 vertical lines. Two left edges therefore give vLineCount
        // 3.
        context.hLineCount = 2;
        context.vLineCount = static_cast<int>(lefts.size()) + 1;
        context.cellGrid = static_cast<std::uint8_t*>(CALLOC(lefts.size(), ostrane::kGridCellSize));
        ASSERT_NE(context.cellGrid, nullptr);
        for (std::size_t i = 0; i < lefts.size(); ++i) {
            // Each grid record starts with the cell's left, top, right and bottom as 32-bit
            // integers, right and bottom inclusive: a left edge of 200 gives 200..399. They are
            // copied bytewise because the grid is a plain byte buffer, and the rest of the record
            // stays zero from CALLOC.
            const std::int32_t cell[4] = {lefts[i], 0, lefts[i] + 199, 99};
            std::memcpy(context.cellGrid + i * ostrane::kGridCellSize, cell, sizeof cell);
        }
    }
    // Describes columns by vertical lines of full page height at the given x positions. It writes
    // the same vLineCount as setCells, so a test uses one helper or the other; after both, the
    // count would fit only the later call.
    void setColumnEntries(const std::vector<int>& xs) {
        context.vLineCount = static_cast<int>(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) context.vLines[i] = {xs[i], 0, xs[i], 2999, 20, 2};
    }
    // Empties every outline list and resets the line counts so that the next table row starts from
    // nothing. Pointers to blocks or lines from the finished row dangle afterwards, so results
    // must be read before this call.
    void clearAll() {
        for (int id = 0; id < ostrane::kOutlineListCount; ++id) ostrane::releaseOutlines(&context.outlineLists[id]);
        ostrane::clearLayoutContext(context);
        context.hLineCount = context.vLineCount = 0;
    }
    Rects linesOf(int block) { return rectsOf(records(list(ostrane::outlines))[block]->subOutlines); }
};

TEST_F(ColumnJoinsTest, DropsOnlySeparatorsStrictlyInsideABlock) {
    // hLeft and vLeft are the numbers of horizontal and vertical separators expected to remain.
    struct Case {
        const char* name;
        Rects hSeparators, vSeparators;
        int hLeft, vLeft;
    };
    // block {0, 0, 199, 99}
    const Case cases[] = {
        {"a rule inside goes", {{10, 50, 190, 50}}, {{100, 10, 100, 90}}, 0, 0},
        {"a rule drawn upwards or leftwards inside goes", {{10, 60, 190, 40}}, {{110, 10, 90, 90}}, 0, 0},
        {"a rule touching the block's edge stays", {{0, 50, 190, 50}}, {{100, 10, 100, 99}}, 1, 1},
        {"a rule reaching out of the block stays", {{10, 50, 250, 50}}, {{100, -5, 100, 90}}, 1, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addBlock({0, 0, 199, 99});
        for (const Rect& r : row.hSeparators) appendOutlineList(&list(ostrane::hSeparators), r);
        for (const Rect& r : row.vSeparators) appendOutlineList(&list(ostrane::vSeparators), r);
        ASSERT_EQ(ostrane::dropSeparatorsInsideBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::hSeparators)), row.hLeft);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::vSeparators)), row.vLeft);
        clearAll();
    }
}

// A block across two cells: the upper line has three boxes in the left cell
// and two in the right one (white gap x 90..209), the lower line only boxes
// right of the gap. Tolerance t = 30 px, so a cell edge v splits when
// 60 < v < 239.
TEST_F(ColumnJoinsTest, SplitsABlockAtAWhiteGapOnACellEdge) {
    // Only the left edges of the cells vary, since setCells makes each cell 200 px wide. The edge
    // under test is the second one; the first lies at 0 or -140, outside the range that splits.
    struct Case {
        const char* name;
        std::vector<int> cellLefts;
        int imageWidth;
        bool split;
    };
    // The limits follow from the gap: 90 - 30 = 60 and 209 + 30 = 239, both exclusive. Edge 238
    // cuts, while 239 and 60 do not. With an image 250 px wide, the block's right edge 259 lies
    // outside, and the same edge at 200 no longer cuts.
    const Case cases[] = {
        {"a cell edge in the gap cuts", {0, 200}, 3000, true},
        {"an edge 29 px right of the gap still cuts", {0, 238}, 3000, true},
        {"an edge 30 px right of the gap does not", {0, 239}, 3000, false},
        {"an edge 30 px left of the gap does not", {-140, 60}, 3000, false},
        {"a block reaching out of the image is not cut", {0, 200}, 250, false},
        {"without a grid nothing is cut", {}, 3000, false},
    };
    const Rects upperLeft{{10, 0, 29, 29}, {40, 0, 59, 29}, {70, 0, 89, 29}};
    const Rects upperRight{{210, 0, 229, 29}, {240, 0, 259, 29}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        image.width = row.imageWidth;
        setCells(row.cellLefts);
        // addBlock already creates the upper line with the box 10..29. The line is reached through
        // next because subOutlines points to a list head that is not itself a line.
        Outline* block = addBlock(upperLeft[0]);
        Outline* upper = block->subOutlines->next;
        for (std::size_t i = 1; i < upperLeft.size(); ++i) appendOutlineList(&upper->subOutlines, upperLeft[i]);
        for (const Rect& r : upperRight) appendOutlineList(&upper->subOutlines, r);
        refit(upper);
        // This call also refits the block, after the upper line has its final width. The assertion
        // below confirms the starting rectangle, so a failure there points to the setup and not to
        // the split.
        const Outline* lower = addLineOfBoxes(block, {{210, 40, 229, 69}, {240, 40, 259, 69}});
        ASSERT_EQ(blocks(), (Rects{{10, 0, 259, 69}}));

        ASSERT_EQ(ostrane::splitBlocksAtCellColumns(context), 1);
        if (row.split) {
            // The pieces are the same for the edges 200 and 238, although the box 210..229 lies
            // left of 238. Which side a box goes to thus depends on the white gap, not on the cell
            // edge itself.
            ASSERT_EQ(blocks(), (Rects{{10, 0, 89, 29}, {210, 0, 259, 69}}));
            EXPECT_EQ(linesOf(0), (Rects{{10, 0, 89, 29}}));
            // The original record stays in use as the left piece, so block is still valid here and
            // holds the three left boxes unchanged.
            EXPECT_EQ(rectsOf(records(block->subOutlines)[0]->subOutlines), upperLeft);
            // the boxes right of the cut make a new line; the lower line moves whole
            EXPECT_EQ(linesOf(1), (Rects{{210, 0, 259, 29}, {210, 40, 259, 69}}));
            // Compares pointers, not rectangles: a line wholly right of the cut must be relinked
            // into the new block as the same record, not rebuilt as a copy.
            EXPECT_EQ(records(records(list(ostrane::outlines))[1]->subOutlines)[1], lower);
        } else {
            EXPECT_EQ(blocks(), (Rects{{10, 0, 259, 69}}));
        }
        clearAll();
    }
}

TEST_F(ColumnJoinsTest, SplitKeepsTheBlockWordsAndLeavesNoEmptyBlock) {
    Outline* block = addBlock({10, 0, 29, 29});
    // Three distinct values, so that a word dropped or swapped when the right piece is made shows
    // up in the checks below.
    block->classCode = 7;
    block->mark = 3;
    block->flag = 2;
    Outline* line = block->subOutlines->next;
    appendOutlineList(&line->subOutlines, {210, 0, 229, 29});
    refit(line);
    refit(block);
    // The cut at 150 falls between the boxes 10..29 and 210..229, which leaves one box in each
    // piece.
    ASSERT_EQ(ostrane::splitBlockAtX(context, block, 150), 1);
    ASSERT_EQ(blocks(), (Rects{{10, 0, 29, 29}, {210, 0, 229, 29}}));
    const Outline* piece = records(list(ostrane::outlines))[1];
    EXPECT_EQ(piece->classCode, 7);
    EXPECT_EQ(piece->mark, 3);
    EXPECT_EQ(piece->flag, 2);
    // a cut right of every box or outside the block moves nothing
    ASSERT_EQ(ostrane::splitBlockAtX(context, block, 25), 1);
    // After the first split the block is 10..29. A cut at 25 runs through its only box, which
    // stays where it is, and 500 lies beyond the block. Both calls still return 1, since having
    // nothing to move is not an error.
    ASSERT_EQ(ostrane::splitBlockAtX(context, block, 500), 1);
    EXPECT_EQ(blocks(), (Rects{{10, 0, 29, 29}, {210, 0, 229, 29}}));
}

TEST_F(ColumnJoinsTest, SplitReportsRunningOutOfMemory) {
    // Fails the first allocation, then the second, and so on, with a freshly built block each
    // time. The loop ends at the first n the split does not reach, so every allocation it makes
    // has failed once by then.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        setCells({0, 200});
        Outline* block = addBlock({10, 0, 29, 29});
        Outline* upper = block->subOutlines->next;
        appendOutlineList(&upper->subOutlines, {210, 0, 229, 29});
        refit(upper);
        // Both lines have boxes on either side of the gap 30..209, so each of them must be divided
        // and needs a new line in the right piece.
        addLineOfBoxes(block, {{10, 40, 29, 69}, {210, 40, 229, 69}});
        // Armed only after the block is built, so that n counts allocations of the split alone,
        // and disarmed before anything else runs.
        morvash::failAllocationAt(n);
        const int result = ostrane::splitBlocksAtCellColumns(context);
        morvash::failAllocationAt(0);
        // Counted before clearAll, which empties the list.
        const int count = ostrane::countOutlines(list(ostrane::outlines));
        clearAll();
        if (result == 1) {
            EXPECT_EQ(count, 2);
            // Success at n above 3 means that at least three allocations were made and each was
            // seen to fail. A lower n would show that the loop had covered less than the split is
            // expected to need.
            EXPECT_GT(n, 3u);
            break;
        }
        ASSERT_EQ(result, ostrane::kOutOfMemory);
    }
}

TEST_F(ColumnJoinsTest, JoinsTableBlocksWithinReachUnlessSeparated) {
    struct Case {
        const char* name;
        Rects blocks, vSeparators, hSeparators, expected;
    };
    // Distance here is the plain difference of the facing edges: 1099 - 99 = 1000 joins and 1100 -
    // 99 = 1001 does not; downwards 1029 - 29 = 1000 joins. The third row lists the lower block
    // first, so the result must not depend on list order. Both rules extend past the union on
    // either side, for example y -10..50 around 0..29.
    const Rect a{0, 0, 99, 29};
    const Case cases[] = {
        {"1000 px apart joins", {a, {1099, 0, 1199, 29}}, {}, {}, {{0, 0, 1199, 29}}},
        {"1001 px apart stays", {a, {1100, 0, 1199, 29}}, {}, {}, {a, {1100, 0, 1199, 29}}},
        {"1000 px below joins", {{0, 1029, 99, 1059}, a}, {}, {}, {{0, 0, 99, 1059}}},
        {"a vertical rule across the union keeps them apart",
         {a, {500, 0, 599, 29}},
         {{300, -10, 300, 50}},
         {},
         {a, {500, 0, 599, 29}}},
        {"a horizontal rule across the union keeps them apart",
         {a, {0, 500, 99, 529}},
         {},
         {{-10, 300, 200, 300}},
         {a, {0, 500, 99, 529}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.vSeparators) appendOutlineList(&list(ostrane::vSeparators), r);
        for (const Rect& r : row.hSeparators) appendOutlineList(&list(ostrane::hSeparators), r);
        ASSERT_EQ(ostrane::joinBlocksWithinReach(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearAll();
    }
}

TEST_F(ColumnJoinsTest, JoinsBlocksWhoseCentresShareACell) {
    struct Case {
        const char* name;
        bool grid;
        Rects blocks, expected;
    };
    // cells x 0..199 and 200..399, y 0..99
    const Case cases[] = {
        {"two blocks of one cell join across a white gap",
         true,
         {{10, 10, 49, 39}, {140, 50, 190, 79}},
         {{10, 10, 190, 79}}},
        {"a block centred in the next cell stays",
         true,
         {{10, 10, 49, 39}, {150, 10, 260, 39}},
         {{10, 10, 49, 39}, {150, 10, 260, 39}}},
        {"without a grid nothing joins",
         false,
         {{10, 10, 49, 39}, {140, 50, 190, 79}},
         {{10, 10, 49, 39}, {140, 50, 190, 79}}},
    };
    // In the first row the centres are x 29.5 and 165, both in cell 0..199. In the second the
    // other block starts at 150, inside that cell, but its centre (150 + 260) / 2 = 205 belongs to
    // the next one. The white gap is present in every row, so the first row also shows that this
    // join ignores it.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.grid) setCells({0, 200});
        for (const Rect& r : row.blocks) addBlock(r);
        appendOutlineList(&list(ostrane::workList6), {100, -10, 101, 200});  // a white gap between them
        ASSERT_EQ(ostrane::joinBlocksInSameCell(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearAll();
    }
}

TEST_F(ColumnJoinsTest, TableJoinsReportRunningOutOfMemory) {
    // A block without a line list needs a new list head to take the lines.
    for (auto join : {ostrane::joinBlocksWithinReach, ostrane::joinBlocksInSameCell}) {
        setCells({0, 200});
        // Appended directly, without addBlock, so this block has no line list. The two blocks are
        // 11 px apart and both centres, x 29.5 and 79.5, lie in the first cell, so either join
        // function reaches the step that must allocate.
        appendOutlineList(&list(ostrane::outlines), {10, 10, 49, 39});
        addBlock({60, 10, 99, 39});
        morvash::failAllocationAt(1);
        EXPECT_EQ(join(context), ostrane::kOutOfMemory);
        morvash::failAllocationAt(0);
        clearAll();
    }
}

// Hs = 30: a pair joins when together lower than 130 % of the taller line
// around it (of Hs without one), and narrower than 90 px or an upper line more
// than 3.5 times what the lower adds.
TEST_F(ColumnJoinsTest, JoinsLinePairsThatAreOneLine) {
    struct Case {
        const char* name;
        Rects lines, expected;
    };
    // With Hs 30 the height limit is 39. The wide lines are 200 px, so the ratio decides: an upper
    // line of 28 against 2 added rows passes (28 > 7), while 15 against 15 and 21 against 9 (31.5)
    // fail. In the last row the pair (1, 2) is 30 high, but its neighbour below is only 15, limit
    // 19.5. Once (3, 4) have joined to 30, the limit is 39 and the pair passes.
    const Case cases[] = {
        {"the halves of a short line join", {{0, 0, 49, 14}, {0, 16, 49, 29}}, {{0, 0, 49, 29}}},
        {"two lines stay apart", {{0, 0, 49, 29}, {0, 40, 49, 69}}, {{0, 0, 49, 29}, {0, 40, 49, 69}}},
        {"the halves of a wide line without overlap stay apart",
         {{0, 0, 199, 14}, {0, 16, 199, 29}},
         {{0, 0, 199, 14}, {0, 16, 199, 29}}},
        {"a wide line overlapping a flat one joins it", {{0, 0, 199, 27}, {0, 20, 199, 29}}, {{0, 0, 199, 29}}},
        {"a wide line with a taller overlapping one stays",
         {{0, 0, 199, 20}, {0, 15, 199, 29}},
         {{0, 0, 199, 20}, {0, 15, 199, 29}}},
        // (3, 4) join; then (1, 2), whose reference is the joined line below, joins too
        {"after a join the first pair is looked at again",
         {{0, 0, 49, 14}, {0, 16, 49, 29}, {0, 40, 49, 54}, {0, 56, 49, 69}, {0, 80, 49, 109}},
         {{0, 0, 49, 29}, {0, 40, 49, 69}, {0, 80, 49, 109}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        addBlockOfLines(row.lines);
        ASSERT_EQ(ostrane::joinLinePairs(context), 1);
        EXPECT_EQ(linesOf(0), row.expected);
        clearAll();
    }
}

TEST_F(ColumnJoinsTest, JoinLinePairsReportsRunningOutOfMemory) {
    // The upper line has no box list yet: taking the boxes needs a list head.
    Outline* block = addBlock({0, 16, 49, 29});
    // Appended after the existing line although it lies above it, so the list must be sorted by y
    // before the pair is in reading order. The two assertions then pin what the test relies on:
    // the upper line comes first and has no box list.
    Outline* upper = appendOutlineList(&block->subOutlines, {0, 0, 49, 14});
    ostrane::sortOutlineByY(block->subOutlines);
    ASSERT_EQ(upper->subOutlines, nullptr);
    ASSERT_EQ(records(block->subOutlines)[0], upper);
    morvash::failAllocationAt(1);
    EXPECT_EQ(ostrane::joinLinePairs(context), ostrane::kOutOfMemory);
    morvash::failAllocationAt(0);
}

// Reach (6 + 20) x 230 % = 59 px; a column entry at x 230.
TEST_F(ColumnJoinsTest, JoinsSmallAndCloseNeighboursOnALine) {
    struct Case {
        const char* name;
        Rects blocks;
        bool columnEntry;
        int textWidth;
        Rects vSeparators, tables, expected;
    };
    const Rect line{0, 0, 199, 29};
    // The column entry at 230 lies in the gap between 199 and 256, and there only the small mark
    // may cross it. A text width of 600 makes a third 200 px, which the unions of 266, 216 and 400
    // px all exceed. The hyphen, 6 px high, is let through all the same; the strip, 40 px high
    // beside a line of 30, is not.
    const Case cases[] = {
        {"a hyphen joins across a column entry", {line, {256, 12, 265, 17}}, true, 3000, {}, {}, {{0, 0, 265, 29}}},
        {"a wide block at the same distance does not",
         {line, {256, 0, 399, 29}},
         true,
         3000,
         {},
         {},
         {line, {256, 0, 399, 29}}},
        {"without a column entry it does", {line, {256, 0, 399, 29}}, false, 3000, {}, {}, {{0, 0, 399, 29}}},
        {"a gap wider than the reach keeps it apart",
         {line, {258, 0, 399, 29}},
         false,
         3000,
         {},
         {},
         {line, {258, 0, 399, 29}}},
        {"a hyphen joins a line wider than a third of the text",
         {line, {256, 12, 265, 17}},
         false,
         600,
         {},
         {},
         {{0, 0, 265, 29}}},
        {"a strip taller than the line beside it is no mark on it",
         {line, {206, 0, 215, 39}},
         false,
         600,
         {},
         {},
         {line, {206, 0, 215, 39}}},
        {"a close block making the union that wide does not",
         {line, {230, 0, 399, 29}},
         false,
         600,
         {},
         {},
         {line, {230, 0, 399, 29}}},
        {"a vertical rule in the gap keeps a hyphen apart",
         {line, {256, 12, 265, 17}},
         false,
         3000,
         {{220, -10, 220, 50}},
         {},
         {line, {256, 12, 265, 17}}},
        {"a table region over the union keeps them apart",
         {line, {230, 0, 399, 29}},
         false,
         3000,
         {},
         {{300, 20, 320, 60}},
         {line, {230, 0, 399, 29}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The extent's right edge is inclusive, hence the - 1: a text width of 600 is stored as
        // 0..599.
        context.textExtent = {0, 0, row.textWidth - 1, 2999};
        if (row.columnEntry) setColumnEntries({230});
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.vSeparators) appendOutlineList(&list(ostrane::vSeparators), r);
        for (const Rect& r : row.tables) appendOutlineList(&list(ostrane::tables), r);
        ASSERT_EQ(ostrane::joinNeighbourBlocksOnALine(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearAll();
    }
}

TEST_F(ColumnJoinsTest, NeighboursOnALineBecomeOneLine) {
    addBlock({0, 0, 199, 29});
    addBlock({215, 0, 399, 29});
    ASSERT_EQ(ostrane::joinNeighbourBlocksOnALine(context), 1);
    ASSERT_EQ(blocks(), (Rects{{0, 0, 399, 29}}));
    // Joining the blocks is not enough: their two lines must also merge into one, or the text line
    // would stay broken at x 199.
    EXPECT_EQ(linesOf(0), (Rects{{0, 0, 399, 29}}));
}

TEST_F(ColumnJoinsTest, JoinsShortBlocksOfSimilarHeightSideBySide) {
    struct Case {
        const char* name;
        std::vector<Rects> blocks;  // lines of each block
        Rects tables, expected;
    };
    const Rects left{{0, 0, 99, 29}};
    // The distances in the names count both edge columns: 99 to 156 is 58 and 99 to 157 is 59.
    // Heights of 30 and 28 count as similar, 30 and 20 do not. The blocks of three and two lines
    // are both 110 px high and close together, so only their number of lines keeps them apart.
    const Case cases[] = {
        {"two one-line blocks 58 px apart join", {left, {{156, 0, 299, 29}}}, {}, {{0, 0, 299, 29}}},
        {"59 px apart they stay", {left, {{157, 0, 299, 29}}}, {}, {{0, 0, 99, 29}, {157, 0, 299, 29}}},
        {"a block of two lines joins one of one line",
         {{{0, 0, 99, 14}, {0, 16, 99, 29}}, {{120, 0, 299, 27}}},
         {},
         {{0, 0, 299, 29}}},
        {"a much lower block stays", {left, {{120, 10, 299, 29}}}, {}, {{0, 0, 99, 29}, {120, 10, 299, 29}}},
        {"a block of three lines stays",
         {{{0, 0, 99, 29}, {0, 40, 99, 69}, {0, 80, 99, 109}}, {{120, 0, 299, 49}, {120, 60, 299, 109}}},
         {},
         {{0, 0, 99, 109}, {120, 0, 299, 109}}},
        {"a table region in the gap keeps them apart",
         {left, {{120, 0, 299, 29}}},
         {{105, 5, 110, 10}},
         {{0, 0, 99, 29}, {120, 0, 299, 29}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Rects& lines : row.blocks) addBlockOfLines(lines);
        for (const Rect& r : row.tables) appendOutlineList(&list(ostrane::tables), r);
        ASSERT_EQ(ostrane::joinShortBlocksOnALine(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearAll();
    }
}

// 250 dpi: blocks of one column join across at most 80 px; column entries at
// x -1, 500 and 1000.
TEST_F(ColumnJoinsTest, JoinsBlocksOnlyWithinOneColumn) {
    struct Case {
        const char* name;
        Rects blocks;
        bool table;
        Rects vWhiteGaps, expected;
    };
    const Rect a{100, 0, 300, 29};
    // Distances again include both edge columns: 300 to 379 is 80, 300 to 380 is 81. The blocks of
    // different columns are only 71 px apart, so it is the entry at 500 between them that stops
    // the join. The white gap at 325 lies between 300 and 350, and the last two rows differ only
    // in the area type.
    const Case cases[] = {
        {"an 80 px gap within a column joins", {a, {379, 0, 450, 29}}, false, {}, {{100, 0, 450, 29}}},
        {"an 81 px gap stays", {a, {380, 0, 450, 29}}, false, {}, {a, {380, 0, 450, 29}}},
        {"blocks of different columns never join",
         {{100, 0, 450, 29}, {520, 0, 900, 29}},
         false,
         {},
         {{100, 0, 450, 29}, {520, 0, 900, 29}}},
        {"blocks on different rows stay", {a, {320, 40, 450, 69}}, false, {}, {a, {320, 40, 450, 69}}},
        {"a vertical white gap between keeps them apart",
         {a, {350, 0, 450, 29}},
         false,
         {{325, -10, 326, 50}},
         {a, {350, 0, 450, 29}}},
        {"a table area without the column-gaps option joins across it",
         {a, {350, 0, 450, 29}},
         true,
         {{325, -10, 326, 50}},
         {{100, 0, 450, 29}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = row.table ? kAreaTable : kAreaAuto;
        setColumnEntries({-1, 500, 1000});
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.vWhiteGaps) appendOutlineList(&list(ostrane::workList6), r);
        ASSERT_EQ(ostrane::joinBlocksWithinColumn(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearAll();
    }
    // one column entry alone says nothing of columns
    setColumnEntries({-1});
    addBlock(a);
    // These blocks are 51 px apart on one row, close enough to join if a column were known. A
    // column needs an entry on each side, so with a single entry both must remain.
    addBlock({350, 0, 450, 29});
    ASSERT_EQ(ostrane::joinBlocksWithinColumn(context), 1);
    EXPECT_EQ(blocks().size(), 2u);
}

}  // namespace
