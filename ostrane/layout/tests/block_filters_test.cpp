// Filtering lines and blocks: dotted leaders, specks, thin figures, text in
// pictures and figures, and the extent of the area's text.
#include "layout/blocks/block_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "block_tree_fixture.h"
#include "layout/layout_thresholds.h"

namespace {

using namespace block_test;
using strings_test::appendOutlineList;
using strings_test::records;
using Rects = std::vector<Rect>;

// At 250 dpi: tiny boxes are at most 4 px both ways (smallOutlineSize), specks
// at most 4 px high (smallBlockSize); thin lines are below 3 px (0.3 mm), and
// a line needs a box taller than 7 px (0.7 mm).
constexpr int kTiny = 4;
constexpr int kThin = 3;
// The limit itself is not tall: boxes of exactly 7 px lose their line and boxes of 8 px keep it.
constexpr int kTallBox = 7;

// Builds trees of block, line and box by hand, so that a test can give a line boxes of any size
// and spacing. Rectangles include their last pixel, hence the - 1 in each right and bottom edge.
// No parent grows when a child is appended, so the helpers set the bounds of line and block
// themselves.
class BlockFiltersTest : public BlockTreeTest {
protected:
    // A block of one line holding `count` boxes of w x h in a row, `step` apart.
    Outline* addLineOfBoxes(int left, int top, int count, int w, int h, int step) {
        // Block and line start as a single point, because their right and bottom edges are set
        // only after the boxes are in place.
        Outline* block = appendOutlineList(&list(ostrane::outlines), {left, top, left, top});
        Outline* line = appendOutlineList(&block->subOutlines, {left, top, left, top});
        for (int i = 0; i < count; ++i)
            appendOutlineList(&line->subOutlines, {left + i * step, top, left + i * step + w - 1, top + h - 1});
        // The right edge is that of the last box: 19 boxes 20 px wide, 26 px apart from x = 200
        // end at 200 + 18 * 26 + 20 - 1 = 687.
        line->right = block->right = left + (count - 1) * step + w - 1;
        line->bottom = block->bottom = top + h - 1;
        return block;
    }
    // A line of `count` boxes w x h spread evenly over `width` px from x = 0.
    Outline* addSpreadLine(int count, int w, int h, int width) {
        // Starts with one box at x = 0. The remaining boxes are appended to the same line below.
        Outline* block = addLineOfBoxes(0, 0, 1, w, h, 0);
        // The first record of a list is reached through next, because the list pointer itself
        // leads to a head record that holds no line.
        Outline* line = block->subOutlines->next;
        for (int i = 1; i < count; ++i) {
            // Spaces the left edges so that the last box ends exactly at width - 1: with 61 boxes
            // 3 px wide over 260 px, box 60 starts at 257. Integer division makes the steps
            // uneven, here 4 or 5 px. A count of 1 never enters the loop, so the divisor is not
            // zero.
            const int left = i * (width - w) / (count - 1);
            appendOutlineList(&line->subOutlines, {left, 0, left + w - 1, h - 1});
        }
        // Replaces the right edge of the single first box, which addLineOfBoxes had set to w - 1.
        line->right = block->right = width - 1;
        return block;
    }
};

// The cases below are written in pixels for one resolution. If the fixture's resolution or the
// threshold table changes, this test fails first and explains why the others do.
TEST_F(BlockFiltersTest, ThresholdsAtTheTestResolution) {
    EXPECT_EQ(ostrane::layoutThresholds[ostrane::smallOutlineSize], kTiny);
    EXPECT_EQ(ostrane::layoutThresholds[ostrane::smallBlockSize], kTiny);
}

// One row of a table test. The tree is built by a callback and not stored as data, since it can
// only be made inside the running fixture, once per row.
struct LineCase {
    const char* name;
    std::function<void()> build;
    int linesLeft;
};

// The first two cases stand on either side of the limit of six tiny boxes per pitch: 260 / 26 * 6
// = 60, so 61 dots go and 60 stay. The third has enough dots, but they are 5 px high and no longer
// tiny.
TEST_F(BlockFiltersTest, DropDottedLines) {
    // pitch 26 px: a line 260 px wide is 10 pitches, so more than 60 tiny boxes make a leader.
    const LineCase cases[] = {
        {"a leader of 61 tiny dots goes", [&] { addSpreadLine(61, 3, 3, 260); }, 0},
        {"60 tiny dots stay", [&] { addSpreadLine(60, 3, 3, 260); }, 1},
        {"dots above the tiny size stay", [&] { addSpreadLine(61, 3, kTiny + 1, 260); }, 1},
        {"a line over two characters high stays",
         [&] {
             // addSpreadLine returns the block, so its one line has to be fetched from behind the
             // list head before a box can be added to it.
             Outline* line = addSpreadLine(70, 3, 3, 260)->subOutlines->next;
             appendOutlineList(&line->subOutlines, {100, -58, 120, 2});  // the line is 61 px high
             // The append sees only the box list, so the line's top is raised by hand. From -58 to
             // 2 the line is 61 px high, one more than two characters of 30 px.
             line->top = -58;
         },
         1},
        {"a speck 4 high and 7 wide goes", [&] { addLineOfBoxes(0, 0, 1, 7, 4, 0); }, 0},
        {"a speck 4 high and 8 wide stays", [&] { addLineOfBoxes(0, 0, 1, 8, 4, 0); }, 1},
        {"a line of characters stays", [&] { addLineOfBoxes(0, 0, 10, 20, 30, 26); }, 1},
    };
    // All rows share one context, so each builds its tree, runs the step and empties the list
    // again before the next one starts.
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.build();
        ASSERT_EQ(ostrane::dropDottedLines(context), 1);
        int lines = 0;
        // Counts the lines over all remaining blocks, so the result does not depend on whether a
        // block has gone together with its line.
        for (const Outline* b : records(list(ostrane::outlines))) lines += ostrane::countOutlines(b->subOutlines);
        EXPECT_EQ(lines, row.linesLeft);
        // Each case builds one block with one line, so the expected number of lines is also the
        // expected number of blocks.
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.linesLeft) << "a block without lines goes";
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BlockFiltersTest, DropLinesWithoutTallBox) {
    const LineCase cases[] = {
        {"specks none taller than 0.7 mm go", [&] { addLineOfBoxes(0, 0, 5, 6, kTallBox, 10); }, 0},
        {"one box of 8 px keeps the line", [&] { addLineOfBoxes(0, 0, 5, 6, kTallBox + 1, 10); }, 1},
        {"an empty box list goes",
         [&] {
             Outline* block = addBlock({0, 0, 99, 29});
             Outline* empty = appendOutlineList(&block->subOutlines, {0, 40, 99, 69});
             // Gives the line a box list that exists but has no records, which is a different
             // state from having no list. A failed ASSERT here leaves only the lambda, not the
             // test.
             ASSERT_EQ(ostrane::ensureOutlineList(&empty->subOutlines), 1);
         },
         1},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.name);
        row.build();
        ASSERT_EQ(ostrane::dropLinesWithoutTallBox(context), 1);
        int lines = 0;
        for (const Outline* b : records(list(ostrane::outlines))) lines += ostrane::countOutlines(b->subOutlines);
        EXPECT_EQ(lines, row.linesLeft);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

// Characters are 20 x 30: litter is at most 10 wide or 15 high, specks at
// most 6 x 10, a character's length lies between half and one and a half
// characters. One line of text stands at x 200..687, y 200..229.
struct LitterCase {
    // One candidate line, given by its boxes, which is judged beside a fixed line of ordinary
    // text.
    const char* name;
    Rects boxes;  // one more line of these boxes
    bool stays;
};

// Narrowness alone does not condemn a box; its length matters too. The lone digit one is 8 px
// wide, but its height of 30 lies between 15 and 45, so it stays, while a page edge piece 8 x 81
// is too long for a character. The dash of 24 x 4 passes in the same way, as 24 lies between 10
// and 30. Nearness to text protects upright pieces: those ending at x = 190 are less than a
// character from the text at 200.
TEST_F(BlockFiltersTest, DropEdgeLitterLines) {
    const LitterCase cases[] = {
        {"upright pieces of a page edge in the side margin go",
         {{20, 100, 27, 180}, {21, 200, 28, 260}, {20, 300, 26, 303}, {22, 330, 29, 400}}, false},
        {"specks and slivers in the fold between two pages go",
         {{900, 120, 903, 123}, {901, 150, 902, 190}, {899, 240, 905, 244}}, false},
        {"a page's top edge, flat, goes even close above the text",
         {{150, 185, 450, 192}, {470, 186, 480, 190}}, false},
        {"a slanted bottom edge in pieces goes, though higher than thin together",
         {{100, 300, 400, 311}, {420, 307, 700, 318}}, false},
        {"a flat stroke overlapping a text line stays", {{200, 226, 500, 229}}, true},
        {"upright pieces within a character of the text stay", {{182, 100, 189, 180}, {183, 190, 190, 260}}, true},
        {"a lone digit one stays", {{20, 100, 27, 129}}, true},
        {"a lone long dash stays", {{20, 100, 43, 103}}, true},
        {"a page number broken into two pieces stays", {{20, 100, 27, 129}, {29, 112, 36, 129}}, true},
        {"a page number with dust far beside it stays", {{20, 100, 27, 129}, {90, 110, 93, 113}}, true},
        {"a page number of three half-wide digits stays", {{20, 100, 27, 129}, {32, 100, 41, 129}, {46, 100, 55, 128}},
         true},
        {"small print at 60 % stays", {{20, 100, 31, 117}, {34, 104, 45, 117}, {48, 100, 59, 117}}, true},
        {"a character among slivers stays", {{20, 100, 27, 180}, {20, 190, 39, 219}}, true},
        {"a row of asterisks between sections stays", {{300, 400, 309, 412}, {330, 401, 339, 413}, {360, 400, 369, 412}},
         true},
        {"an upright row of small marks stays", {{600, 400, 609, 412}, {601, 440, 610, 452}, {600, 480, 609, 492}}, true},
        {"small grains out of line go", {{300, 400, 309, 412}, {330, 420, 339, 432}, {360, 440, 369, 452}}, false},
        {"two small marks are no row and go", {{300, 400, 309, 412}, {330, 401, 339, 413}}, false},
        {"grains along a slanted edge over more than three characters go",
         {{100, 100, 129, 111}, {135, 104, 164, 115}, {170, 108, 199, 119}, {205, 112, 234, 123}}, false},
    };
    for (const LitterCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The text line is rebuilt for each case, because the release at the end of the loop frees
        // it with the rest.
        addLineOfBoxes(200, 200, 19, 20, 30, 26);
        // Block and line start with the bounds of the first box, so the min and max below begin
        // from a real rectangle and not from zero.
        Outline* block = appendOutlineList(&list(ostrane::outlines), row.boxes.front());
        Outline* line = appendOutlineList(&block->subOutlines, row.boxes.front());
        // The first box is visited again here: above it only supplied the starting bounds, and it
        // still has to become a box of the line.
        for (const Rect& r : row.boxes) {
            appendOutlineList(&line->subOutlines, r);
            line->left = std::min(line->left, r.left);
            line->top = std::min(line->top, r.top);
            line->right = std::max(line->right, r.right);
            line->bottom = std::max(line->bottom, r.bottom);
        }
        // The block holds just this one line, so it takes the line's bounds unchanged.
        block->left = line->left, block->top = line->top, block->right = line->right, block->bottom = line->bottom;
        ASSERT_EQ(ostrane::dropEdgeLitterLines(context), 1);
        // The text block accounts for one of the two. The candidate's block is the other, and it
        // must disappear along with its only line.
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.stays ? 2 : 1) << "a block without lines goes";
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

// The same page with ink: a stroke runs from (x0, y0) to (x1, y1) and is
// `thick` px across (down for a flat one, rightwards for an upright one).
struct Stroke {
    // Both end points belong to the stroke. Thickness is added on one side only, starting at the
    // given coordinates, so a flat stroke from y = 400 with a thickness of 3 covers rows 400..402.
    int x0, y0, x1, y1, thick;
};
using StrokeBox = std::vector<Stroke>;  // one box: the bounds of its strokes' ink
// The outer list holds boxes and the inner one the strokes joined in a box, so several strokes can
// form one box, as a character or stacked paper edges do.
struct InkedLitterCase {
    const char* name;
    std::vector<StrokeBox> boxes;  // one more line of these boxes
    bool stays;
};

// Adds a real 1-bit page to the box tree, for cases where the bounds of a box do not tell a
// slanted edge from a character. Each test paints strokes and uses the bounds returned by paint as
// its boxes, which keeps tree and pixels in agreement.
class EdgeLitterOnPageTest : public BlockFiltersTest {
protected:
    // 800 px at 8 px per byte fill exactly 100 bytes, so the rows have no padding.
    static constexpr int kBytesPerRow = 100, kSize = 800;
    void SetUp() override {
        BlockFiltersTest::SetUp();
        // The image only borrows the buffer; the vector in this fixture owns it.
        image.bits = bits.data();
        image.width = kSize;
        image.bytesPerRow = kBytesPerRow;
        image.height = kSize;
        image.bitsPerPixel = 1;
    }
    void TearDown() override {
        // Drops the borrowed pointer before the base class tears down, so nothing there can take
        // the vector's memory for its own.
        image.bits = nullptr;
        BlockFiltersTest::TearDown();
    }
    void paint(int x, int y, Rect* bounds) {
        // The leftmost pixel of a byte is its highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        // There is no range check, so strokes must stay within 0..799 both ways.
        bits[y * kBytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        *bounds = {std::min(bounds->left, x), std::min(bounds->top, y), std::max(bounds->right, x),
                   std::max(bounds->bottom, y)};
    }
    // Paints the strokes; returns the bounds of their ink.
    Rect paint(const StrokeBox& strokes) {
        // The bounds start inside out, so the first painted pixel sets all four sides.
        Rect bounds{kSize, kSize, -1, -1};
        for (const Stroke& s : strokes) {
            // The longer axis is walked pixel by pixel, which leaves no holes in a slanted stroke.
            // An exact diagonal counts as flat.
            const bool flat = s.x1 - s.x0 >= s.y1 - s.y0;
            const int length = flat ? s.x1 - s.x0 : s.y1 - s.y0;
            for (int along = 0; along <= length; ++along) {
                // Moves the stroke sideways in proportion to the way covered: for {150, 170, 450,
                // 186, 3} the shift is 8 after 150 of 300 px. A stroke of a single point has
                // length 0 and must not divide by it.
                const int shift = length == 0 ? 0 : along * (flat ? s.y1 - s.y0 : s.x1 - s.x0) / length;
                for (int across = 0; across < s.thick; ++across) {
                    if (flat) paint(s.x0 + along, s.y0 + shift + across, &bounds);
                    else paint(s.x0 + shift + across, s.y0 + along, &bounds);
                }
            }
        }
        return bounds;
    }
    // Zero bits are white paper, so every test starts with an empty page.
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kBytesPerRow * kSize, 0);
};

// 0.15 mm at 250 dpi is 1.5 px: the thinnest stem of a lone character is 2 px.
TEST_F(EdgeLitterOnPageTest, DropEdgeLitterLinesLooksAtTheInk) {
    // Eleven stems 26 px apart end at y = 326 and the underline begins at 327, so the ink is
    // joined. All strokes lie in one StrokeBox and give a single box 200..487 x 300..329, wide and
    // with a long flat stroke, that must still count as text.
    std::vector<Stroke> stems{{200, 300, 200, 326, 4}};
    for (int x = 226; x < 480; x += 26) stems.push_back({x, 300, x, 326, 4});
    stems.push_back({200, 327, 487, 327, 3});
    const InkedLitterCase cases[] = {
        {"a page's top edge at a slant goes close above the text", {{{150, 170, 450, 186, 3}}}, false},
        {"the edges of stacked sheets below the page go",
         {{{100, 300, 400, 310, 2}, {100, 305, 400, 315, 2}, {100, 310, 400, 320, 2}}}, false},
        {"a page's side edge at a slant goes", {{{30, 100, 46, 400, 3}}}, false},
        {"a sliver one pixel wide goes", {{{20, 100, 20, 129, 1}}}, false},
        {"a lone digit one of a thin face stays", {{{20, 100, 20, 129, 2}}}, true},
        {"a line of text joined to its underline stays", {stems}, true},
        {"a character of flat strokes two characters wide stays",
         {{{300, 400, 339, 400, 3}, {304, 412, 335, 412, 3}, {300, 426, 339, 426, 3}, {318, 403, 318, 411, 3}}}, true},
    };
    for (const InkedLitterCase& row : cases) {
        SCOPED_TRACE(row.name);
        // paint only sets bits, so the ink of the previous case has to be wiped first.
        std::fill(bits.begin(), bits.end(), 0);
        // The neighbouring text exists only as boxes in the tree; just the candidate line gets ink
        // on the page.
        addLineOfBoxes(200, 200, 19, 20, 30, 26);
        Outline* block = nullptr;
        Outline* line = nullptr;
        for (const StrokeBox& strokes : row.boxes) {
            const Rect box = paint(strokes);
            // Block and line can only be created once the first box is painted, since its bounds
            // come from the ink.
            if (block == nullptr) {
                block = appendOutlineList(&list(ostrane::outlines), box);
                line = appendOutlineList(&block->subOutlines, box);
            }
            appendOutlineList(&line->subOutlines, box);
            // Line and block are widened together and keep equal bounds, as the block has no other
            // line.
            line->left = block->left = std::min(line->left, box.left);
            line->top = block->top = std::min(line->top, box.top);
            line->right = block->right = std::max(line->right, box.right);
            line->bottom = block->bottom = std::max(line->bottom, box.bottom);
        }
        ASSERT_EQ(ostrane::dropEdgeLitterLines(context), 1);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), row.stays ? 2 : 1);
        ostrane::releaseOutlines(&list(ostrane::outlines));
    }
}

