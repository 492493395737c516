// The vertical-writing passes on typewriter pictures: each '#' is a
// character box on the grid of strings_fixture.h (20 x 30 boxes, 24 x 40
// cells); a column of text is a column of the picture, read top to bottom,
// and columns read right to left. Results are drawn back with one letter per
// record of the list ('a' the first, which is the rightmost).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "block_tree_fixture.h"
#include "fld.h"
#include "layout/lines/strings_area_classifier.h"
#include "layout/vert_pass_params.h"
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_restore.h"
#include "layout_result.h"
#include "records/layout_lists.h"
#include "records/ruled_line.h"
#include "testing/bit_image_fixture.h"

namespace {

using ostrane::LayoutContext;
using ostrane::releaseOutlines;
using ostrane::removeOutline;
using strings_test::addPicture;
using strings_test::drawPicture;
using strings_test::kBoxHeight;
using strings_test::kBoxWidth;
using strings_test::kCellHeight;
using strings_test::kCellWidth;
using strings_test::Rect;
using Picture = std::vector<std::string>;

// The join distance of the pipeline for the fixture's metrics: 60 % of the vertical pitch.
constexpr int kJoinDistance = (kBoxHeight + strings_test::kGapV) * 60 / 100;

class VerticalTest : public block_test::BlockTreeTest {
protected:
    void SetUp() override {
        BlockTreeTest::SetUp();
        ostrane::initLayPassParams();
        ostrane::scaleLayPassParams(strings_test::kDpi);
    }
    Outline*& lines() { return list(ostrane::outlines); }
    void group(const Picture& picture) {
        addPicture(&lines(), picture);
        ASSERT_EQ(ostrane::groupVerticalLines(context, kJoinDistance), 1);
    }
    // Lines as blocks of one line each, as the block builders start.
    void measureAndBlock(const Picture& picture) {
        group(picture);
        context.columnWidth = kBoxWidth;
        context.columnSpacing = kCellWidth + strings_test::kGapH;
        ASSERT_EQ(ostrane::classifyColumns(context), 1);
    }
};

TEST_F(VerticalTest, groupVerticalLinesMakesOneLinePerColumn) {
    struct Case {
        const char* name;
        Picture picture;
        Picture lines;  // the picture drawn with the letter of each line
    } cases[] = {
        {"one outline is one line of one character", {"#"}, {"a"}},
        {"two columns read right to left", {"# #", "# #", "# #"}, {"b a", "b a", "b a"}},
        // Lines of equal right edges keep the order the list sort gives them.
        {"a blank of two character pitches splits a column", {"#", "#", " ", " ", "#"}, {"b", "b", " ", " ", "a"}},
        {"neighbouring columns stay apart however close", {"##", "##", "##"}, {"ba", "ba", "ba"}},
        {"a short column beside a long one", {"# #", "# #", "  #"}, {"b a", "b a", "  a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        group(c.picture);
        EXPECT_EQ(drawPicture(lines(), 1, c.picture), c.lines);
    }
}

TEST_F(VerticalTest, aCharacterTouchingItsRubyIsCutFromIt) {
    // A column of three characters at x 24..43 with ruby 8 wide at 46..53
    // beside each; in the middle row the character and its ruby are one
    // component, joined by `bridge` (rows of ink between them).
    struct Case {
        const char* name;
        int bridgeRows;
        bool apart;  // the column and its ruby end in different lines
    } cases[] = {
        {"joined by a stroke end", 1, true},
        {"joined by two stroke ends", 3, true},
        {"joined by stroke ends thickened by the binarisation", kBoxHeight / 4, true},
        {"joined over a third of the height: one character", kBoxHeight / 3, false},
        {"one wide character is left whole", kBoxHeight, false},
    };
    constexpr int kLeft = 24, kRight = kLeft + kBoxWidth - 1, kRubyLeft = kRight + 3, kRubyRight = kRubyLeft + 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        BitImage page(200, 200);
        for (int row = 0; row < 3; ++row) {
            const int top = row * kCellHeight, bottom = top + kBoxHeight - 1;
            page.fill(kLeft, top, kRight, bottom);
            page.fill(kRubyLeft, top, kRubyRight, top + kBoxHeight / 2);
            if (row != 1) {
                strings_test::appendOutlineList(&lines(), {kLeft, top, kRight, bottom});
                strings_test::appendOutlineList(&lines(), {kRubyLeft, top, kRubyRight, top + kBoxHeight / 2});
                continue;
            }
            page.fill(kRight + 1, top, kRubyLeft - 1, top + c.bridgeRows - 1);
            strings_test::appendOutlineList(&lines(), {kLeft, top, kRubyRight, bottom});
        }
        context.image = page.info();
        ASSERT_EQ(ostrane::groupVerticalLines(context, kJoinDistance), 1);
        bool spansBoth = false;
        for (const Outline* line : strings_test::records(lines()))
            spansBoth = spansBoth || (line->left <= kRight && line->right >= kRubyLeft);
        EXPECT_EQ(spansBoth, !c.apart);
        EXPECT_EQ(strings_test::countBoxes(lines(), 1), c.apart ? 6 : 5) << "the cut adds the ruby's piece";
    }
}

TEST_F(VerticalTest, aLongHorizontalSeparatorKeepsTheCharactersOfAColumnApart) {
    struct Case {
        const char* name;
        int separatorWidth;  // px, centred on the column
        std::int16_t mark;
        int lines;
    } cases[] = {
        {"three line widths long: two lines", 3 * kBoxWidth, 0, 2},
        {"shorter than three line widths: one line", 3 * kBoxWidth - 2, 0, 1},
        {"short but marked by the user: two lines", kBoxWidth, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::hSeparators));
        const int y = kBoxHeight + (kCellHeight - kBoxHeight) / 2;
        const int left = kBoxWidth / 2 - c.separatorWidth / 2;
        strings_test::appendOutlineList(&list(ostrane::hSeparators), {left, y, left + c.separatorWidth - 1, y},
                                        c.mark);
        group({"#", "#"});
        EXPECT_EQ(ostrane::countOutlines(lines()), c.lines);
    }
}

TEST_F(VerticalTest, aCharacterWidthOfZeroBecomesTwelvePercentOfTheResolution) {
    context.charWidth = 0;
    group({"#"});
    EXPECT_EQ(context.charWidth, 30) << "0.12 x 250 dpi";
}

TEST_F(VerticalTest, widthBandsAreExclusive) {
    // A line exactly 1.5 character widths wide sits over a narrow character.
    const int wide = kBoxWidth * 3 / 2;
    strings_test::appendOutlineList(&lines(), {0, 0, wide - 1, kBoxHeight - 1});
    strings_test::appendOutlineList(&lines(), {0, kCellHeight, kBoxWidth - 1, kCellHeight + kBoxHeight - 1});
    ASSERT_EQ(ostrane::mergeVerticalLinesInWidthBand(context, kJoinDistance, 0, wide), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()), 2) << "the wide line is held out of the band (0, 30)";
    ASSERT_EQ(ostrane::mergeVerticalLinesInWidthBand(context, kJoinDistance, 0, wide + 1), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()), 1) << "and joins in the band (0, 31)";
}

