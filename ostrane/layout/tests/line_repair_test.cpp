// Line repair inside blocks: joining line pieces, picture components given to
// lines, noise blocks, and small components handed to their lines.
#include "layout/lines/line_repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/blocks/block_output_refit.h"
#include "morvash_testing.h"
#include "strings_fixture.h"

namespace {

using namespace strings_test;
using Boxes = std::vector<Rect>;

// The typewriter context: characters 20 x 30 at 250 dpi (1 mm = 10 px).
class LineRepairTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        context.lineHeight = kBoxHeight;
        context.lineSpacing = kGapV;  // 12
    }
    void TearDown() override {
        context.image->bits = nullptr;
        LayoutTest::TearDown();
    }

    // A block of the context holding one line per entry, each line the
    // bounding box of its boxes; the block fits its lines unless given.
    Outline* addBlock(const std::vector<Boxes>& lines, const Rect* blockRect = nullptr) {
        Outline* block = appendOutlineList(&list(ostrane::outlines), {0, 0, 0, 0});
        for (const Boxes& boxes : lines) addLine(block, boxes);
        if (blockRect != nullptr) {
            setRect(*block, *blockRect);
        } else {
            ostrane::fitBoxToMembers(block);
        }
        return block;
    }
    static Outline* addLine(Outline* block, const Boxes& boxes) {
        Outline* line = appendOutlineList(&block->subOutlines, boxes.front());
        for (const Rect& b : boxes) appendOutlineList(&line->subOutlines, b);
        ostrane::fitBoxToMembers(line);
        return line;
    }
    static void setRect(Outline& o, Rect r) {
        o.left = r.left;
        o.top = r.top;
        o.right = r.right;
        o.bottom = r.bottom;
    }
    static Rect rectOf(const Outline& o) { return {o.left, o.top, o.right, o.bottom}; }
    static int lineCount(const Outline* block) { return ostrane::countOutlines(block->subOutlines); }
    void clearLists() {
        for (Outline*& l : context.outlineLists) ostrane::releaseOutlines(&l);
    }
    // Boxes of the blocks, the picture list and the small list together.
    int allBoxes() {
        int n = ostrane::countOutlines(list(ostrane::pictures)) + ostrane::countOutlines(list(ostrane::smallOutlines));
        for (const Outline* b : records(list(ostrane::outlines))) {
            for (const Outline* l : records(b->subOutlines)) n += ostrane::countOutlines(l->subOutlines);
        }
        return n;
    }
    // Every allocation of a pass fails once in turn: the pass reports -111,
    // leaks nothing (the fixture checks) and loses no box; the last run succeeds.
    template <class Build, class Run>
    void failEachAllocation(Build build, Run run, int expectedBoxes) {
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(n);
            build();
            morvash::failAllocationAt(n);
            const int result = run();
            morvash::failAllocationAt(0);
            EXPECT_EQ(allBoxes(), expectedBoxes) << "no box is lost";
            clearLists();
            if (result == 1) {
                EXPECT_GT(n, 1u) << "the pass allocates";
                break;
            }
            ASSERT_EQ(result, ostrane::kOutOfMemory);
        }
    }
};

bool operator==(Rect a, Rect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LineRepairTest, RefitBlockWithoutLinesLeavesTheStartValues) {
    Outline* block = addBlock({{{0, 0, 19, 29}}});
    ostrane::releaseOutlines(&block->subOutlines);
    ASSERT_EQ(ostrane::refitBlock(block), 1);
    EXPECT_TRUE(rectOf(*block) == (Rect{2147483647, 2147483647, 0, 0}));
}

// ---------------------------------------------------------------- joinLinePieces

struct PieceCase {
    const char* name;
    bool table;
    std::vector<Boxes> lines;
    std::vector<Rect> separators;  // vertical separators in list A
    int linesLeft;
};