TEST_F(BlockFiltersTest, DropThinFigureLinesAsksOnlyAboutThinLines) {
    Outline* block = addBlock({0, 0, 199, 29});
    addLine(block, {0, 40, 199, 40 + kThin - 2});   // 2 px high: asked
    addLine(block, {0, 60, 199, 60 + kThin - 1});   // 3 px high: not asked
    addLine(block, {300, 0, 300 + kThin - 2, 99});  // 2 px wide, the classifier says text
    useClassifier();
    classifierTable.defaultKind = ostrane::kAreaKindPicture;
    classifierTable.rows = {{{300, 0, 301, 99}, ostrane::kAreaKindText}};
    ASSERT_EQ(ostrane::dropThinFigureLines(context), 1);
    EXPECT_EQ(classifierTable.calls, 2);
    EXPECT_EQ(rectsOf(block->subOutlines), (Rects{{0, 0, 199, 29}, {0, 60, 199, 62}, {300, 0, 301, 99}}));
    EXPECT_EQ(blocks(), (Rects{{0, 0, 301, 99}})) << "the block is refitted";
}

// Sets up a thin line, a picture around the block and a separator across it, all of which the two
// steps could act on. With no classifier installed both must still report success and change
// nothing.
TEST_F(BlockFiltersTest, WithoutClassifierNothingCountsAsFigure) {
    Outline* block = addBlock({0, 0, 199, 29});
    addLine(block, {0, 40, 199, 41});
    appendOutlineList(&list(ostrane::pictures), {-10, -10, 500, 500})->mark = 553;
    appendOutlineList(&list(ostrane::hSeparators), {0, 100, 400, 100});
    ASSERT_EQ(ostrane::dropThinFigureLines(context), 1);
    ASSERT_EQ(ostrane::dropBlocksInFigures(context), 1);
    EXPECT_EQ(ostrane::countOutlines(block->subOutlines), 2);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::hSeparators)), 1);
}

