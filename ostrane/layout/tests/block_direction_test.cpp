// Block directions of mixed areas: the per-block decision's quick answers,
// the areas whose blocks all take one direction, and the joins and clean-up
// of the blocks of the other direction.
#include "layout/blocks/block_direction_merges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "block_tree_fixture.h"
#include "fld_attr.h"
#include "layout/driver/block_directions.h"

namespace {

using namespace block_test;
using strings_test::appendOutlineList;
using strings_test::kBoxHeight;
using strings_test::kBoxWidth;
using Rects = std::vector<Rect>;
using ostrane::kBlockHorizontal;
using ostrane::kBlockVertical;

// Blocks live in the context's outline list as a tree of blocks, lines and characters, and a
// block's flag holds its direction. The helpers read that tree back after a merge.
class BlockDirectionTest : public BlockTreeTest {
protected:
    Outline* addDirectedBlock(Rect r, std::uint8_t direction) {
        Outline* b = addBlock(r);
        // Set after the block is built, so the direction given here overrides whatever the flag
        // held before.
        b->flag = direction;
        return b;
    }
    // Directions come in list order, matching the order in which the blocks were added as long as
    // nothing reorders them.
    std::vector<std::uint8_t> flags() {
        std::vector<std::uint8_t> out;
        for (const Outline* b : strings_test::records(list(ostrane::outlines))) out.push_back(b->flag);
        return out;
    }
    // Widens the record to the union of both rectangles. Children are not touched, so a parent has
    // to be grown separately.
    static void grow(Outline* record, Rect r) {
        record->left = std::min(record->left, r.left);
        record->top = std::min(record->top, r.top);
        record->right = std::max(record->right, r.right);
        record->bottom = std::max(record->bottom, r.bottom);
    }
    // Counts on the third level, below blocks and lines. A join may rearrange the upper levels,
    // but this total has to stay the same.
    int characters() {
        int n = 0;
        for (const Outline* b : strings_test::records(list(ostrane::outlines))) {
            for (const Outline* l : strings_test::records(b->subOutlines)) n += ostrane::countOutlines(l->subOutlines);
        }
        return n;
    }
};

// Character height 30: the joins reach 42 px up and down, 28 px sideways.
TEST_F(BlockDirectionTest, VerticalNeighboursJoinWithinReachUnlessARuleRunsBetween) {
    struct Case {
        const char* name;
        // The first column ends at row 299 and the second starts at 300 + gap. With a gap of 39
        // that is row 339, within the reach of 299 + 42 = 341; with 44 it is row 344, beyond it.
        int gap;        // px between the two columns' facing ends
        bool ruled;     // a horizontal rule in the gap
        std::uint8_t secondDirection;
        std::size_t blocksLeft;
    };
    const Case cases[] = {
        {"1.3 character heights apart", 39, false, kBlockVertical, 1},
        {"beyond 1.4 character heights", 44, false, kBlockVertical, 2},
        {"a rule between them", 39, true, kBlockVertical, 2},
        {"the other one horizontal", 39, false, kBlockHorizontal, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context outlives each case, so both lists are emptied. A rule left over from the
        // third case would keep the fourth case's blocks apart and hide whether their directions
        // do.
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::hSeparators));
        addDirectedBlock({100, 0, 119, 299}, kBlockVertical);
        addDirectedBlock({100, 300 + c.gap, 119, 599 + c.gap}, c.secondDirection);
        // Rows 310..311 fall inside the gap 300..338, and the rule spans columns 0..500, right
        // across both blocks at 100..119.
        if (c.ruled) appendOutlineList(&list(ostrane::hSeparators), {0, 310, 500, 311});
        ASSERT_EQ(ostrane::mergeVerticalNeighbours(context), ostrane::kSuccess);
        EXPECT_EQ(blocks().size(), c.blocksLeft);
        EXPECT_EQ(characters(), 2) << "a join keeps every character";
    }
}