TEST_F(VerticalTest, tableHalvesOfACharacterJoin) {
    context.attr.areaType = kAreaTable;
    // Two halves of one character, side by side, each 8 px wide with a 2 px gap.
    strings_test::appendOutlineList(&lines(), {0, 0, 7, kBoxHeight - 1});
    strings_test::appendOutlineList(&lines(), {10, 0, 17, kBoxHeight - 1});
    ASSERT_EQ(ostrane::groupVerticalLines(context, kJoinDistance), 1);
    ASSERT_EQ(ostrane::countOutlines(lines()), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()->next->subOutlines), 2);
}

TEST_F(VerticalTest, columnWidthAndSpacing) {
    struct Case {
        const char* name;
        Picture picture;
        std::uint8_t areaType;
        int widthResult, width;      // estimateColumnWidth and the width it leaves
        int spacingResult, spacing;  // estimateColumnSpacing and the spacing it leaves (0: not set)
    } cases[] = {
        {"one line: its width, whatever its height", {"#"}, 0, 1, kBoxWidth, 0, 0},
        {"lines not higher than ten character widths do not count", {"# #", "# #"}, 0, 0, 0, 0, 0},
        // The blank between the columns counts both its edges: 48 - 19 + 1.
        {"table lines count at any height", {"# #", "# #"}, kAreaTable, 1, kBoxWidth, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        context.attr.areaType = c.areaType;
        context.columnWidth = context.columnSpacing = 0;
        group(c.picture);
        EXPECT_EQ(ostrane::estimateColumnWidth(context), c.widthResult);
        EXPECT_EQ(context.columnWidth, c.width);
        EXPECT_EQ(ostrane::estimateColumnSpacing(context), c.spacingResult);
        EXPECT_EQ(context.columnSpacing, c.spacing);
    }
}

TEST_F(VerticalTest, aNarrowLineBesideALongerOneIsRuby) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = kCellWidth;
    // A long column and a narrow line (8 px) just right of it, shorter at both ends.
    strings_test::appendOutlineList(&lines(), {0, 0, kBoxWidth - 1, 5 * kCellHeight});
    strings_test::appendOutlineList(&lines(), {kBoxWidth + 2, kCellHeight, kBoxWidth + 9, 2 * kCellHeight});
    ASSERT_EQ(ostrane::sortOutlineList(lines()), 1);
    ASSERT_EQ(ostrane::classifyColumns(context), 1);
    EXPECT_EQ(lines()->next->classCode, 2) << "ruby";
    EXPECT_EQ(lines()->next->next->classCode, 1);

    // The same narrow line alone is an ordinary column.
    removeOutline(lines()->next->next);
    ASSERT_EQ(ostrane::classifyColumns(context), 1);
    EXPECT_EQ(lines()->next->classCode, 1);
}

// Two tiers of seven columns with a blank of `blankRows` character rows between them.
Picture twoTiers(int blankRows) {
    Picture p(5, "# # # # # # #");
    for (int i = 0; i < blankRows; ++i) p.push_back("");
    for (int i = 0; i < 5; ++i) p.push_back("# # # # # # #");
    return p;
}

TEST_F(VerticalTest, tierSeparatorsLieInTheWhiteBandBetweenTiers) {
    struct Case {
        const char* name;
        Picture picture;
        int separators;
    } cases[] = {
        {"one tier: no separator", Picture(5, "# # # # # # #"), 0},
        {"two tiers two rows apart: two separators in the band", twoTiers(2), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::workList5));
        group(c.picture);
        ASSERT_EQ(ostrane::findTierGapCandidates(context), 1);
        ASSERT_EQ(ostrane::chainTierGaps(context), 1);
        ASSERT_EQ(ostrane::addTierSeparators(list(ostrane::workList11), context), 1);
        ASSERT_EQ(ostrane::countOutlines(list(ostrane::workList5)), c.separators);
        for (const Outline* s : strings_test::records(list(ostrane::workList5))) {
            EXPECT_GT(s->top, 4 * kCellHeight + kBoxHeight) << "below the upper tier";
            EXPECT_LT(s->bottom, 7 * kCellHeight) << "above the lower tier";
        }
        releaseOutlines(&list(ostrane::workList11));
    }
}