// Expected extent for a set of blocks, with the two attributes that change how it is measured.
struct ExtentCase {
    const char* name;
    Rects blocks;
    Rects separators;  // horizontal, table areas only
    bool table;
    bool wholeArea;
    Rect extent;
};

// The size limits are strict: a flat block 15 px high and an upright one 10 px wide do not count,
// while 11 px wide does. Tables skip the limits, so a block of 11 x 5 counts. Their separator is
// given from right to left, {800, 502, 0, 500}, so its ends must be put in order before they widen
// the extent to x 0..800 and down to 502.
TEST_F(BlockFiltersTest, MeasureTextExtent) {
    context.areaRect = {5, 5, 2000, 3000};
    const Rect area{5, 5, 2000, 3000};
    const ExtentCase cases[] = {
        // flat blocks need a height above Hs / 2 = 15, upright ones a width above W / 2 = 10
        {"blocks all too thin give the area", {{0, 0, 199, 14}, {300, 0, 309, 99}}, {}, false, false, area},
        {"text-shaped blocks give their bounding box",
         {{10, 10, 209, 39}, {300, 100, 499, 129}, {600, 0, 605, 900}},
         {},
         false,
         false,
         {10, 10, 499, 129}},
        {"an upright block wider than half a character counts",
         {{300, 100, 310, 400}},
         {},
         false,
         false,
         {300, 100, 310, 400}},
        {"the whole-area attribute gives the area", {{10, 10, 209, 39}}, {}, false, true, area},
        {"a table widens by every block and separator",
         {{10, 10, 20, 14}},
         {{800, 502, 0, 500}},
         true,
         false,
         {0, 10, 800, 502}},
    };
    for (const ExtentCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Both attributes are written for every case, because the context keeps the values of the
        // one before.
        context.attr.areaType = row.table ? kAreaTable : kAreaAuto;
        context.attr.wholeAreaExtent = row.wholeArea ? 1 : 0;
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.separators) appendOutlineList(&list(ostrane::hSeparators), r);
        ASSERT_EQ(ostrane::measureTextExtent(context), 1);
        const ostrane::LayoutRect& e = context.textExtent;
        EXPECT_EQ((Rect{e.left, e.top, e.right, e.bottom}), row.extent);
        // No classifier is installed in this test, so measuring must leave even the undersized
        // blocks in the list.
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), static_cast<int>(row.blocks.size()));
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::hSeparators));
    }
}