TEST_F(BlockDirectionTest, HorizontalNeighboursJoinUnlessAVerticalRuleRunsBetween) {
    // The 30 empty rows between the two lines are within the reach of 42.
    addDirectedBlock({0, 0, 299, 29}, kBlockHorizontal);
    addDirectedBlock({0, 60, 299, 89}, kBlockHorizontal);
    ASSERT_EQ(ostrane::mergeHorizontalBlocks(context), ostrane::kSuccess);
    EXPECT_EQ(blocks(), (Rects{{0, 0, 299, 89}}));
    // The list begins with a head record, so the first block is the one after it. Both lines must
    // hang below the joined block.
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)->next->subOutlines), 2) << "both lines kept";

    ostrane::releaseOutlines(&list(ostrane::outlines));
    addDirectedBlock({0, 0, 99, 29}, kBlockHorizontal);
    addDirectedBlock({120, 0, 219, 29}, kBlockHorizontal);
    // The 20 columns between the blocks are within the sideways reach of 28, so only this rule, at
    // columns 110..111 in the gap, keeps them apart.
    appendOutlineList(&list(ostrane::vSeparators), {110, 0, 111, 500});
    ASSERT_EQ(ostrane::mergeHorizontalBlocks(context), ostrane::kSuccess);
    EXPECT_EQ(blocks().size(), 2u);
}