TEST_F(VerticalTest, tierSeparatorsSitByTheBandHeight) {
    // A band two character heights high: x = 46 - 2 x 20 / 3 = 32.7, so 32 % in from each edge.
    const int h = 2 * kBoxHeight;
    strings_test::appendOutlineList(&list(ostrane::workList11), {0, 100, 199, 100 + h - 1});
    ASSERT_EQ(ostrane::addTierSeparators(list(ostrane::workList11), context), 1);
    const std::vector<Rect> separators = block_test::rectsOf(list(ostrane::workList5));
    const int e = 32 * h / 100;
    EXPECT_EQ(separators, (std::vector<Rect>{{0, 100 + e, 199, 101 + e}, {0, 99 + h - e, 199, 100 + h - e}}));
}

TEST_F(VerticalTest, verticalLinesToBlocks) {
    struct Case {
        const char* name;
        Picture picture;
        std::uint8_t areaType;
        Picture blocks;  // drawn with the letter of each block
    } cases[] = {
        {"neighbouring columns form one block", {"# #", "# #"}, 0, {"a a", "a a"}},
        {"columns farther than 1.5 spacings stay apart", {"#     #", "#     #"}, 0, {"b     a", "b     a"}},
        {"a table's side-by-side columns stay apart", {"# #", "# #"}, kAreaTable, {"b a", "b a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        context.attr.areaType = c.areaType;
        measureAndBlock(c.picture);
        const int built = c.areaType == kAreaTable ? ostrane::buildVerticalTableBlocks(context)
                                                          : ostrane::buildVerticalBlocks(context);
        ASSERT_EQ(built, 1);
        EXPECT_EQ(drawPicture(lines(), 2, c.picture), c.blocks);
    }
}

TEST_F(VerticalTest, aVerticalSeparatorOrAWideGroupKeepsColumnsApart) {
    measureAndBlock({"# #", "# #", "# #", "# #", "# #", "# #", "# #", "# #"});
    // A rule down the gap between the two columns, the whole height.
    const int x = kBoxWidth + (2 * kCellWidth - kBoxWidth) / 2;
    strings_test::appendOutlineList(&list(ostrane::vSeparators), {x, 0, x, 8 * kCellHeight});
    ASSERT_EQ(ostrane::buildVerticalBlocks(context), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()), 2);

    releaseOutlines(&lines());
    releaseOutlines(&list(ostrane::vSeparators));
    measureAndBlock({"# #", "# #"});
    lines()->next->classCode = 0;  // the right column is a wide group
    ASSERT_EQ(ostrane::buildVerticalBlocks(context), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()), 2);
}

TEST_F(VerticalTest, aRuleDrawnInTheGapKeepsColumnsApartWithoutRuledLines) {
    // Two columns of eight characters (x 0..19 and 48..67, y 0..309); what
    // the page image holds in the gap between them, with no separator found.
    constexpr int kRuleX = 33;
    constexpr int kColumnsBottom = 7 * kCellHeight + kBoxHeight - 1;
    struct Case {
        const char* name;
        int top, bottom;  // the drawn stroke's rows at x = kRuleX; none when top > bottom
        int everyOther;   // 0: unbroken, n: n rows drawn, n left out, in turn
        int blocks;
    } cases[] = {
        {"a blank gap", 1, 0, 0, 1},
        {"a frame side past both columns", 0, kColumnsBottom + 2 * kBoxHeight, 0, 2},
        {"a faint side broken every tenth row", 0, kColumnsBottom + 2 * kBoxHeight, 9, 2},
        {"a stroke one character high", 100, 100 + kBoxHeight, 0, 1},
        {"a dashed line", 0, kColumnsBottom + 2 * kBoxHeight, -kBoxHeight / 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage page(128, kColumnsBottom + 3 * kBoxHeight);
        for (int y = c.top; y <= c.bottom; ++y) {
            // A negative period draws as many rows as it leaves out; a positive one leaves one out after it.
            const bool gap = c.everyOther > 0 ? y % (c.everyOther + 1) == c.everyOther
                                              : c.everyOther < 0 && y / -c.everyOther % 2 == 1;
            if (!gap) page.set(kRuleX, y);
        }
        context.image = page.info();
        releaseOutlines(&lines());
        measureAndBlock({"# #", "# #", "# #", "# #", "# #", "# #", "# #", "# #"});
        ASSERT_EQ(ostrane::buildVerticalBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), c.blocks);
        context.image = &image;
    }
}

TEST_F(VerticalTest, aCharacterInsideAnotherOfItsLineGoes) {
    Outline* block = addBlock({0, 0, 19, 29});
    strings_test::appendOutlineList(&block->subOutlines->next->subOutlines, {5, 5, 10, 10});
    ASSERT_EQ(ostrane::removeDuplicateCharacters(context), 1);
    EXPECT_EQ(ostrane::countOutlines(block->subOutlines->next->subOutlines), 1);
}

TEST_F(VerticalTest, aFullCandidateTableComparesTheFirst29LinesAndTheLastFound) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = 30;
    // One block of 40 lines one pixel high, one per row from y = 1040, all in reach
    // of a small outline centred on row 1075 (line 35). Rights fall so the list keeps its order.
    Outline* block = strings_test::appendOutlineList(&lines(), {100, 1040, 158, 1079});
    std::vector<Outline*> lineRecords;
    for (int k = 0; k < 40; ++k) {
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, {100, 1040 + k, 158 - k, 1040 + k});
        strings_test::appendOutlineList(&line->subOutlines, {100, 1040 + k, 158 - k, 1040 + k});
        lineRecords.push_back(line);
    }
    strings_test::appendOutlineList(&list(ostrane::smallOutlines), {100, 1073, 105, 1078});
    ASSERT_EQ(ostrane::attachSmallOutlinesToLines(context, 2, 70), 1);
    EXPECT_EQ(ostrane::countOutlines(lineRecords[39]->subOutlines), 2)
        << "line 35 lies nearest but only lines 0..28 and the last found, 39, are compared";
    EXPECT_EQ(ostrane::countOutlines(lineRecords[35]->subOutlines), 1);
}