// Measuring also removes blocks, but asks about a block only if it lacks the size of text. The
// classifier's two "Lines" kinds are used here to show that they decide just as the plain kinds
// do.
TEST_F(BlockFiltersTest, MeasureTextExtentDropsFigureLikeBlocks) {
    addBlock({10, 10, 209, 39});         // text: kept unasked
    addBlock({0, 200, 999, 202});        // a rule 3 px high: asked
    addBlock({1500, 10, 1700, 39});      // text size but outside the extent? no: it widens it, kept
    addBlock({3000, 3000, 3010, 3003});  // a speck far away: asked, text by the classifier
    useClassifier();
    classifierTable.defaultKind = ostrane::kAreaKindPictureLines;
    classifierTable.rows = {{{3000, 3000, 3010, 3003}, ostrane::kAreaKindTextLines}};
    ASSERT_EQ(ostrane::measureTextExtent(context), 1);
    EXPECT_EQ(classifierTable.calls, 2);
    EXPECT_EQ(blocks(), (Rects{{10, 10, 209, 39}, {1500, 10, 1700, 39}, {3000, 3000, 3010, 3003}}));

    // Alphabetic areas keep every block.
    addBlock({0, 200, 999, 202});
    // The rule dropped above has just been added again, so this attribute is what now lets it
    // stay: three kept blocks and the rule make four.
    context.attr.multilingual = 1;
    ASSERT_EQ(ostrane::measureTextExtent(context), 1);
    EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 4);
}

