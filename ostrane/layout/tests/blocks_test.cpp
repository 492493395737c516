// Strings to blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "layout/blocks/blocks_tree_sort.h"
#include "layout/blocks/layout_blocks.h"
#include "layout/lines/layout_lines.h"
#include "layout/lines/layout_strings.h"
#include "morvash_testing.h"
#include "strings_fixture.h"

namespace {

using namespace strings_test;
using Picture = std::vector<std::string>;

// Checks how strings are joined into blocks. Whole pages are drawn as text, built into strings,
// classed by height, joined and drawn again with one letter for each block; the other tests mostly
// add strings that already have a class and call the join alone. Strings go in and blocks come out
// in the same outlines list, where a block holds lines and a line holds boxes. Loops over several
// cases must therefore release that list before the next one starts.
constexpr int kAllowance = 20;

class BlocksTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        context.lineHeight = kBoxHeight;
        context.lineSpacing = kGapV;  // reach 150 % of 12 = 18, at least 1.5 mm (15 px)
    }
    // Strings of the page, measured and classed, then joined into blocks.
    Picture blocksOf(const Picture& page) {
        addPicture(&list(ostrane::outlines), page);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The order matters: the join reads the height classes, which are set on
        // the strings built here.
        EXPECT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        EXPECT_EQ(ostrane::classifyStringHeights(context), 1);
        const int joined = isTable() ? ostrane::mergeOverlappingStrings(context)
                                     : ostrane::groupStringsIntoBlocks(context);
        EXPECT_EQ(joined, 1);
        // Boxes of one block come back as the same letter, so a wrong join or split shows up as a
        // changed letter in the picture.
        return drawPicture(list(ostrane::outlines), 2, page);
    }
    bool isTable() const { return context.attr.areaType == kAreaTable; }
    // Two strings as one-line blocks' input: records with one box each.
    Outline* addString(Rect r, std::int16_t heightClass = ostrane::kStringOneLine) {
        Outline* s = appendOutlineList(&list(ostrane::outlines), r);
        // Stands in for classifyStringHeights, which these tests do not run.
        s->classCode = heightClass;
        appendOutlineList(&s->subOutlines, r);
        return s;
    }
};

struct PageCase {
    const char* name;
    Picture page;
    Picture blocks;
};