TEST_F(VerticalTest, joinStackedVerticalBlocksByTheBlankBetweenThem) {
    const int pitch = kBoxHeight + strings_test::kGapV;
    struct Case {
        const char* name;
        int blank;  // lower block's top - upper block's bottom + 1
        bool rule;  // a long horizontal separator in the blank
        int blocks;
    } cases[] = {
        {"blank below 60 % of the pitch: joined", pitch * 60 / 100 - 1, false, 1},
        {"blank of 60 % of the pitch: apart", pitch * 60 / 100, false, 2},
        {"a rule in the blank keeps them apart", pitch * 60 / 100 - 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::hSeparators));
        addBlock({0, 0, 19, 99});
        addBlock({0, 98 + c.blank, 19, 198 + c.blank});
        if (c.rule) strings_test::appendOutlineList(&list(ostrane::hSeparators), {-50, 100, 70, 100});
        ASSERT_EQ(ostrane::joinStackedVerticalBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), c.blocks);
    }
}

TEST_F(VerticalTest, aSingleCharacterAboveABlockJoinsItUnlessAPictureCoversThem) {
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "a picture overlaps the union" : "nothing between them");
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::pictures));
        addBlock({0, 100, 19, 400});
        addBlock({0, 60, 19, 89});
        if (picture) strings_test::appendOutlineList(&list(ostrane::pictures), {-100, 300, -10, 420});
        if (picture) strings_test::appendOutlineList(&list(ostrane::pictures), {0, 350, 19, 360});
        ASSERT_EQ(ostrane::absorbShortBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), picture ? 2 : 1);
    }
}

TEST_F(VerticalTest, noiseLinesOfSpecksOrOfOneSpeckGo) {
    struct Case {
        const char* name;
        Rect line;
        int specks;  // 2 x 2 specks inside the line
        int linesLeft;
    } cases[] = {
        {"20 specks in one pitch: noise", {0, 0, 19, 29}, 20, 0},
        {"6 specks in one pitch: kept", {0, 0, 19, 29}, 6, 1},
        {"4 px wide, 7 px high: a speck", {0, 0, 3, 6}, 0, 0},
        {"4 px wide, 8 px high: kept", {0, 0, 3, 7}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        Outline* block = strings_test::appendOutlineList(&lines(), {0, 0, 99, 99});
        strings_test::appendOutlineList(&block->subOutlines, {50, 0, 69, 29});  // another line keeps the block
        strings_test::appendOutlineList(&block->subOutlines->next->subOutlines, {50, 0, 69, 29});
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, c.line);
        strings_test::appendOutlineList(&line->subOutlines, c.line);
        for (int i = 0; i < c.specks; ++i) strings_test::appendOutlineList(&line->subOutlines, {0, i, 1, i + 1});
        ASSERT_EQ(ostrane::removeNoiseLines(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()->next->subOutlines), 1 + c.linesLeft);
    }
}

TEST_F(VerticalTest, theContentRectangleIsTheAreaWhenTheAreaAsksForIt) {
    context.columnWidth = kBoxWidth;
    addBlock({100, 100, 119, 400});
    context.areaRect = {0, 0, 999, 999};
    ASSERT_EQ(ostrane::removeStrayBlocks(context), 1);
    EXPECT_EQ((block_test::Rect{context.textExtent.left, context.textExtent.top, context.textExtent.right,
                                context.textExtent.bottom}),
              (Rect{100, 100, 119, 400}));
    context.attr.wholeAreaExtent = 1;
    ASSERT_EQ(ostrane::removeStrayBlocks(context), 1);
    EXPECT_EQ(context.textExtent.right, 999);
}

TEST_F(VerticalTest, aSmallBlockInAFrameGoesUnlessTheFrameIsAConfirmedPicture) {
    context.columnWidth = kBoxWidth;
    for (const std::int16_t mark : {0, 552}) {
        SCOPED_TRACE(mark);
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::pictures));
        addBlock({100, 100, 110, 400});
        strings_test::appendOutlineList(&list(ostrane::pictures), {50, 50, 500, 500}, mark);
        ASSERT_EQ(ostrane::removeSmallBlocksInFrames(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), mark == 552 ? 1 : 0);
    }
}

TEST_F(VerticalTest, aHeadingOverTwoNarrowColumnsSplitsItsLine) {
    // One line: a heading character 44 px wide over two columns of 11 and 10
    // characters, each 20 px wide, side by side under it.
    Outline* block = strings_test::appendOutlineList(&lines(), {0, 0, 43, 11 * kCellHeight + 60});
    block->flag = 1;
    Outline* line = strings_test::appendOutlineList(&block->subOutlines, {0, 0, 43, 11 * kCellHeight + 60});
    strings_test::appendOutlineList(&line->subOutlines, {0, 0, 43, 49});
    for (int row = 0; row < 11; ++row) {
        const int y = 60 + row * kCellHeight;
        strings_test::appendOutlineList(&line->subOutlines, {24, y, 43, y + kBoxHeight - 1});
        if (row < 10) strings_test::appendOutlineList(&line->subOutlines, {0, y, 19, y + kBoxHeight - 1});
    }
    ASSERT_EQ(ostrane::splitWideLines(context), 1);
    ASSERT_EQ(ostrane::countOutlines(block->subOutlines), 3);
    EXPECT_EQ(block_test::rectOf(*block->subOutlines->next), (Rect{0, 0, 43, 49})) << "the heading";
    EXPECT_EQ(ostrane::countOutlines(block->subOutlines->next->next->subOutlines), 11) << "the right column";
    ASSERT_EQ(ostrane::countOutlines(list(ostrane::workList5)), 1);
    EXPECT_EQ(list(ostrane::workList5)->next->top, 50) << "a separator right below the heading";
}