TEST_F(BlockFiltersTest, DropBlocksInPictures) {
    // margin Hs / 2 = 15 around the picture
    appendOutlineList(&list(ostrane::pictures), {100, 100, 499, 499});
    // The class code is preset to 1 here and on the last block, so that a code left over from an
    // earlier step can be told from one set by this step.
    addBlock({150, 150, 164, 300})->classCode = 1;  // 15 wide: small, goes unasked
    addBlock({200, 200, 399, 239});                 // asked: a picture
    addBlock({86, 300, 200, 339});                  // inside the margin, asked: text
    addBlock({600, 100, 799, 129})->classCode = 1;  // outside
    useClassifier();
    classifierTable.rows = {{{200, 200, 399, 239}, ostrane::kAreaKindPicture}};
    ASSERT_EQ(ostrane::dropBlocksInPictures(context), 1);
    // The small block is removed and the outside one passed over without a question, which leaves
    // two calls.
    EXPECT_EQ(classifierTable.calls, 2);
    EXPECT_EQ(blocks(), (Rects{{86, 300, 200, 339}, {600, 100, 799, 129}}));
    const auto kept = records(list(ostrane::outlines));
    EXPECT_EQ(kept[0]->classCode, 1) << "looked at";
    // This block began with 1 and lies beyond 499 + 15 = 514, so it was not examined. After the
    // step a code of 1 therefore means that this run looked at the block.
    EXPECT_EQ(kept[1]->classCode, 0) << "kind word cleared";
}

