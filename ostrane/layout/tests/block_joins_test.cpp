// Joining blocks on one text line, lines of one block, and small blocks.
#include "layout/blocks/block_joins.h"

#include <gtest/gtest.h>

#include <vector>

#include "block_tree_fixture.h"
#include "layout/layout_thresholds.h"
#include "morvash_testing.h"

namespace {

using namespace block_test;
using strings_test::appendOutlineList;
using strings_test::records;
using Rects = std::vector<Rect>;

// Typewriter metrics: W = 20, Gc = 6, so blocks on a line join across a gap
// (both edges counted) below (6 + 20) x 80 % = 20 px.
constexpr int kLineGap = 20;

// Cases here feed three lists of the context, the blocks, the table regions and the vertical
// separators, and read the outcome back from the block list that the join changes in place.
class JoinBlocksOnALineTest : public BlockTreeTest {};

// Blocks are added in the order written and the result is compared in list order, so a row fixes
// the order of the surviving blocks as well as their rectangles.
struct OnALineCase {
    const char* name;
    Rects blocks;
    Rects tables;
    Rects vSeparators;  // segments x1, y1, x2, y2
    // Independent of the tables list: this flag sets the area type, which widens the permitted
    // gap, while entries in tables are regions that can block a join.
    bool table;
    Rects expected;
};

TEST_F(JoinBlocksOnALineTest, JoinsOnlyCloseUnobstructedNeighbours) {
    const Rect left{0, 0, 99, 29};
    // Worked gaps: a block starting at 118 gives 118 - 99 + 1 = 20, which is not below the limit,
    // while 117 gives 19 and joins. The table row starts at 121, a gap of 23 that passes only
    // because the limit is a fifth larger there. In the band rows the union is 200 px wide and a
    // tenth is cut from each side, which leaves x 20 to 179.
    const OnALineCase cases[] = {
        // gap = C.left - group.right + 1
        {"a gap of exactly the limit stays apart",
         {left, {99 + kLineGap - 1, 0, 199, 29}},
         {},
         {},
         false,
         {left, {118, 0, 199, 29}}},
        {"one pixel narrower joins", {left, {99 + kLineGap - 2, 0, 199, 29}}, {}, {}, false, {{0, 0, 199, 29}}},
        {"a table area reaches a fifth further", {left, {99 + 22, 0, 199, 29}}, {}, {}, true, {{0, 0, 199, 29}}},
        {"the left neighbour joins as well", {{110, 0, 199, 29}, {0, 2, 99, 27}}, {}, {}, false, {{0, 0, 199, 29}}},
        {"blocks on different rows stay apart", {left, {105, 30, 199, 59}}, {}, {}, false, {left, {105, 30, 199, 59}}},
        {"overlapping blocks are not joined here", {left, {90, 0, 199, 29}}, {}, {}, false, {left, {90, 0, 199, 29}}},
        // union {0,0,199,39}: the middle band is x 20..179
        {"a third block in the middle band keeps them apart",
         {left, {110, 10, 199, 39}, {60, 35, 80, 60}},
         {},
         {},
         false,
         {left, {110, 10, 199, 39}, {60, 35, 80, 60}}},
        {"a third block beside the band does not",
         {left, {110, 10, 199, 39}, {185, 45, 195, 60}},
         {},
         {},
         false,
         {{0, 0, 199, 39}, {185, 45, 195, 60}}},
        {"a block within the group's rows is joined over a third block",
         {left, {110, 5, 199, 25}, {60, 20, 80, 60}},
         {},
         {},
         false,
         {{0, 0, 199, 29}, {60, 20, 80, 60}}},
        {"a table region in the middle band keeps them apart",
         {left, {110, 10, 199, 39}},
         {{60, 35, 80, 60}},
         {},
         false,
         {left, {110, 10, 199, 39}}},
        {"a vertical separator in the gap keeps them apart",
         {left, {110, 0, 199, 29}},
         {},
         {{105, -10, 105, 50}},
         false,
         {left, {110, 0, 199, 29}}},
    };
    for (const OnALineCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The context outlives a row, so the area type is written every time; otherwise the table
        // row would leave its wider limit to the rows after it.
        context.attr.areaType = row.table ? kAreaTable : kAreaAuto;
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.tables) appendOutlineList(&list(ostrane::tables), r);
        for (const Rect& r : row.vSeparators) appendOutlineList(&list(ostrane::vSeparators), r);
        ASSERT_EQ(ostrane::joinBlocksOnALine(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        // The rows share the fixture's lists, so each one filled above is emptied here; a leftover
        // block or separator would take part in the next row's join.
        for (auto id : {ostrane::outlines, ostrane::tables, ostrane::vSeparators}) ostrane::releaseOutlines(&list(id));
    }
}

// The lower block is added first, so keeping the order of arrival would put its line first. The
// gap is 110 - 99 + 1 = 12 and the blocks join; the block's rectangle grows to the union while
// both lines keep their own rectangles.
TEST_F(JoinBlocksOnALineTest, JoinedLinesAreSortedByTop) {
    addBlock({0, 10, 99, 39});
    addBlock({110, 0, 199, 29});
    ASSERT_EQ(ostrane::joinBlocksOnALine(context), 1);
    ASSERT_EQ(blocks(), (Rects{{0, 0, 199, 39}}));
    EXPECT_EQ(rectsOf(records(list(ostrane::outlines))[0]->subOutlines), (Rects{{110, 0, 199, 29}, {0, 10, 99, 39}}));
}

// Fails the first allocation, then the second and so on, until the call gets through without
// reaching the failing one. Each round builds its blocks anew, because a failed call may have
// changed them.
TEST_F(JoinBlocksOnALineTest, OutOfMemoryWhileMovingLines) {
    // A block without a line list needs a new list head to take the lines.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Appended directly rather than with addBlock, so that this block starts with no lines and
        // the join has to allocate when it moves the other block's line over.
        appendOutlineList(&list(ostrane::outlines), {0, 0, 99, 29});
        addBlock({110, 0, 199, 29});
        morvash::failAllocationAt(n);
        const int result = ostrane::joinBlocksOnALine(context);
        // Switched off straight after the call, so that an armed failure can't hit allocations
        // made by the checks or by the next round's setup.
        morvash::failAllocationAt(0);
        // Counted before the release below frees the lines. It runs after failed rounds too, so
        // the list must still hold a first block then, though the count is checked only on
        // success.
        const int lines = ostrane::countOutlines(records(list(ostrane::outlines))[0]->subOutlines);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        if (result == 1) {
            EXPECT_EQ(lines, 1);
            // Success at n = 1 would mean that the join allocated nothing and that no failure path
            // had been exercised.
            EXPECT_GT(n, 1u);
            break;
        }
        // Any result other than success or out of memory ends the test here, which also keeps the
        // unbounded loop from running on.
        ASSERT_EQ(result, ostrane::kOutOfMemory);
    }
}

// Line height 30: stacked lines join when at most 37 px tall together.
class JoinStackedLinesTest : public BlockTreeTest {};

// The first entry of lines supplies the block's own rectangle and its first line; the others are
// added to that same block. Obstacles go to the join as a separate argument, not through the
// context.
struct StackedCase {
    const char* name;
    Rects lines;
    Rects obstacles;
    Rects expected;
};

TEST_F(JoinStackedLinesTest, StopRuleLeavesOnlyExactHeightJoins) {
    const Rect upper{0, 0, 99, 14};
    // With the upper line at 0 to 14, a bottom of 36 gives 36 - 0 + 1 = 37 px and joins. A bottom
    // of 37 gives 38, which is too tall, and 35 gives 36, which triggers the stop rule. Between
    // the two rules only the exact height is left.
    const StackedCase cases[] = {
        {"joined height exactly 1.25 line heights joins", {upper, {0, 22, 99, 36}}, {}, {{0, 0, 99, 36}}},
        {"one pixel taller stays apart", {upper, {0, 22, 99, 37}}, {}, {upper, {0, 22, 99, 37}}},
        // the follower ends the visit when it ends less than 1.25 line heights below the line's top
        {"a lower piece ending closer ends the visit", {upper, {0, 20, 99, 35}}, {}, {upper, {0, 20, 99, 35}}},
        {"a line standing above first in line order ends the visit",
         {{200, -50, 260, -30}, upper, {0, 22, 99, 36}},
         {},
         {{200, -50, 260, -30}, upper, {0, 22, 99, 36}}},
        {"pieces apart horizontally stay apart", {upper, {120, 22, 199, 36}}, {}, {upper, {120, 22, 199, 36}}},
        {"a vertical obstacle across both stays apart",
         {upper, {0, 22, 99, 36}},
         {{50, -5, 50, 40}},
         {upper, {0, 22, 99, 36}}},
    };
    for (const StackedCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* block = addBlock(row.lines.front());
        for (std::size_t i = 1; i < row.lines.size(); ++i) addLine(block, row.lines[i]);
        Outline* obstacles = nullptr;
        for (const Rect& r : row.obstacles) appendOutlineList(&obstacles, r);
        ASSERT_EQ(ostrane::joinStackedLines(context, obstacles), 1);
        // The block's lines are checked, not its rectangle. This has to come before the block list
        // is released, since block points into it.
        EXPECT_EQ(rectsOf(block->subOutlines), row.expected);
        // The obstacle list belongs to the test, not to the fixture's context, so it is released
        // separately.
        ostrane::releaseOutlines(&obstacles);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

// W = 20; a line takes a partner beside it only when the partner starts at
// least lineSpacing - 1 below its bottom.
class JoinSideBySideLinesTest : public BlockTreeTest {};

// The spacing varies by row because it decides whether a neighbour on the same row is considered
// at all, before distance or obstacles matter.
struct SideBySideCase {
    const char* name;
    int lineSpacing;
    Rects lines;
    Rects obstacles;
    Rects expected;
};

TEST_F(JoinSideBySideLinesTest, JoinsNeighboursTheStopRuleLetsThrough) {
    const Rect line{0, 0, 49, 29};
    // At spacing -20 a partner must start at 29 - 20 - 1 = 8 or lower, which is why the neighbours
    // have a top of 8. A left edge of 68 gives 68 - 49 + 1 = 20, one character width, and joins;
    // 69 gives 21 and doesn't. The third line in the last row lies inside the union 0,0 to 99,35.
    const SideBySideCase cases[] = {
        {"a neighbour on the same row ends the visit at the usual spacing",
         strings_test::kGapV,
         {line, {60, 8, 99, 35}},
         {},
         {line, {60, 8, 99, 35}}},
        // lineSpacing -20: the stop rule lets a neighbour starting 21 px above the line's bottom through
        {"a neighbour a character width away joins", -20, {line, {49 + 20 - 1, 8, 99, 35}}, {}, {{0, 0, 99, 35}}},
        {"one pixel further stays apart", -20, {line, {49 + 20, 8, 99, 35}}, {}, {line, {69, 8, 99, 35}}},
        {"a neighbour reaching too far down stays apart", -20, {line, {60, 8, 99, 51}}, {}, {line, {60, 8, 99, 51}}},
        {"an obstacle in the gap keeps them apart",
         -20,
         {line, {60, 8, 99, 35}},
         {{55, -5, 55, 40}},
         {line, {60, 8, 99, 35}}},
        {"a third line in their band keeps them apart",
         -20,
         {line, {60, 8, 99, 35}, {20, 30, 40, 34}},
         {},
         {line, {60, 8, 99, 35}, {20, 30, 40, 34}}},
    };
    for (const SideBySideCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Set for every row, since the context keeps the value of the row before.
        context.lineSpacing = row.lineSpacing;
        Outline* block = addBlock(row.lines.front());
        for (std::size_t i = 1; i < row.lines.size(); ++i) addLine(block, row.lines[i]);
        Outline* obstacles = nullptr;
        for (const Rect& r : row.obstacles) appendOutlineList(&obstacles, r);
        ASSERT_EQ(ostrane::joinSideBySideLines(context, obstacles), 1);
        EXPECT_EQ(rectsOf(block->subOutlines), row.expected);
        ostrane::releaseOutlines(&obstacles);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

// Small = 3 W = 60 px; reach (20 + 6) x 230 % = 59 px.
class AbsorbSmallBlocksTest : public BlockTreeTest {};

// Pictures and horizontal white gaps are obstacles here: either one crossing the union of a text
// block and a small block prevents the join.
struct AbsorbCase {
    const char* name;
    Rects blocks;
    Rects pictures;
    Rects hWhiteGaps;  // work list 5, segments
    Rects expected;
};

TEST_F(AbsorbSmallBlocksTest, SmallBlocksJoinTheirLine) {
    const Rect text{0, 0, 199, 29};
    // Reach is the plain difference of the edges: 258 - 199 = 59 joins and 259 - 199 = 60 doesn't.
    // Width counts both edges, so 210 to 270 is 61 px, one more than small allows. The following
    // line at 50 lies outside the union, which ends at 45, yet being 5 px below is enough to keep
    // the blocks apart.
    const AbsorbCase cases[] = {
        {"a small block at the edge of reach joins",
         {text, {199 + 59, 5, 199 + 59 + 19, 29}},
         {},
         {},
         {{0, 0, 277, 29}}},
        {"one pixel further stays apart", {text, {199 + 60, 5, 278, 29}}, {}, {}, {text, {259, 5, 278, 29}}},
        {"a block wider than three characters stays apart",
         {text, {210, 5, 270, 29}},
         {},
         {},
         {text, {210, 5, 270, 29}}},
        {"a picture over the union keeps them apart",
         {text, {210, 5, 229, 29}},
         {{205, 0, 206, 10}},
         {},
         {text, {210, 5, 229, 29}}},
        {"a horizontal white gap through the union keeps them apart",
         {text, {210, 5, 229, 29}},
         {},
         {{0, 20, 400, 20}},
         {text, {210, 5, 229, 29}}},
        {"reaching below joins with no block beside", {text, {210, 20, 229, 45}}, {}, {}, {{0, 0, 229, 45}}},
        {"reaching below stays apart next to the following line",
         {text, {210, 20, 229, 45}, {0, 50, 199, 79}},
         {},
         {},
         {text, {210, 20, 229, 45}, {0, 50, 199, 79}}},
        {"the list ends sorted by top",
         {{0, 100, 199, 129}, text, {210, 5, 229, 29}},
         {},
         {},
         {{0, 0, 229, 29}, {0, 100, 199, 129}}},
    };
    for (const AbsorbCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.pictures) appendOutlineList(&list(ostrane::pictures), r);
        for (const Rect& r : row.hWhiteGaps) appendOutlineList(&list(ostrane::workList5), r);
        ASSERT_EQ(ostrane::absorbSmallBlocks(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        // Work list 5 is filled by the test itself, so it needs emptying between rows just like
        // the blocks and pictures.
        for (auto id : {ostrane::outlines, ostrane::pictures, ostrane::workList5}) ostrane::releaseOutlines(&list(id));
    }
}

// H = 30: stacked blocks join within a character height of each other;
// overlapping blocks join when their union is at most 10 % larger.
class JoinStackedBlocksTest : public BlockTreeTest {};

// The two obstacle lists run in different directions: white gaps are vertical and separators
// horizontal.
struct StackedBlocksCase {
    const char* name;
    Rects blocks;
    Rects vWhiteGaps;   // work list 6, segments
    Rects hSeparators;  // segments
    Rects expected;
};

TEST_F(JoinStackedBlocksTest, JoinsStackedAndBarelyGrowingOverlappingBlocks) {
    const Rect upper{0, 0, 199, 29};
    // Four lines of a paragraph; a white gap at x 205 runs down its right margin.
    const Rect paragraph{0, 0, 199, 119};
    // Runs past the paragraph at top and bottom and cuts through the line end that starts at x
    // 150, so the union is crossed by a white gap. A stacked pair would be kept apart by that, but
    // an overlapping pair is judged by growth.
    const Rect marginGap{205, -10, 206, 200};
    // Distances are plain differences: 59 - 29 = 30 equals the character height and joins, 60 - 29
    // = 31 doesn't. For overlap, a right edge of 219 gives 26400 px against the paragraph's 24000,
    // exactly 10 % more, while 221 gives 26640, or 11 %.
    const StackedBlocksCase cases[] = {
        {"a block one character height below joins", {upper, {0, 59, 199, 88}}, {}, {}, {{0, 0, 199, 88}}},
        {"one pixel further stays apart", {upper, {0, 60, 199, 89}}, {}, {}, {upper, {0, 60, 199, 89}}},
        {"a block beside the column stays apart", {upper, {200, 40, 299, 69}}, {}, {}, {upper, {200, 40, 299, 69}}},
        {"a vertical white gap through the union keeps stacked blocks apart",
         {upper, {100, 40, 299, 69}},
         {{250, -10, 251, 100}},
         {},
         {upper, {100, 40, 299, 69}}},
        {"a horizontal separator between keeps them apart",
         {upper, {0, 40, 199, 69}},
         {},
         {{-10, 35, 300, 35}},
         {upper, {0, 40, 199, 69}}},
        // union 220 x 120 = 1.1 x 200 x 120: the end of a line that reaches
        // across the margin gap goes back to its paragraph
        {"a line end crossed by a white gap joins its paragraph at 10 % growth",
         {paragraph, {150, 30, 219, 59}},
         {marginGap},
         {},
         {{0, 0, 219, 119}}},
        {"an overlapping block growing the union by more stays apart",
         {paragraph, {150, 30, 221, 59}},
         {marginGap},
         {},
         {paragraph, {150, 30, 221, 59}}},
    };
    for (const StackedBlocksCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.vWhiteGaps) appendOutlineList(&list(ostrane::workList6), r);
        for (const Rect& r : row.hSeparators) appendOutlineList(&list(ostrane::hSeparators), r);
        ASSERT_EQ(ostrane::joinStackedBlocks(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        for (auto id : {ostrane::outlines, ostrane::workList6, ostrane::hSeparators}) ostrane::releaseOutlines(&list(id));
    }
}

// The second block's line at 40 belongs between the first block's lines at 0 and 80, so appending
// the moved line at the end would give the wrong order.
TEST_F(JoinStackedBlocksTest, JoinedLinesAreSortedByTop) {
    Outline* block = addBlock({0, 0, 199, 29});
    addLine(block, {0, 80, 199, 109});
    addBlock({0, 40, 149, 69});
    ASSERT_EQ(ostrane::joinStackedBlocks(context), 1);
    ASSERT_EQ(blocks(), (Rects{{0, 0, 199, 109}}));
    EXPECT_EQ(rectsOf(records(list(ostrane::outlines))[0]->subOutlines),
              (Rects{{0, 0, 199, 29}, {0, 40, 149, 69}, {0, 80, 199, 109}}));
}

}  // namespace