TEST_F(BlockDirectionTest, PiecesInsideABlockOfTheOtherDirectionGoOnlyWhenSmall) {
    struct Case {
        const char* name;
        Rect piece;
        std::uint8_t direction;
        // Horizontal pieces go by area: 40 x 30 = 1200 and 20 x 500 = 10000 are below 24000 and
        // dropped, while 160 x 200 = 32000 and 45 x 600 = 27000 stay. The last case has the same
        // 32000 but shares the host's direction, and is dropped regardless.
        bool dropped;
    };
    // The host is 200 x 600 (area 120000): a fifth is 24000.
    const Case cases[] = {
        {"a page number", {90, 280, 129, 309}, kBlockHorizontal, true},
        {"a caption larger than a fifth", {20, 100, 179, 299}, kBlockHorizontal, false},
        {"a narrow strip larger than a fifth", {20, 0, 64, 599}, kBlockHorizontal, false},
        {"a narrow strip smaller than a fifth", {20, 100, 39, 599}, kBlockHorizontal, true},
        {"a vertical piece of any size", {20, 100, 179, 299}, kBlockVertical, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        addDirectedBlock({0, 0, 199, 599}, kBlockVertical);
        addDirectedBlock(c.piece, c.direction);
        ostrane::absorbIntoVerticalBlocks(context);
        EXPECT_EQ(blocks().size(), c.dropped ? 1u : 2u);
        EXPECT_EQ(blocks().front(), (Rect{0, 0, 199, 599})) << "the host keeps its rectangle";
    }
}

// This is the page number that is dropped in the table above. The picture covers only the host's
// lower right corner and does not touch the piece, so overlapping the host is enough to keep
// everything inside it.
TEST_F(BlockDirectionTest, APictureOverTheHostKeepsWhatLiesInside) {
    addDirectedBlock({0, 0, 199, 599}, kBlockVertical);
    addDirectedBlock({90, 280, 129, 309}, kBlockHorizontal);
    appendOutlineList(&list(ostrane::pictures), {150, 500, 400, 700});
    ostrane::absorbIntoVerticalBlocks(context);
    EXPECT_EQ(blocks().size(), 2u);
}

// The second block sticks out to 220 and 330, under the limits 199 + 28 = 227 and 299 + 42 = 341,
// and joins although its direction differs. The host grows to the union of both. The block at
// column 500 is out of reach.
TEST_F(BlockDirectionTest, BlocksNearlyInsideAnotherJoinIt) {
    addDirectedBlock({0, 0, 199, 299}, kBlockVertical);
    addDirectedBlock({180, 280, 220, 330}, kBlockHorizontal);  // within 28 px right and 42 px down
    addDirectedBlock({500, 0, 599, 99}, kBlockHorizontal);
    ASSERT_EQ(ostrane::mergeBlocksNearby(context), ostrane::kSuccess);
    EXPECT_EQ(blocks(), (Rects{{0, 0, 220, 330}, {500, 0, 599, 99}}));
}

TEST_F(BlockDirectionTest, AreasThatAreNotMixedGiveEveryBlockOneDirection) {
    struct Case {
        const char* name;
        std::uint8_t areaType;
        std::uint8_t direction;
        bool vertical;  // the vertical pipeline's pass, else the horizontal one's
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"vertical table, vertical pass", kAreaTable, kDirectionMeasuredVertical, true, kBlockVertical},
        {"vertical table, horizontal pass", kAreaTable, kDirectionMeasuredVertical, false,
         kBlockVertical},
        {"horizontal table", kAreaTable, kDirectionHorizontal, true, kBlockHorizontal},
        {"vertical text", kAreaText, kDirectionVertical, true, kBlockVertical},
        {"horizontal text", kAreaText, kDirectionHorizontal, false, kBlockHorizontal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        // The blocks start with a value other than the expected one, so a pass that leaves them
        // alone fails. One is wide and the other tall: deciding by shape would give two different
        // directions, whereas the area must impose one.
        addDirectedBlock({0, 0, 299, 29}, 1 - c.expected);
        addDirectedBlock({0, 100, 29, 399}, 1 - c.expected);
        // Type and direction are set anew for each case, since the context carries over from the
        // one before.
        context.attr.areaType = c.areaType;
        context.attr.direction = c.direction;
        const int result = c.vertical ? ostrane::setBlockDirections(context) : ostrane::setHorzBlockDirections(context);
        ASSERT_EQ(result, ostrane::kSuccess);
        EXPECT_EQ(flags(), (std::vector<std::uint8_t>{c.expected, c.expected}));
    }
}

// A single character has no reading direction of its own, so the area decides; the across flag
// makes no difference there, as the first box sits at the origin either way.
TEST_F(BlockDirectionTest, ShortBlocksFollowTheAreaOrTheirShape) {
    struct Case {
        const char* name;
        std::uint8_t areaDirection;
        int boxes;  // on one line
        bool across;  // the line runs across, else down
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"one character, vertical area", kDirectionMeasuredVertical, 1, true, kBlockVertical},
        {"one character, mixed horizontal area", kDirectionMeasuredHorizontal, 1, false, kBlockHorizontal},
        {"a short line across, mixed horizontal area", kDirectionMeasuredHorizontal, 3, true,
         kBlockHorizontal},
        {"a short line down, vertical area", kDirectionMeasuredVertical, 3, false, kBlockVertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        context.attr.direction = c.areaDirection;
        const Rect first{0, 0, kBoxWidth - 1, kBoxHeight - 1};
        Outline* block = appendOutlineList(&list(ostrane::outlines), first);
        // Block and line both start as the first box, so the loop's first pass leaves the line's
        // rectangle unchanged.
        Outline* line = appendOutlineList(&block->subOutlines, first);
        for (int i = 0; i < c.boxes; ++i) {
            // Boxes advance by 24 px across or 34 px down: the third one starts at column 48 or at
            // row 68.
            const Rect box = c.across ? Rect{i * 24, 0, i * 24 + kBoxWidth - 1, kBoxHeight - 1}
                                      : Rect{0, i * 34, kBoxWidth - 1, i * 34 + kBoxHeight - 1};
            appendOutlineList(&line->subOutlines, box);
            grow(line, box);
        }
        // The block takes its final extent only after the line has all its boxes; grown earlier it
        // would be too small and misstate the shape.
        grow(block, rectOf(*line));
        // Starting from a value other than the expected one makes the check below depend on the
        // decision.
        block->flag = 1 - c.expected;
        ASSERT_EQ(ostrane::decideBlockDirection(*block, context), ostrane::kSuccess);
        EXPECT_EQ(block->flag, c.expected);
    }
}

}  // namespace