// A figure, its mark and the classifier's view of it, with the blocks and separators that should
// survive.
struct FigureCase {
    const char* name;
    Rect figure;
    std::int16_t figureMark;
    std::int16_t figureKind;
    Rects blocks;
    Rects expectedBlocks;
    int separatorsLeft;
};

TEST_F(BlockFiltersTest, DropBlocksInFigures) {
    // 2.4 inch at 250 dpi is 600 px; a figure of 300 x 300 keeps its blocks when they cover 9000 px2.
    const Rect small{100, 100, 399, 399};
    // 700 px on a side is above the 600 px limit, so the rule about a tenth of the area does not
    // apply to this figure.
    const Rect large{100, 100, 799, 799};
    const FigureCase cases[] = {
        {"a small figure loses text covering under a tenth",
         small,
         553,
         ostrane::kAreaKindPicture,
         {{110, 110, 129, 129}, {900, 110, 999, 139}},
         {{900, 110, 999, 139}},
         1},
        {"text covering a tenth stays",
         small,
         553,
         ostrane::kAreaKindPicture,
         {{110, 110, 309, 154}},
         {{110, 110, 309, 154}},
         1},
        {"a large figure keeps little text",
         large,
         553,
         ostrane::kAreaKindPictureLines,
         {{110, 110, 129, 129}},
         {{110, 110, 129, 129}},
         1},
        {"a block the classifier calls a picture goes",
         large,
         553,
         ostrane::kAreaKindPicture,
         {{300, 300, 499, 499}},
         {},
         1},
        {"a picture the classifier calls text is left alone",
         small,
         553,
         ostrane::kAreaKindTextLines,
         {{110, 110, 129, 129}},
         {{110, 110, 129, 129}},
         2},
        {"a confirmed picture is left alone",
         small,
         552,
         ostrane::kAreaKindPicture,
         {{110, 110, 129, 129}},
         {{110, 110, 129, 129}},
         2},
    };
    useClassifier();
    for (const FigureCase& row : cases) {
        SCOPED_TRACE(row.name);
        appendOutlineList(&list(ostrane::pictures), row.figure, row.figureMark);
        for (const Rect& r : row.blocks) addBlock(r);
        // Crosses both figure sizes and goes only when the step accepts the figure; otherwise two
        // separators are left.
        appendOutlineList(&list(ostrane::hSeparators), {50, 250, 450, 250});  // over the figure
        // Lies below y = 799, the end of the larger figure, and must stay in every case.
        appendOutlineList(&list(ostrane::hSeparators), {50, 900, 450, 900});
        // The second row matters only to the case that holds exactly this block; the classifier
        // finds its answers by rectangle.
        classifierTable.rows = {{row.figure, row.figureKind}, {{300, 300, 499, 499}, ostrane::kAreaKindPicture}};
        ASSERT_EQ(ostrane::dropBlocksInFigures(context), 1);
        EXPECT_EQ(blocks(), row.expectedBlocks);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::hSeparators)), row.separatorsLeft);
        for (auto id : {ostrane::outlines, ostrane::pictures, ostrane::hSeparators}) ostrane::releaseOutlines(&list(id));
    }
}