TEST_F(LineRepairTest, JoinLinePieces) {
    // W = 20, H = 30: broken characters join while together narrower than 30
    // and lower than 45 (tables 40 and 60).
    const PieceCase cases[] = {
        {"halves of a broken character, one over the other", false, {{{0, 0, 19, 14}}, {{2, 18, 21, 29}}}, {}, 1},
        // 46 high: too high for one character; they share no row.
        {"stacked pieces higher than 1.5 characters stay apart",
         false, {{{0, 0, 19, 14}}, {{0, 32, 9, 45}, {10, 32, 19, 45}}}, {}, 2},
        {"tables allow twice a character", true, {{{0, 0, 19, 14}}, {{0, 32, 9, 45}, {10, 32, 19, 45}}}, {}, 1},
        // Rule of the single boxes: joined however far apart and whatever stands between.
        {"two single-box lines sharing rows always join",
         false, {{{0, 0, 19, 29}}, {{300, 20, 319, 49}}}, {{150, -50, 150, 100}}, 1},
        {"pieces side by side join",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{130, 0, 179, 29}, {180, 0, 229, 29}}}, {}, 1},
        {"a vertical rule between two pieces keeps them apart",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{130, 0, 179, 29}, {180, 0, 229, 29}}}, {{115, -10, 115, 40}}, 2},
        // The third line is 41 high and 20 wide, in the gap, sharing too few rows to join either.
        {"a tall line standing in the gap keeps them apart",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{105, 20, 124, 60}}, {{130, 0, 179, 29}, {180, 0, 229, 29}}},
         {}, 3},
        {"pieces side by side sharing under half their height stay apart",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{130, 16, 179, 45}, {180, 16, 229, 45}}}, {}, 2},
        // 10 rows of a 10-high mark: within the line, narrow, joined across the rule.
        {"a small piece within the line's height joins across a rule",
         false, {{{0, 0, 99, 29}, {100, 0, 199, 29}}, {{210, 5, 219, 14}}}, {{205, -10, 205, 40}}, 1},
        // 30-high lines over each other: they join when sharing more than a fifth (6 rows).
        {"stacked lines sharing 6 rows stay apart",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{0, 24, 49, 53}, {50, 24, 99, 53}}}, {}, 2},
        {"stacked lines sharing 7 rows join",
         false, {{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{0, 23, 49, 52}, {50, 23, 99, 52}}}, {}, 1},
    };
    for (const PieceCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = row.table ? kAreaTable : kAreaText;
        Outline* block = addBlock(row.lines);
        for (const Rect& s : row.separators) appendOutlineList(&list(ostrane::vSeparators), s);
        ASSERT_EQ(ostrane::joinLinePieces(block, context, list(ostrane::vSeparators), nullptr, nullptr), 1);
        EXPECT_EQ(lineCount(block), row.linesLeft);
        int boxes = 0;
        for (const Outline* l : records(block->subOutlines)) boxes += ostrane::countOutlines(l->subOutlines);
        int boxesIn = 0;
        for (const Boxes& l : row.lines) boxesIn += static_cast<int>(l.size());
        EXPECT_EQ(boxes, boxesIn) << "no box is lost";
        clearLists();
    }
}