TEST_F(VerticalTest, aNarrowLineBesideAWiderOneIsRubyOrGoesWhenRubyIsDeleted) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = kCellWidth;
    for (const std::uint8_t deleteRuby : {0, 1}) {
        SCOPED_TRACE(deleteRuby ? "ruby deleted" : "ruby kept");
        releaseOutlines(&lines());
        context.attr.deleteRuby = deleteRuby;
        Outline* block = addBlock({22, 40, 29, 100});  // the narrow line, just right of ...
        block->flag = 1;
        addLine(block, {0, 0, 19, 300});  // ... a column 2.5 times as wide
        ASSERT_EQ(ostrane::sortOutlineList(block->subOutlines), 1);
        ASSERT_EQ(ostrane::markRubyLines(context), 1);
        if (deleteRuby) {
            EXPECT_EQ(ostrane::countOutlines(lines()->next->subOutlines), 1);
        } else {
            EXPECT_EQ(lines()->next->subOutlines->next->lineMark, 2);
        }
    }
}

TEST_F(VerticalTest, aNarrowLineOfSpecksBesideAColumnIsNoRubyAndGoes) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = kCellWidth;
    struct Case {
        const char* name;
        std::vector<Rect> marks;  // the narrow line's characters, right of the column
        int linesLeft;
    } cases[] = {
        {"one speck", {{22, 40, 25, 43}}, 1},
        {"specks a third of a character", {{22, 40, 27, 49}, {22, 60, 27, 69}}, 1},
        {"a ruby kana", {{22, 40, 31, 51}}, 2},
        {"a speck and a ruby kana", {{22, 40, 25, 43}, {22, 60, 31, 71}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        Outline* block = strings_test::appendOutlineList(&lines(), {0, 0, 31, 300});
        block->flag = 1;
        Outline* narrow = strings_test::appendOutlineList(&block->subOutlines, {22, 40, 31, 71});
        for (const Rect& m : c.marks) strings_test::appendOutlineList(&narrow->subOutlines, m);
        addLine(block, {0, 0, 19, 300});
        ASSERT_EQ(ostrane::markRubyLines(context), 1);
        ASSERT_EQ(ostrane::countOutlines(lines()), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()->next->subOutlines), c.linesLeft);
        if (c.linesLeft == 2) EXPECT_EQ(lines()->next->subOutlines->next->lineMark, 2);
    }
}

// Marks of one piece of a column: `count` boxes `width` px wide, one per cell from `top`.
std::vector<Rect> columnMarks(int width, int top, int count) {
    std::vector<Rect> marks;
    for (int k = 0; k < count; ++k) {
        const int y = top + k * kCellHeight;
        marks.push_back({0, y, width - 1, y + kBoxHeight - 1});
    }
    return marks;
}

// A line of the block holding the marks, its box their union.
Outline* addLineOfMarks(Outline* block, const std::vector<Rect>& marks) {
    Rect box = marks.front();
    for (const Rect& m : marks) {
        box = {std::min(box.left, m.left), std::min(box.top, m.top), std::max(box.right, m.right),
               std::max(box.bottom, m.bottom)};
    }
    Outline* line = strings_test::appendOutlineList(&block->subOutlines, box);
    for (const Rect& m : marks) strings_test::appendOutlineList(&line->subOutlines, m);
    return line;
}