// Needs no classifier. The first and last blocks are both 20 x 20 and lie well inside a picture,
// so the picture's mark alone, 553 or 552, decides between them. The second shares x = 100 with
// the picture's edge, which does not count as inside.
TEST_F(BlockFiltersTest, DropSmallBlocksInPictures) {
    appendOutlineList(&list(ostrane::pictures), {100, 100, 499, 499}, 553);
    appendOutlineList(&list(ostrane::pictures), {1000, 100, 1499, 499}, 552);
    addBlock({150, 150, 169, 169});    // strictly inside, small: goes
    addBlock({100, 200, 119, 219});    // on the picture's edge: stays
    addBlock({200, 200, 249, 249});    // a line high and wide: stays
    addBlock({1100, 150, 1119, 169});  // in a confirmed picture: stays
    ASSERT_EQ(ostrane::dropSmallBlocksInPictures(context), 1);
    EXPECT_EQ(blocks(), (Rects{{100, 200, 119, 219}, {200, 200, 249, 249}, {1100, 150, 1119, 169}}));
}

// A classifier that fails must stop the step with an error, not be taken for either answer. The
// four steps have the same signature and run from one table.
TEST_F(BlockFiltersTest, ClassifierFailureEndsTheStep) {
    struct Step {
        const char* name;
        int (*run)(ostrane::LayoutContext&);
        // measureTextExtent and dropThinFigureLines ask only about thin shapes, so their block is
        // 2 px high; the other two get a block of 200 x 100.
        Rect block;  // one the step asks about, inside the picture
    };
    const Step steps[] = {
        {"measureTextExtent", ostrane::measureTextExtent, {100, 100, 299, 101}},
        {"dropBlocksInPictures", ostrane::dropBlocksInPictures, {100, 100, 299, 199}},
        {"dropBlocksInFigures", ostrane::dropBlocksInFigures, {100, 100, 299, 199}},
        {"dropThinFigureLines", ostrane::dropThinFigureLines, {100, 100, 299, 101}},
    };
    useClassifier();
    classifierTable.fail = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        appendOutlineList(&list(ostrane::pictures), {0, 0, 999, 999});
        addBlock(step.block);
        EXPECT_EQ(step.run(context), ostrane::kOutOfMemory);
        EXPECT_EQ(ostrane::countOutlines(list(ostrane::outlines)), 1) << "nothing deleted on no answer";
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::pictures));
    }
}

}  // namespace