TEST_F(LineRepairTest, JoinedLineCoversBothPiecesAndLinesStaySorted) {
    Outline* block = addBlock({{{0, 100, 19, 129}, {20, 100, 39, 129}},
                               {{0, 0, 49, 29}, {50, 0, 99, 29}},
                               {{130, 0, 179, 29}, {180, 0, 229, 29}}});
    ASSERT_EQ(ostrane::joinLinePieces(block, context, nullptr, nullptr, nullptr), 1);
    const auto lines = records(block->subOutlines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(rectOf(*lines[0]) == (Rect{0, 0, 229, 29}));
    EXPECT_EQ(ostrane::countOutlines(lines[0]->subOutlines), 4);
    EXPECT_EQ(lines[0]->subOutlines->prev->left, 180) << "the joined piece's boxes come last";
    EXPECT_EQ(lines[1]->top, 100);
}

// ---------------------------------------------------------------- dropFarSpecks

struct SpeckCase {
    const char* name;
    Boxes boxes;
    Rect line;  // the line's rectangle after the pass
    int boxesLeft;
};

TEST_F(LineRepairTest, DropFarSpecksFitsTheLineToItsText) {
    // W = 20, H = 30: specks are at most 6 x 10 and reach 40 from the text.
    const Boxes text = {{0, 0, 19, 29}, {22, 0, 41, 29}, {60, 0, 79, 29}};
    const auto with = [&](Boxes more) {
        Boxes all = text;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    Boxes leader;
    for (int x = 95; x < 380; x += 15) leader.push_back({x, 26, x + 3, 29});
    Boxes leaderAndNumber = leader;
    leaderAndNumber.push_back({400, 0, 419, 29});
    const SpeckCase cases[] = {
        {"specks beyond a wide gap go", with({{125, 10, 128, 14}, {400, 20, 404, 25}}), {0, 0, 79, 29}, 3},
        {"a speck beyond a wide gap on the left goes", with({{-60, 10, -57, 14}}), {0, 0, 79, 29}, 3},
        {"a blot of dust half a character big beyond a wide gap goes", with({{200, 5, 209, 19}}), {0, 0, 79, 29}, 3},
        {"a speck between the words stays", with({{48, 10, 51, 14}}), {0, 0, 79, 29}, 4},
        {"a trailing full stop stays", with({{82, 26, 85, 29}}), {0, 0, 85, 29}, 4},
        {"a far page number stays", with({{400, 0, 419, 29}}), {0, 0, 419, 29}, 4},
        {"a narrow page number far off is no speck", with({{400, 0, 405, 29}}), {0, 0, 405, 29}, 4},
        {"dotted leaders up to a page number stay", with(leaderAndNumber), {0, 0, 419, 29},
         3 + static_cast<int>(leaderAndNumber.size())},
        {"dotted leaders without a page number stay", with(leader), {0, 0, leader.back().right, 29},
         3 + static_cast<int>(leader.size())},
        {"specks far beyond a leader go", with([&] {
             Boxes b = leader;
             b.push_back({500, 20, 503, 24});
             return b;
         }()),
         {0, 0, leader.back().right, 29}, 3 + static_cast<int>(leader.size())},
        {"a line of specks alone is left as it is", {{0, 20, 3, 24}, {200, 20, 203, 24}}, {0, 20, 203, 24}, 2},
    };
    for (const SpeckCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* block = addBlock({row.boxes, {{0, 100, 19, 129}}});
        ASSERT_EQ(ostrane::dropFarSpecks(context), 1);
        const auto lines = records(block->subOutlines);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(rectOf(*lines[0]) == row.line);
        EXPECT_EQ(ostrane::countOutlines(lines[0]->subOutlines), row.boxesLeft);
        EXPECT_EQ(block->right, std::max(row.line.right, 19)) << "the block is refitted";
        clearLists();
    }
}

// ---------------------------------------------------------------- attachSetAsideToLines

struct SetAsideCase {
    const char* name;
    Rect line;       // the first line of the block (two boxes); a second line lies far below
    Rect component;  // the picture component
    Rect separator;  // in list A when its right edge is not negative
    bool taken;
};

TEST_F(LineRepairTest, PictureComponentGoesToALineOfItsHeight) {
    // Block 400 x 400; the margin e is half the lines' mean height (bottom - top, capped at 15 mm).
    const SetAsideCase cases[] = {
        {"same height beside the line", {0, 40, 199, 69}, {210, 42, 237, 69}, {-1, -1, -1, -1}, true},
        {"within half its own height: 60 high to a 30-high line",
         {0, 80, 199, 109}, {210, 80, 227, 139}, {-1, -1, -1, -1}, true},
        {"beyond half its own height: 62 high", {0, 80, 199, 109}, {210, 80, 227, 141}, {-1, -1, -1, -1}, false},
        {"too low: 12 high", {0, 40, 199, 69}, {210, 50, 227, 61}, {-1, -1, -1, -1}, false},
        {"a rule in the gap", {0, 40, 199, 69}, {210, 42, 237, 69}, {205, 0, 205, 100}, false},
        {"too far beside: more than 1.5 heights", {0, 40, 199, 69}, {242, 42, 269, 69}, {-1, -1, -1, -1}, false},
        // 15 mm = 150 px at 250 dpi; lines of that height leave a margin of 74.
        {"15 mm high is taken", {0, 80, 199, 229}, {210, 80, 237, 229}, {-1, -1, -1, -1}, true},
        {"higher than 15 mm is never taken", {0, 80, 199, 229}, {210, 80, 237, 230}, {-1, -1, -1, -1}, false},
    };
    for (const SetAsideCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Rect blockRect{0, 0, 399, 399};
        const Rect l = row.line;
        const int h = l.bottom - l.top;
        Outline* block =
            addBlock({{{l.left, l.top, l.right / 2, l.bottom}, {l.right / 2 + 1, l.top, l.right, l.bottom}},
                      {{0, 300 - h, 99, 300}}},
                     &blockRect);
        appendOutlineList(&list(ostrane::pictures), row.component);
        if (row.separator.right >= 0) appendOutlineList(&list(ostrane::vSeparators), row.separator);
        ASSERT_EQ(ostrane::attachSetAsideToLines(block, list(ostrane::pictures), context, list(ostrane::vSeparators),
                                                 nullptr, nullptr),
                  1);
        const Outline* first = block->subOutlines->next;
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), row.taken ? 0 : 1);
        EXPECT_EQ(ostrane::countOutlines(first->subOutlines), row.taken ? 3 : 2);
        if (row.taken) {
            EXPECT_EQ(first->right, row.component.right) << "the line grows over the component";
            EXPECT_TRUE(rectOf(*first->subOutlines->prev) == row.component);
        }
        clearLists();
    }
}