TEST_F(VerticalTest, piecesOfAColumnJoinAcrossALongBlankOnlyAsText) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = kCellWidth;
    const int pitch = kBoxHeight + strings_test::kGapV;
    constexpr int kLowerTop = 1000;
    // The upper piece's marks end at y = -1: it is moved to end `blank` px above the lower piece.
    const std::vector<Rect> pageNumber{{2, -20, 9, -1}, {11, -20, 18, -1}};  // two digits side by side
    const std::vector<Rect> speck{{8, -4, 11, -1}};
    struct Case {
        const char* name;
        std::vector<Rect> upper;
        std::vector<Rect> lower;
        int blank;
        int lines;
    } cases[] = {
        {"a page number two pitches over a column: joined", pageNumber, columnMarks(20, kLowerTop, 5), 2 * pitch, 1},
        {"a page number farther over it: apart", pageNumber, columnMarks(20, kLowerTop, 5), 2 * pitch + 1, 2},
        {"a speck far over a column: apart", speck, columnMarks(20, kLowerTop, 5), 4 * pitch, 2},
        {"two runs of a column far apart: joined", columnMarks(20, -3 * kCellHeight + 10, 3),
         columnMarks(20, kLowerTop, 5), 4 * pitch, 1},
        {"two ruby runs far apart: joined", columnMarks(10, -2 * kCellHeight + 10, 2), columnMarks(10, kLowerTop, 3),
         6 * pitch, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        Outline* block = strings_test::appendOutlineList(&lines(), {0, 0, 19, 2000});
        block->flag = 1;
        std::vector<Rect> upper = c.upper;
        for (Rect& m : upper) m.top += kLowerTop - c.blank, m.bottom += kLowerTop - c.blank;
        addLineOfMarks(block, c.lower);
        addLineOfMarks(block, upper);
        ASSERT_EQ(ostrane::mergeLinesInBlock(block, context, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(ostrane::countOutlines(block->subOutlines), c.lines);
    }
}

TEST_F(VerticalTest, aRubyRunBesideASkewedColumnStaysApartAndDoesNotCutIt) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = kCellWidth;
    // A column drifting right by a pixel a cell, its fifth character missing,
    // and beside it a run of five ruby kana 9 px wide drifting two pixels a
    // kana: the run's box (17 px) is wider than a narrow piece, its kana are not.
    Outline* block = strings_test::appendOutlineList(&lines(), {0, 0, 40, 400});
    block->flag = 1;
    std::vector<Rect> ruby, upper, lower;
    for (int k = 0; k < 5; ++k) ruby.push_back({21 + 2 * k, 60 + 30 * k, 29 + 2 * k, 72 + 30 * k});
    for (int k = 0; k < 8; ++k) {
        if (k == 4) continue;
        (k < 4 ? upper : lower).push_back({k, k * kCellHeight, kBoxWidth - 1 + k, k * kCellHeight + kBoxHeight - 1});
    }
    addLineOfMarks(block, ruby);
    addLineOfMarks(block, lower);
    addLineOfMarks(block, upper);
    ASSERT_EQ(ostrane::mergeLinesInBlock(block, context, nullptr, nullptr, nullptr), 1);
    ASSERT_EQ(ostrane::countOutlines(block->subOutlines), 2);
    EXPECT_EQ(block_test::rectOf(*block->subOutlines->next), (Rect{21, 60, 37, 192})) << "the ruby run";
    EXPECT_EQ(ostrane::countOutlines(block->subOutlines->next->next->subOutlines), 7) << "the whole column";
}

TEST_F(VerticalTest, aSmallComponentJoinsALineOnlyWithinItsBandAndNearACharacter) {
    context.columnWidth = kBoxWidth;
    context.columnSpacing = 30;
    struct Case {
        const char* name;
        Rect small;
        bool joins;
    } cases[] = {
        {"a dot between two characters", {112, 132, 114, 134}, true},
        {"a dot just below the last character", {108, 345, 110, 347}, true},
        {"a speck in the white left of the column", {95, 105, 97, 107}, false},
        {"a speck in the long blank of the line", {108, 220, 110, 222}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::smallOutlines));
        // One line: two characters at the top, two at the bottom, a long blank between.
        Outline* block = strings_test::appendOutlineList(&lines(), {100, 100, 119, 339});
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, {100, 100, 119, 339});
        for (const int top : {100, 140, 270, 310})
            strings_test::appendOutlineList(&line->subOutlines, {100, top, 119, top + kBoxHeight - 1});
        strings_test::appendOutlineList(&list(ostrane::smallOutlines), c.small);
        ASSERT_EQ(ostrane::attachSmallOutlinesToLines(context, 2, 70), 1);
        EXPECT_EQ(ostrane::countOutlines(line->subOutlines), c.joins ? 5 : 4);
        EXPECT_EQ(line->left, 100) << "the line is never widened by a speck beside it";
    }
}

TEST_F(VerticalTest, blocksOfOneTierSideBySideJoinUnlessARuleStandsBetween) {
    for (const bool rule : {false, true}) {
        SCOPED_TRACE(rule ? "a vertical rule between them" : "nothing between them");
        releaseOutlines(&lines());
        releaseOutlines(&list(ostrane::vSeparators));
        addBlock({0, 0, 19, 400});
        addBlock({35, 0, 54, 400});  // 15 px apart, less than a character width
        if (rule) strings_test::appendOutlineList(&list(ostrane::vSeparators), {27, -20, 27, 420});
        ASSERT_EQ(ostrane::mergeNeighbouringBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), rule ? 2 : 1);
    }
}

TEST_F(VerticalTest, overlappingBlocksCollapseWhileTheirUnionStaysSmall) {
    struct Case {
        const char* name;
        int shift;  // the second 100 x 100 block lies this far right of the first
        int blocks;
    } cases[] = {
        {"union 1.05 times the larger: one block", 5, 1},
        {"union 1.2 times the larger: two blocks", 20, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        addBlock({0, 0, 99, 99});
        addBlock({c.shift, 0, 99 + c.shift, 99});
        ASSERT_EQ(ostrane::mergeOverlappingBlocks(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), c.blocks);
    }
}

// A vertical block of four columns (x 0..150) from y 0 to 999 with a white
// band of 80 px across all of them at `bandTop`, and when `heading` is set a
// fifth, wider column at its right running through the band.
Outline* addTieredBlock(Outline** list, int bandTop, bool heading) {
    Outline* block = strings_test::appendOutlineList(list, {0, 0, heading ? 209 : 149, 999});
    block->flag = 1;
    if (heading) {
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, {170, 0, 209, 999});
        for (int y = 0; y + 35 <= 999; y += 40) strings_test::appendOutlineList(&line->subOutlines, {170, y, 209, y + 35});
    }
    for (int col = 3; col >= 0; --col) {
        const int x = col * 40;
        Outline* line = strings_test::appendOutlineList(&block->subOutlines, {x, 0, x + 19, 999});
        for (int y = 0; y + 29 <= 999; y += 40) {
            if (y + 29 >= bandTop && y <= bandTop + 79) continue;
            strings_test::appendOutlineList(&line->subOutlines, {x, y, x + 19, y + 29});
        }
    }
    return block;
}