TEST_F(BlocksTest, TypewriterPages) {
    const PageCase cases[] = {
        {"a paragraph", {"#####", "#### ", "###  "}, {"aaaaa", "aaaa ", "aaa  "}},
        {"a column gap", {"####   ####", "####   ####", "###    ### "}, {"aaaa   bbbb", "aaaa   bbbb", "aaa    bbb "}},
        // a title twice as high (class 0) over two columns stays a block of its own
        {"a title over two columns",
         {"TTTTTTTTTTT", "           ", "####   ####", "####   ####"},
         {"aaaaaaaaaaa", "           ", "bbbb   cccc", "bbbb   cccc"}},
        {"paragraphs apart by an empty line", {"####", "    ", "####"}, {"aaaa", "    ", "bbbb"}},
        {"a single string", {"###"}, {"aaa"}},
    };
    for (const PageCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(blocksOf(row.page), row.blocks);
        // addPicture appends, so blocks left here would be mixed into the next page.
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BlocksTest, SingleStringIsABlockWithOneLine) {
    addString({0, 0, 99, 29});
    ASSERT_EQ(ostrane::groupStringsIntoBlocks(context), 1);
    const auto blocks = records(list(ostrane::outlines));
    ASSERT_EQ(blocks.size(), 1u);
    const auto lines = records(blocks[0]->subOutlines);
    // Even a string with nothing to join gains a level: it is now the line under a new block, and
    // its box sits under that line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->right, 99);
    EXPECT_EQ(ostrane::countOutlines(lines[0]->subOutlines), 1);
}

struct ReachCase {
    const char* name;
    // Written as 29 + distance, 29 being the bottom of the first string.
    int secondTop;
    std::int16_t secondClass;
    int blocks;
};

TEST_F(BlocksTest, LinesJoinWithinTheVerticalReach) {
    // e = 18: the second line joins when its top - first bottom + 1 <= 18.
    const ReachCase cases[] = {
        {"gap + 1 equals the reach", 29 + 17, ostrane::kStringOneLine, 1},
        {"one pixel further", 29 + 18, ostrane::kStringOneLine, 2},
        {"a taller string never joins a line", 29 + 2, ostrane::kStringTaller, 2},
    };
    // Worked through: top 46 gives 46 - 29 + 1 = 18 and joins, top 47 gives 19 and does not. In
    // the last case 31 - 29 + 1 = 3 is well within reach, so the height class alone keeps the two
    // apart.
    for (const ReachCase& row : cases) {
        SCOPED_TRACE(row.name);
        addString({0, 0, 399, 29});
        addString({0, row.secondTop, 399, row.secondTop + 29}, row.secondClass);
        ASSERT_EQ(ostrane::groupStringsIntoBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.blocks);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BlocksTest, AlphabeticLinesReachFurther) {
    context.attr.multilingual = 1;  // e = 18 x 125 % = 22
    addString({0, 0, 399, 29});
    // 50 - 29 + 1 = 22, just within the longer reach; the plain reach of 18 would leave two
    // blocks.
    addString({0, 29 + 21, 399, 29 + 21 + 29});
    ASSERT_EQ(ostrane::groupStringsIntoBlocks(context), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
}

struct RuleCase {
    const char* name;
    bool table;
    int ruleHeight;
    std::int16_t mark;
    int blocks;
};

TEST_F(BlocksTest, VerticalRuleBetweenOverlappingStrings) {
    // Two strings side by side that overlap by 10 px, the group 30 high;
    // a rule through the overlap.
    const RuleCase cases[] = {
        {"table: twice the group's height is not enough", true, 60, 0, 1},
        {"table: more than twice", true, 61, 0, 2},
        {"table: short but marked", true, 20, 1, 2},
        {"text: 5 e is not enough", false, 90, 0, 1},
        {"text: more than 5 e", false, 91, 0, 2},
        {"text: short but marked", false, 20, 1, 2},
    };
    // With a group height of 30 the table limit is 2 x 30 = 60, and with e = 18 the text limit is
    // 5 x 18 = 90. Both are strict, so 60 and 90 still join. A marked rule separates at 20 px,
    // although it ends at y = 14 inside the group.
    for (const RuleCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = row.table ? kAreaTable : kAreaText;
        addString({0, 0, 109, 29});
        addString({100, 0, 209, 29});
        // The - 1 makes the inclusive height exactly ruleHeight: 61 runs from -5 to 55.
        appendOutlineList(&list(ostrane::vSeparators), {105, -5, 105, -5 + row.ruleHeight - 1}, row.mark);
        const int result = row.table ? ostrane::mergeOverlappingStrings(context)
                                     : ostrane::groupStringsIntoBlocks(context);
        ASSERT_EQ(result, 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.blocks);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        // A rule left over would also part the strings of the next case.
        ostrane::releaseOutlines(&list(ostrane::vSeparators));
    }
}

struct TouchCase {
    const char* name;
    int height;
    int blocks;
};

TEST_F(BlocksTest, TableStringsTouchingByOneRowJoinOnlyWhenLow) {
    const TouchCase cases[] = {
        {"5 px high: a third is 1", 5, 1},
        {"6 px high: a third is 2", 6, 2},
    };
    for (const TouchCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = kAreaTable;
        addString({0, 0, 99, row.height - 1});
        // Both strings are row.height high: for 5 they are 0..4 and 4..8, sharing row 4. That one
        // shared row reaches 5 / 3 = 1 but not 6 / 3 = 2.
        addString({0, row.height - 1, 99, 2 * row.height - 2});  // shares the last row
        ASSERT_EQ(ostrane::mergeOverlappingStrings(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.blocks);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BlocksTest, BoxInsideABoxOfTheSameLineIsDropped) {
    Outline* s = addString({0, 0, 99, 29});
    appendOutlineList(&s->subOutlines, {5, 5, 10, 10});   // inside the first box
    appendOutlineList(&s->subOutlines, {0, 0, 99, 29});   // equal to it: inside too
    ASSERT_EQ(ostrane::groupStringsIntoBlocks(context), 1);
    const Outline* line = list(ostrane::outlines)->next->subOutlines->next;
    // Of two equal boxes one must stay; dropping each because it lies inside the other would empty
    // the line.
    EXPECT_EQ(ostrane::countOutlines(line->subOutlines), 1);
}

TEST_F(BlocksTest, BlockInsideABlockGivesItsLines) {
    addString({0, 0, 399, 99}, ostrane::kStringTaller);
    addString({10, 10, 100, 39});  // a one-line string inside: not joined by class, but absorbed
    ASSERT_EQ(ostrane::groupStringsIntoBlocks(context), 1);
    ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1);
    // The absorbed block hands over its line, so the outer block has its own line and that of the
    // inner one.
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)->next->subOutlines), 2);
}

TEST_F(BlocksTest, TreeSortLeavesBoxesInTheirOrder) {
    // The box that addString makes, with top 0, serves as the first line here, so the lines start
    // in the order 0, 50, 20.
    Outline* block = addString({0, 0, 99, 99});
    Outline* lineB = appendOutlineList(&block->subOutlines, {0, 50, 99, 79});
    appendOutlineList(&block->subOutlines, {0, 20, 99, 40});
    appendOutlineList(&lineB->subOutlines, {50, 50, 59, 79});
    appendOutlineList(&lineB->subOutlines, {0, 50, 9, 60});
    ostrane::sortOutlineTree(list(ostrane::outlines), 2);
    std::vector<int> tops;
    for (const Outline* line : records(block->subOutlines)) tops.push_back(line->top);
    EXPECT_EQ(tops, (std::vector<int>{0, 20, 50}));
    // lineB was taken before the sort. Reading it here relies on the sort relinking the records
    // and not swapping their contents.
    EXPECT_EQ(lineB->subOutlines->next->left, 50) << "boxes keep their order";
}

TEST_F(BlocksTest, OutOfMemoryLosesNoBox) {
    const Picture page = {"#####", "###  ", "", "#####"};
    // Fails the first allocation of the join, then the second, and so on, until n lies beyond the
    // last one and the join succeeds.
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        addPicture(&list(ostrane::outlines), page);
        ASSERT_EQ(ostrane::buildStrings(context, kAllowance), 1);
        ASSERT_EQ(ostrane::classifyStringHeights(context), 1);
        // Armed only after the strings are built and classed, so the count covers the join alone.
        morvash::failAllocationAt(n);
        const int result = ostrane::groupStringsIntoBlocks(context);
        morvash::failAllocationAt(0);
        int boxes = 0;
        for (const Outline* b : records(list(ostrane::outlines))) {
            // An outline with nothing below it counts as one box. The sum is thus right both for a
            // finished block and for a string whose boxes still hang directly under it.
            for (const Outline* l : records(b->subOutlines)) boxes += std::max(ostrane::countOutlines(l->subOutlines), 1);
        }
        ostrane::releaseOutlines(&list(ostrane::outlines));
        if (result == 1) {
            // One for each # of the page: 5 + 3 + 0 + 5.
            EXPECT_EQ(boxes, 13);
            break;
        }
        ASSERT_EQ(result, ostrane::kOutOfMemory);
    }
}

}  // namespace