TEST_F(LineRepairTest, PictureComponentOnASecondImageBecomesItsBlackComponents) {
    // Two blots inside the component's rectangle of the page image.
    constexpr int kBytesPerRow = 40, kHeight = 120;
    std::vector<std::uint8_t> bits(kBytesPerRow * kHeight, 0);
    auto blot = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) bits[y * kBytesPerRow + x / 8] |= 0x80 >> (x % 8);
        }
    };
    blot(212, 44, 220, 69);
    blot(226, 44, 236, 60);
    image.bits = bits.data();
    image.width = kBytesPerRow * 8;
    image.bytesPerRow = kBytesPerRow;
    image.height = kHeight;
    image.bitsPerPixel = 1;
    CPICT_INFO alt = image;
    context.altImage = &alt;
    const Rect blockRect{0, 0, 399, 399};
    Outline* block = addBlock({{{0, 40, 99, 69}, {100, 40, 199, 69}}, {{0, 271, 99, 300}}}, &blockRect);
    appendOutlineList(&list(ostrane::pictures), {210, 42, 237, 69});
    ASSERT_EQ(ostrane::attachSetAsideToLines(block, list(ostrane::pictures), context, nullptr, nullptr, nullptr), 1);
    const Outline* first = block->subOutlines->next;
    ASSERT_EQ(ostrane::countOutlines(first->subOutlines), 4);
    std::vector<int> lefts;
    for (const Outline* b : records(first->subOutlines)) lefts.push_back(b->left);
    std::sort(lefts.begin(), lefts.end());
    EXPECT_EQ(lefts, (std::vector<int>{0, 100, 212, 226}));
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), 0);
    EXPECT_EQ(first->right, 237);
}

// ---------------------------------------------------------------- dropNoiseBlocks

struct NoiseCase {
    const char* name;
    std::vector<Boxes> lines;
    bool dropped;
};

TEST_F(LineRepairTest, NoiseBlocks) {
    // At 250 dpi blocks narrower or lower than 4 px are noise; lines narrower
    // than 6 px (30 % of W = 20) are noise when stacked or higher than 90 px.
    const NoiseCase cases[] = {
        {"a character", {{{0, 0, 19, 29}}}, false},
        {"3 px wide", {{{0, 0, 2, 29}}}, true},
        {"3 px high", {{{0, 0, 29, 2}}}, true},
        {"4 x 4", {{{0, 0, 3, 3}}}, false},
        {"two stacked lines 5 px wide", {{{0, 0, 4, 29}}, {{0, 40, 4, 69}}}, true},
        {"two stacked lines, one 6 px wide", {{{0, 0, 4, 29}}, {{0, 40, 5, 69}}}, false},
        {"one narrow line 91 px high", {{{0, 0, 4, 90}}}, true},
        {"one narrow line 90 px high", {{{0, 0, 4, 89}}}, false},
    };
    for (const NoiseCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* block = addBlock(row.lines);
        block->mark = 7;
        ASSERT_EQ(ostrane::dropNoiseBlocks(context), 1);
        ASSERT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.dropped ? 0 : 1);
        if (!row.dropped) {
            EXPECT_EQ(block->mark, 0);
        }
        clearLists();
    }
}