TEST_F(VerticalTest, aTallBlockIsCutIntoTiersAlongItsWhiteBand) {
    struct Case {
        const char* name;
        int bandTop;
        bool heading;
        int blocks;
    } cases[] = {
        {"a band across the middle: two tiers", 460, false, 2},
        {"a heading through both tiers: a block of its own and two tiers", 460, true, 3},
        {"a band in the top fifth: no cut", 60, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        addTieredBlock(&lines(), c.bandTop, c.heading);
        ASSERT_EQ(ostrane::splitTallBlocksIntoTiers(context), 1);
        EXPECT_EQ(ostrane::countOutlines(lines()), c.blocks);
        for (const Outline* b : strings_test::records(lines())) {
            if (c.blocks == 1) break;
            EXPECT_FALSE(b->top < c.bandTop && b->bottom > c.bandTop + 79 && ostrane::widthOf(*b) > 60)
                << "a block of columns runs through the band";
        }
    }
}

class VerticalTableTest : public VerticalTest {
protected:
    // A vertical table's grid on a page of 1200 x 1200 px: row lines at the
    // given heights across x 0..400, column lines at x 0, 200 and 400.
    void setTableGrid(const std::vector<int>& rows) {
        image.bytesPerRow = 150;
        image.width = image.height = 1200;
        context.hLineCount = 0;
        for (const int y : rows) context.hLines[context.hLineCount++] = {0, y, 400, y, 30, 0};
        context.vLineCount = 0;
        for (const int x : {0, 200, 400}) context.vLines[context.vLineCount++] = {x, 0, x, 1000, 30, 0};
        ASSERT_EQ(ostrane::buildVerticalCellGrid(context), 1);
    }
};

// A column of 20 x 30 characters at x, every 40 px from `top` to `bottom`,
// leaving out those that reach into the white rows from..to.
Outline* addColumn(Outline* block, int x, int top, int bottom, int whiteFrom, int whiteTo) {
    Outline* line = strings_test::appendOutlineList(&block->subOutlines, {x, top, x + 19, bottom});
    for (int y = top; y + 29 <= bottom; y += 40) {
        if (y + 29 >= whiteFrom && y <= whiteTo) continue;
        strings_test::appendOutlineList(&line->subOutlines, {x, y, x + 19, y + 29});
    }
    return line;
}

TEST_F(VerticalTableTest, aTableBlockOverTwoRowsIsCutAtTheWhiteOnTheRowEdge) {
    struct Case {
        const char* name;
        std::vector<int> rows;  // row lines of the grid
        int whiteFrom, whiteTo;  // characters reaching into these rows are left out
        int blocks;
    } cases[] = {
        {"a band of two character pitches on the row edge: cut there", {0, 500, 1000}, 460, 539, 2},
        {"the same band far from every row edge: no cut", {0, 800, 1000}, 460, 539, 1},
        // One character missing leaves 50 white rows: above the 33 a band needs.
        {"a missing character on the row edge: cut", {0, 500, 1000}, 480, 500, 2},
        // Only the gaps between characters (10 rows each): no band is high enough.
        {"no band but the gaps between characters: no cut", {0, 500, 1000}, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        setTableGrid(c.rows);
        Outline* block = strings_test::appendOutlineList(&lines(), {100, 0, 179, 999});
        addColumn(block, 160, 0, 999, c.whiteFrom, c.whiteTo);
        addColumn(block, 100, 0, 999, c.whiteFrom, c.whiteTo);
        ASSERT_EQ(ostrane::splitBlocksAtRowEdges(context), 1);
        ASSERT_EQ(ostrane::countOutlines(lines()), c.blocks);
        if (c.blocks == 1) continue;
        // Each part keeps both columns, right to left, and lies on its side of the band.
        const std::vector<const Outline*> parts = strings_test::records(lines());
        EXPECT_LT(parts[0]->bottom, c.whiteFrom);
        EXPECT_GT(parts[1]->top, c.whiteTo);
        for (const Outline* part : parts) {
            const std::vector<const Outline*> columns = strings_test::records(part->subOutlines);
            ASSERT_EQ(columns.size(), 2u);
            EXPECT_GT(columns[0]->left, columns[1]->left);
        }
    }
}

TEST_F(VerticalTableTest, blocksWhoseCentresShareATableCellBecomeOneBlock) {
    releaseOutlines(&lines());
    setTableGrid({0, 500, 1000});
    addBlock({20, 20, 39, 200});    // the left column's upper cell ...
    addBlock({150, 300, 169, 460});  // ... and far from it in the same cell
    addBlock({250, 20, 269, 200});   // the right column's upper cell
    addBlock({20, 600, 39, 900});    // the left column's lower cell
    ASSERT_EQ(ostrane::mergeBlocksPerCell(context), 1);
    EXPECT_EQ(blocks(), (std::vector<Rect>{{250, 20, 269, 200}, {20, 20, 169, 460}, {20, 600, 39, 900}}));
    // The merged block reads its lines right to left.
    const std::vector<const Outline*> merged = strings_test::records(strings_test::records(lines())[1]->subOutlines);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0]->left, 150);
}

TEST_F(VerticalTableTest, theCellPassesDoNothingWithoutAGrid) {
    releaseOutlines(&lines());
    addBlock({20, 20, 39, 200});
    addBlock({150, 300, 169, 460});
    ASSERT_EQ(ostrane::mergeBlocksPerCell(context), 1);
    ASSERT_EQ(ostrane::splitBlocksAtRowEdges(context), 1);
    EXPECT_EQ(ostrane::countOutlines(lines()), 2);
}