TEST_F(LineRepairTest, SmallComponentsOnANoiseBlockGoWithIt) {
    addBlock({{{100, 100, 102, 129}}});                               // 3 px wide
    appendOutlineList(&list(ostrane::smallOutlines), {50, 90, 53, 93});      // apart, above
    appendOutlineList(&list(ostrane::smallOutlines), {101, 110, 102, 111});  // on the block
    appendOutlineList(&list(ostrane::smallOutlines), {101, 140, 102, 141});  // below it
    ASSERT_EQ(ostrane::dropNoiseBlocks(context), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 0);
    std::vector<int> tops;
    for (const Outline* s : records(list(ostrane::smallOutlines))) tops.push_back(s->top);
    EXPECT_EQ(tops, (std::vector<int>{90, 140}));
}

// ---------------------------------------------------------------- small components

struct FarCase {
    const char* name;
    bool table;
    Rect component;
    bool kept;
};

TEST_F(LineRepairTest, SmallComponentsFarFromEveryBlockAreDropped) {
    // Block 100..299 x 100..129; reach 20 % of Gs = 2 px vertically, 60 % of
    // W + Gc = 15 px horizontally (tables 26 px).
    const FarCase cases[] = {
        {"on the block", false, {150, 110, 153, 113}, true},
        {"15 px right of it", false, {314, 110, 317, 113}, true},
        {"16 px right of it", false, {315, 110, 318, 113}, false},
        {"16 px right of it in a table", true, {315, 110, 318, 113}, true},
        {"2 px above it", false, {150, 94, 153, 98}, true},
        {"3 px above it", false, {150, 93, 153, 97}, false},
        {"3 px below it", false, {150, 132, 153, 135}, false},
    };
    for (const FarCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.areaType = row.table ? kAreaTable : kAreaText;
        addBlock({{{100, 100, 299, 129}}});
        appendOutlineList(&list(ostrane::smallOutlines), row.component)->classCode = 5;
        ASSERT_EQ(ostrane::dropFarSmallComponents(context), 1);
        ASSERT_EQ(ostrane::countOutlines(list(ostrane::smallOutlines)), row.kept ? 1 : 0);
        if (row.kept) {
            EXPECT_EQ(list(ostrane::smallOutlines)->next->classCode, 1);
        }
        clearLists();
    }
}

TEST_F(LineRepairTest, SmallComponentJoinsItsLineAndTheBlockIsRefitted) {
    Outline* block = addBlock({{{100, 100, 119, 129}, {124, 100, 143, 129}}, {{100, 150, 119, 179}}});
    appendOutlineList(&list(ostrane::smallOutlines), {146, 125, 149, 129});  // a full stop after the first line
    appendOutlineList(&list(ostrane::smallOutlines), {400, 400, 403, 403});  // far from everything
    ASSERT_EQ(ostrane::attachSmallComponents(context), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::smallOutlines)), 0);
    const Outline* first = block->subOutlines->next;
    EXPECT_EQ(ostrane::countOutlines(first->subOutlines), 3);
    EXPECT_EQ(first->right, 149);
    EXPECT_EQ(block->right, 149);
}

struct StayCase {
    const char* name;
    std::vector<Boxes> lines;
    Rect component;
};

TEST_F(LineRepairTest, ComponentsThatFitNoLineStay) {
    // Every component lies near the block, so none is dropped as far.
    const StayCase cases[] = {
        // width + height below the noise size (5 px at 250 dpi)
        {"noise-sized", {{{100, 100, 143, 129}}}, {146, 125, 147, 126}},
        // smaller than 1/20 of the line's height both ways: 4 < 200 / 20
        {"tiny beside a tall line", {{{100, 100, 143, 299}}}, {146, 125, 149, 128}},
        // lines reach 2 px (20 % of Gs) above and below
        {"between two lines of the block", {{{100, 100, 143, 129}}, {{100, 190, 143, 219}}}, {120, 150, 123, 153}},
        // lines reach half a pitch (13 px) to the left
        {"15 px left of the line", {{{100, 100, 143, 129}}}, {81, 110, 85, 114}},
    };
    for (const StayCase& row : cases) {
        SCOPED_TRACE(row.name);
        addBlock(row.lines);
        appendOutlineList(&list(ostrane::smallOutlines), row.component);
        ASSERT_EQ(ostrane::attachSmallComponents(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::smallOutlines)), 1);
        clearLists();
    }
}

struct CandidateCase {
    const char* name;
    int farLines;  // lines whose nearest corner is far, before the near line
    bool nearChosen;
};

TEST_F(LineRepairTest, OnlyTheFirst29CandidatesCompete) {
    const CandidateCase cases[] = {
        {"the near line is the 29th candidate", 28, true},
        {"the near line is the 30th candidate", 29, false},
    };
    for (const CandidateCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* block = addBlock({{{40, 9, 79, 38}}});
        for (int i = 1; i < row.farLines; ++i) addLine(block, {{40, 9, 79, 38}});
        Outline* nearLine = addLine(block, {{106, 9, 125, 38}});
        ostrane::fitBoxToMembers(block);
        appendOutlineList(&list(ostrane::smallOutlines), {100, 6, 104, 10});
        ASSERT_EQ(ostrane::attachSmallComponents(context), 1);
        EXPECT_EQ(ostrane::countOutlines(nearLine->subOutlines), row.nearChosen ? 2 : 1);
        EXPECT_EQ(ostrane::countOutlines(block->subOutlines->next->subOutlines), row.nearChosen ? 1 : 2);
        clearLists();
    }
}

struct DotCase {
    const char* name;
    bool alphabetic;
    bool stemLineChosen;
};

TEST_F(LineRepairTest, DotOfAnIJoinsTheLineOfItsStem) {
    // The line above has a box corner 2 px from the dot's centre; the stem
    // of the i starts 4 px below the dot.
    const DotCase cases[] = {
        {"alphabetic: the stem decides", true, true},
        {"other areas: the nearest corner decides", false, false},
    };
    for (const DotCase& row : cases) {
        SCOPED_TRACE(row.name);
        context.attr.multilingual = row.alphabetic ? 1 : 0;
        context.lineSpacing = 20;
        Outline* block = addBlock({{{0, 13, 49, 45}, {100, 20, 104, 45}, {150, 13, 199, 45}},
                                   {{0, 50, 49, 79}, {100, 52, 104, 79}, {150, 50, 199, 79}}});
        Outline* above = block->subOutlines->next;
        Outline* stemLine = above->next;
        appendOutlineList(&list(ostrane::smallOutlines), {100, 44, 104, 48});
        ASSERT_EQ(ostrane::attachSmallComponents(context), 1);
        EXPECT_EQ(ostrane::countOutlines(stemLine->subOutlines), row.stemLineChosen ? 4 : 3);
        EXPECT_EQ(ostrane::countOutlines(above->subOutlines), row.stemLineChosen ? 3 : 4);
        clearLists();
    }
}

TEST_F(LineRepairTest, OfTwoLinesTheNearerTallBoxWinsInAlphabeticAreas) {
    // A mark between two lines, under the tall box of the line above and over
    // the (too wide to be a stem) tall box of the line below: the shorter
    // reach from the far edge of the tall box decides.
    context.attr.multilingual = 1;
    Outline* block = addBlock({{{0, 0, 49, 29}, {90, 0, 115, 39}}, {{0, 60, 49, 89}, {96, 48, 110, 89}}});
    Outline* above = block->subOutlines->next;
    Outline* below = above->next;
    const Outline component{nullptr, 100, 40, 106, 46, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr};
    Outline* candidates[] = {above, below};
    // Scores: above 46 - 0 + 1 = 47 (its box ends above the centre), below 89 - 40 + 1 = 50.
    EXPECT_EQ(ostrane::chooseLineForComponent(context, component, candidates, 2), above);
    const Outline lower{nullptr, 100, 45, 106, 47, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr};
    // above 47 - 0 + 1 = 48, below 89 - 45 + 1 = 45.
    EXPECT_EQ(ostrane::chooseLineForComponent(context, lower, candidates, 2), below);
}