TEST_F(VerticalTest, rowLinesMarkTheTopsOfTheTiersAndCloseBelowTheLast) {
    struct Case {
        const char* name;
        int lineHeight;  // px; ten character heights (300 px) count
        int maxLines;
        std::vector<int> rows;
    } cases[] = {
        {"two tiers: their tops and a closing line", 400, 0, {99, 699, 1100}},
        {"a single column: one top row line", 400, 1, {99, 500}},
        {"no column tall enough: the content top", 200, 0, {100, 1100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        releaseOutlines(&lines());
        for (const int tierTop : {100, 700}) {
            Outline* block = addBlock({0, tierTop, 19, tierTop + c.lineHeight - 1});
            for (const int x : {50, 100}) addLine(block, {x, tierTop, x + 19, tierTop + c.lineHeight - 1});
        }
        context.textExtent = {0, 100, 200, 1099};
        ASSERT_EQ(ostrane::rowLinesFromLineEnds(context, c.maxLines), 1);
        std::vector<int> rows;
        for (int i = 0; i < context.hLineCount; ++i) rows.push_back(context.hLines[i].y1);
        EXPECT_EQ(rows, c.rows);
    }
}

// The rule removal as the line-removal library behaves: the rule's pixels
// are erased from the line-free image inside the rectangle.
int eraseRules(CPICT_INFO* /*image*/, RuledLineSet& rules, const ostrane::LayoutRect& rect, CPICT_INFO* lineFree,
               const std::int16_t /*params*/[3]) {
    for (const RuledLineSegment* r = rules.vertical->next; r != rules.vertical; r = r->next) {
        for (int y = std::max(r->y1, rect.top); y <= std::min(r->y2, rect.bottom); ++y) {
            for (int x = r->x1; x <= r->x2; ++x) lineFree->bits[y * lineFree->bytesPerRow + x / 8] &= ~(0x80 >> (x % 8));
        }
    }
    return 1;
}
int removalNotBuilt(CPICT_INFO*, RuledLineSet&, const ostrane::LayoutRect&, CPICT_INFO*, const std::int16_t[3]) {
    return ostrane::kNotBuilt;
}

class RuledLineTouchTest : public VerticalTest {
protected:
    // A 20 x 30 character at (40, 0) touching a rule at x 36..38 that runs
    // from y 0 to 59; the character and the rule form one picture component.
    void SetUp() override {
        VerticalTest::SetUp();
        bits_.assign(kBytesPerRow * kHeight, 0);
        lineFree_ = image;
        lineFree_.bits = bits_.data();
        lineFree_.width = 8 * kBytesPerRow;
        lineFree_.bytesPerRow = kBytesPerRow;
        lineFree_.height = kHeight;
        lineFree_.bitsPerPixel = 1;
        fill(36, 0, 38, 59);
        fill(39, 10, 59, 12);  // the stroke that touches the rule
        fill(50, 0, 52, 29);
        context.lineFreeImage = &lineFree_;
        Outline* line = strings_test::appendOutlineList(&lines(), {40, 40, 59, 69});
        strings_test::appendOutlineList(&line->subOutlines, {40, 40, 59, 69});
        strings_test::appendOutlineList(&list(ostrane::pictures), {36, 0, 59, 59});
        RuledLineSegment* rule = ostrane::createRuledLine(&rules_.vertical);
        rule->x1 = 36, rule->x2 = 38, rule->y1 = 0, rule->y2 = 59;
        context.rules = &rules_;
        useClassifier();
    }
    void TearDown() override {
        ostrane::freeRuledLineList(&rules_.vertical);
        ostrane::freeFldList(&result_.erasedLines);
        VerticalTest::TearDown();
    }
    void fill(int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) bits_[y * kBytesPerRow + x / 8] |= 0x80 >> (x % 8);
    }
    static constexpr int kBytesPerRow = 12, kHeight = 80;
    std::vector<std::uint8_t> bits_;
    CPICT_INFO lineFree_{};
    RuledLineSet rules_{};
    LayoutResult result_{};
};

TEST_F(RuledLineTouchTest, theTouchingCharacterComesBackWholeAndTheErasureIsRecorded) {
    ASSERT_EQ(ostrane::restoreRuledLineTouchedChars(context, result_, eraseRules), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), 0) << "the component left the pictures";
    ASSERT_EQ(ostrane::countFlds(result_.erasedLines), 1);
    EXPECT_EQ(result_.erasedLines->next->left, 36);
    const Outline* line = lines()->next;
    EXPECT_EQ(ostrane::countOutlines(line->subOutlines), 2) << "the character beside the rule joined the line";
    EXPECT_EQ(line->top, 0);
    EXPECT_GE(line->left, 39) << "without the rule";
}

TEST_F(RuledLineTouchTest, nothingChangesWhenTheRemovalIsMissingOrTheRectangleIsNoText) {
    struct Case {
        const char* name;
        ostrane::RestoreTouchedChars restore;
        std::int16_t kind;
    } cases[] = {
        {"the removal library is not built", removalNotBuilt, ostrane::kAreaKindText},
        {"the classifier calls the rectangle a picture", eraseRules, ostrane::kAreaKindPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block_test::classifierTable.defaultKind = c.kind;
        ASSERT_EQ(ostrane::restoreRuledLineTouchedChars(context, result_, c.restore), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::pictures)), 1);
        EXPECT_EQ(ostrane::countFlds(result_.erasedLines), 0);
        EXPECT_EQ(ostrane::countOutlines(lines()->next->subOutlines), 1);
    }
}

TEST_F(RuledLineTouchTest, aComponentWiderThanTwiceTheLineIsNeverRestored) {
    list(ostrane::pictures)->next->left = 0;  // 60 px wide against a 20 px line
    ASSERT_EQ(ostrane::restoreRuledLineTouchedChars(context, result_, eraseRules), 1);
    EXPECT_EQ(ostrane::countFlds(result_.erasedLines), 0);
}

}  // namespace