// ---------------------------------------------------------------- repairBlockLines and memory

TEST_F(LineRepairTest, RepairBlockLinesSortsBlocksAndRepairsEach) {
    const Rect wide{0, 200, 399, 399};
    Outline* lower = addBlock({{{0, 240, 49, 269}, {50, 240, 99, 269}}, {{130, 240, 229, 269}}}, &wide);
    Outline* upper = addBlock({{{0, 0, 49, 29}, {50, 0, 99, 29}}, {{130, 0, 229, 29}}});
    appendOutlineList(&list(ostrane::pictures), {240, 242, 265, 269});
    ASSERT_EQ(ostrane::repairBlockLines(context, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(list(ostrane::outlines)->next, upper);
    EXPECT_EQ(lineCount(upper), 1);
    EXPECT_EQ(lineCount(lower), 1);
    EXPECT_EQ(ostrane::countOutlines(lower->subOutlines->next->subOutlines), 4) << "the picture component joined";
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), 0);
}

TEST_F(LineRepairTest, OutOfMemoryInRepairBlockLines) {
    const Rect blockRect{0, 0, 399, 399};
    failEachAllocation(
        [&] {
            Outline* block = addBlock({{{0, 40, 49, 69}, {50, 40, 99, 69}}, {{130, 40, 229, 69}}}, &blockRect);
            // A first line without a box list: taking the boxes of a piece needs one.
            appendOutlineList(&block->subOutlines, {300, 38, 319, 69});
            appendOutlineList(&list(ostrane::pictures), {240, 42, 265, 69});
        },
        [&] { return ostrane::repairBlockLines(context, nullptr, nullptr, nullptr); }, 4);
}

TEST_F(LineRepairTest, OutOfMemoryInAttachSmallComponents) {
    failEachAllocation(
        [&] {
            Outline* block = addBlock({{{100, 100, 119, 129}, {124, 100, 143, 129}}});
            appendOutlineList(&block->subOutlines, {200, 100, 219, 129});  // a line without a box list
            ostrane::fitBoxToMembers(block);
            appendOutlineList(&list(ostrane::smallOutlines), {222, 100, 225, 103});  // goes to that line
            appendOutlineList(&list(ostrane::smallOutlines), {146, 125, 149, 129});  // goes to the first line
        },
        [&] { return ostrane::attachSmallComponents(context); }, 4);
}

TEST_F(LineRepairTest, OutOfMemoryWhileExtractingComponents) {
    constexpr int kBytesPerRow = 40, kHeight = 120;
    std::vector<std::uint8_t> bits(kBytesPerRow * kHeight, 0xff);
    image.bits = bits.data();
    image.width = kBytesPerRow * 8;
    image.bytesPerRow = kBytesPerRow;
    image.height = kHeight;
    image.bitsPerPixel = 1;
    CPICT_INFO alt = image;
    context.altImage = &alt;
    const Rect blockRect{0, 0, 399, 399};
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        Outline* block = addBlock({{{0, 40, 99, 69}, {100, 40, 199, 69}}, {{0, 271, 99, 300}}}, &blockRect);
        appendOutlineList(&list(ostrane::pictures), {210, 42, 237, 69});
        morvash::failAllocationAt(n);
        const int result =
            ostrane::attachSetAsideToLines(block, list(ostrane::pictures), context, nullptr, nullptr, nullptr);
        morvash::failAllocationAt(0);
        const int pictureCount = ostrane::countOutlines(list(ostrane::pictures));
        const int boxes = ostrane::countOutlines(block->subOutlines->next->subOutlines);
        clearLists();
        if (result == 1) {
            EXPECT_EQ(pictureCount, 0);
            EXPECT_EQ(boxes, 3) << "the black rectangle is one component";
            break;
        }
        ASSERT_EQ(result, ostrane::kOutOfMemory);
        EXPECT_EQ(pictureCount, 1) << "the component stays until it is taken";
    }
}

}  // namespace
