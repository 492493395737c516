// The last block passes: single-column joins, dark blocks, unreadable single
// boxes and sparse lines over figures, and blocks cut at white columns and rows.
#include "layout/blocks/block_final_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "block_tree_fixture.h"
#include "layout/driver/driver_services.h"
#include "fld_attr.h"
#include "morvash_testing.h"

namespace {

using namespace block_test;
using strings_test::appendOutlineList;
using strings_test::kBoxHeight;
using strings_test::kBoxWidth;
using strings_test::kCellHeight;
using strings_test::kCellWidth;
using strings_test::records;
using Picture = std::vector<std::string>;
using Rects = std::vector<Rect>;

// Draws pages as text pictures and reads the resulting blocks back as pictures, so that a split
// can be compared by eye. The tests run one pass on a context and then clear its lists for the
// next case.
class FinalPassTest : public BlockTreeTest {
protected:
    void TearDown() override {
        // Derived fixtures point the image at a vector of their own; the pointer is cleared before
        // the base class tears down.
        image.bits = nullptr;
        BlockTreeTest::TearDown();
    }

    // One block, one line per picture row that holds boxes: '#' a character
    // box, '|' a stroke 4 px wide and a box high, '.' a 4 x 4 dot at the foot
    // of its cell, all on the typewriter grid.
    Outline* addTextBlock(const Picture& rows) {
        // The all-zero rectangle is a sign for grow that the block has no extent yet.
        Outline* block = appendOutlineList(&list(ostrane::outlines), {0, 0, 0, 0});
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            // The line is created at its first box, so a blank picture row adds no line and leaves
            // pure white space.
            Outline* line = nullptr;
            for (int col = 0; col < static_cast<int>(rows[row].size()); ++col) {
                const int x = col * kCellWidth, y = row * kCellHeight;
                Rect box{x, y, x + kBoxWidth - 1, y + kBoxHeight - 1};
                if (rows[row][col] == ' ') continue;
                if (rows[row][col] == '|') box.right = x + 3;
                if (rows[row][col] == '.') box = {x, y + kBoxHeight - 4, x + 3, y + kBoxHeight - 1};
                // The line starts with the bounds of its first box, which is then also appended as
                // a box of its own.
                if (line == nullptr) line = appendOutlineList(&block->subOutlines, box);
                appendOutlineList(&line->subOutlines, box);
                grow(line, box);
            }
            if (line != nullptr) grow(block, rectOf(*line));
        }
        return block;
    }
    // The picture drawn back with one letter per block, blocks ordered by top, then left.
    Picture picture(const Picture& like) {
        // The order of the two sorts matters: the second one decides by top, and blocks with the
        // same top keep the left-to-right order of the first. Letters in the expected pictures
        // depend on it.
        ostrane::sortOutlineByX(list(ostrane::outlines));
        ostrane::sortOutlineByY(list(ostrane::outlines));
        return strings_test::drawPicture(list(ostrane::outlines), 2, like);
    }
    // Empties every list of the context, not just the blocks, as separators or pictures left
    // behind would change the next case. The heads are taken by reference so that the context's
    // own pointers are updated.
    void clearLists() {
        for (Outline*& head : context.outlineLists) ostrane::releaseOutlines(&head);
    }

private:
    static void grow(Outline* record, Rect r) {
        // Without this check the zeros would win each min and hold left and top at 0. A line whose
        // first box is at x = 24 would then seem to begin at 0. Right and bottom need no such
        // care, since boxes never have negative edges.
        const bool empty = record->right == 0 && record->bottom == 0 && record->left == 0 && record->top == 0;
        record->left = empty ? r.left : std::min(record->left, r.left);
        record->top = empty ? r.top : std::min(record->top, r.top);
        record->right = std::max(record->right, r.right);
        record->bottom = std::max(record->bottom, r.bottom);
    }
};

// --- joinBlocksUnlessSeparated -------------------------------------------------

struct UnlessSeparatedCase {
    // Blocks and ruled lines going in, blocks expected to come out.
    const char* name;
    Rects blocks;
    Rects vSeparators;  // segments x1, y1, x2, y2
    Rects hSeparators;
    Rects expected;
};

// In a single column the distance between blocks is no obstacle; only a ruled line through the
// rectangle around both is. For the two blocks here that is 0..599 x 0..629, so a rule at x = 300
// parts them and one at x = 700 does not.
TEST_F(FinalPassTest, SingleColumnBlocksJoinUnlessARuledLinePartsThem) {
    const Rect upper{0, 0, 199, 29};
    const Rect far{400, 600, 599, 629};
    const UnlessSeparatedCase cases[] = {
        {"blocks far apart join", {upper, far}, {}, {}, {{0, 0, 599, 629}}},
        {"a vertical rule through the union keeps them apart", {upper, far}, {{300, -10, 300, 700}}, {}, {upper, far}},
        {"a horizontal rule through the union keeps them apart",
         {upper, far},
         {},
         {{-10, 300, 700, 300}},
         {upper, far}},
        {"a rule beside the union does not", {upper, far}, {{700, -10, 700, 700}}, {}, {{0, 0, 599, 629}}},
        {"the third block joins the grown group", {upper, far, {250, 300, 260, 330}}, {}, {}, {{0, 0, 599, 629}}},
    };
    // Each case fills up to three lists, which is why the loop ends with clearLists and not with a
    // release of the blocks alone.
    for (const UnlessSeparatedCase& row : cases) {
        SCOPED_TRACE(row.name);
        for (const Rect& r : row.blocks) addBlock(r);
        for (const Rect& r : row.vSeparators) appendOutlineList(&list(ostrane::vSeparators), r);
        for (const Rect& r : row.hSeparators) appendOutlineList(&list(ostrane::hSeparators), r);
        ASSERT_EQ(ostrane::joinBlocksUnlessSeparated(context), 1);
        EXPECT_EQ(blocks(), row.expected);
        clearLists();
    }
}

// The blocks are added in the order 80, 0, 40, so joining by plain appending would leave the lines
// out of reading order.
TEST_F(FinalPassTest, JoinedSingleColumnLinesAreSortedByTop) {
    addBlock({0, 80, 199, 109});
    addBlock({0, 0, 199, 29});
    addBlock({0, 40, 199, 69});
    ASSERT_EQ(ostrane::joinBlocksUnlessSeparated(context), 1);
    ASSERT_EQ(blocks(), (Rects{{0, 0, 199, 109}}));
    EXPECT_EQ(rectsOf(records(list(ostrane::outlines))[0]->subOutlines),
              (Rects{{0, 0, 199, 29}, {0, 40, 199, 69}, {0, 80, 199, 109}}));
}

// --- dropDarkBlocks ------------------------------------------------------------

// A 1-bit page 800 x 800 at 250 dpi: the surroundings reach 5 mm = 50 px.
class DropDarkBlocksTest : public FinalPassTest {
protected:
    static constexpr int kBytesPerRow = 100, kSize = 800;
    void SetUp() override {
        FinalPassTest::SetUp();
        image.bits = bits.data();
        image.width = kSize;
        image.bytesPerRow = kBytesPerRow;
        image.height = kSize;
        image.bitsPerPixel = 1;
    }
    // Includes the last row and column. A rectangle whose right edge is left of its left edge
    // paints nothing.
    void paint(Rect r, bool black) {
        for (int y = r.top; y <= r.bottom; ++y) {
            for (int x = r.left; x <= r.right; ++x) {
                std::uint8_t& byte = bits[y * kBytesPerRow + x / 8];
                // Changes one bit and keeps the other seven, so black and white areas may begin in
                // the middle of a byte.
                byte = black ? byte | (0x80 >> (x % 8)) : byte & ~(0x80 >> (x % 8));
            }
        }
    }
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kBytesPerRow * kSize, 0);
};

// The page is described by two layers, a black rectangle and a white one laid over it, together
// with the classifier's opinion of the block.
struct DarkCase {
    const char* name;
    Rect black;        // painted black first
    Rect white;        // then painted white again
    std::int16_t kind;  // the classifier's answer for the block; 0: no classifier
    bool kept;
};

// Two separate reasons remove a block: black around it, which needs no classifier, and black
// inside it, which counts only if the classifier calls it a figure. A black block with no
// classifier therefore stays.
TEST_F(DropDarkBlocksTest, DropsBlocksInDarkSurroundingsAndDarkFigures) {
    const Rect block{300, 300, 399, 339};  // 5 characters wide, above 1.6 of them
    // A right edge of -1 marks an unused layer, which the loop then skips.
    const Rect none{0, 0, -1, -1};
    const DarkCase cases[] = {
        {"a white block on a white page stays", none, none, 0, true},
        {"a light block in black surroundings goes", {0, 0, 799, 799}, block, 0, false},
        // grown block 250..449 x 250..389: the black band 250..449 x 340..389 is a third of it
        {"surroundings a third black stay", {250, 340, 449, 389}, none, 0, true},
        {"a black block the classifier calls a figure goes", block, none, ostrane::kAreaKindPicture, false},
        {"a black block of figure lines goes", block, none, ostrane::kAreaKindPictureLines, false},
        {"a black block the classifier calls text stays", block, none, ostrane::kAreaKindText, true},
        {"a black block stays without a classifier", block, none, 0, true},
    };
    for (const DarkCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::fill(bits.begin(), bits.end(), 0);
        // Black has to come first: the white layer cuts the light block out of the black page, and
        // in reverse order it would be painted over.
        if (row.black.right >= 0) paint(row.black, true);
        if (row.white.right >= 0) paint(row.white, false);
        // Resets the answers, the default and the call count together, so nothing carries over
        // from the case before.
        classifierTable = {};
        classifierTable.rows = {{block, row.kind}};
        if (row.kind != 0) useClassifier();
        addBlock(block);
        ASSERT_EQ(ostrane::dropDarkBlocks(context), 1);
        EXPECT_EQ(blocks().size(), row.kept ? 1u : 0u);
        // Taken out again after every case, because a later case with kind 0 expects to run
        // without a classifier.
        ostrane::setStringAreaClassifier(nullptr);
        clearLists();
    }
}

// The block is white in a fully black page and would go if examined, as in the case above. Only
// its size, just under the limit in both directions, keeps it.
TEST_F(DropDarkBlocksTest, SmallBlocksAreNotLookedAt) {
    paint({0, 0, 799, 799}, true);
    paint({300, 300, 330, 346}, false);
    addBlock({300, 300, 330, 346});  // 31 x 47: below 1.6 characters (32 x 48) both ways
    ASSERT_EQ(ostrane::dropDarkBlocks(context), 1);
    EXPECT_EQ(blocks().size(), 1u);
}

// Covers the two ways to fail, first in the classifier and then in the allocation for measuring.
// Each must return the error and leave the block in place, which is also why the second run can
// use the same block.
TEST_F(DropDarkBlocksTest, FailuresReportOutOfMemory) {
    const Rect block{300, 300, 399, 339};
    // The block is black so that the pass gets as far as asking the classifier.
    paint(block, true);
    addBlock(block);
    useClassifier();
    classifierTable.fail = true;
    EXPECT_EQ(ostrane::dropDarkBlocks(context), ostrane::kOutOfMemory);
    classifierTable.fail = false;
    morvash::failAllocationAt(1);  // the run buffer of the first density
    EXPECT_EQ(ostrane::dropDarkBlocks(context), ostrane::kOutOfMemory);
    // Zero switches the forced failure off, and it has to be off before blocks() builds its
    // vector.
    morvash::failAllocationAt(0);
    EXPECT_EQ(blocks().size(), 1u);
}

// --- dropPageEdgeLines: corners -----------------------------------------------

struct CornerCase {
    // The line that begins at the end of the page edge, given by its boxes, and whether it
    // survives.
    const char* name;
    Rects ink;    // painted black: the boxes of the line beside the edge
    bool kept;
};

// Characters 30 x 30 px. An upright page edge of three pieces runs down at
// x 100..107; where it meets the flat edge of the book block a line starts in
// its band (70..137) and runs out along the flat edge.
TEST_F(DropDarkBlocksTest, CornersOfABookBlockGoWithItsEdges) {
    // The character size fixes the band: the edge's x 100..107 widened by 30 px on both sides
    // gives 70..137. The boxes of the cases are placed for that size.
    context.charWidth = context.charHeight = 30;
    const Rects edge{{100, 0, 107, 59}, {100, 70, 107, 129}, {100, 140, 107, 199}};
    const CornerCase cases[] = {
        {"a corner with the bottom edge goes", {{100, 210, 107, 249}, {108, 246, 399, 249}}, false},
        {"a corner with the top edge goes", {{100, 210, 107, 249}, {108, 210, 399, 213}}, false},
        {"grain above the flat edge does not keep it",
         {{100, 210, 107, 249}, {108, 246, 399, 249}, {200, 220, 201, 221}, {300, 230, 302, 231}}, false},
        {"a text line starting in the band stays",
         {{110, 210, 139, 239}, {150, 210, 179, 239}, {190, 210, 219, 239}, {230, 210, 259, 239}}, true},
        {"an underlined text line starting in the band stays",
         {{110, 210, 139, 239}, {150, 210, 179, 239}, {190, 210, 219, 239}, {110, 246, 259, 249}}, true},
    };
    for (const CornerCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::fill(bits.begin(), bits.end(), 0);
        // The edge is one block with three lines, each holding one piece of it.
        Outline* block = appendOutlineList(&list(ostrane::outlines), {100, 0, 107, 199});
        for (const Rect& r : edge) {
            paint(r, true);
            // The inner call appends a line and the outer one gives it its single box, both with
            // the same rectangle.
            appendOutlineList(&appendOutlineList(&block->subOutlines, r)->subOutlines, r);
        }
        // The candidate line needs bounds around all its boxes, since its left edge shows that it
        // begins in the band.
        Rect whole = row.ink.front();
        for (const Rect& r : row.ink) {
            paint(r, true);
            whole = {std::min(whole.left, r.left), std::min(whole.top, r.top), std::max(whole.right, r.right),
                     std::max(whole.bottom, r.bottom)};
        }
        Outline* text = appendOutlineList(&list(ostrane::outlines), whole);
        Outline* line = appendOutlineList(&text->subOutlines, whole);
        for (const Rect& r : row.ink) appendOutlineList(&line->subOutlines, r);
        ASSERT_EQ(ostrane::dropPageEdgeLines(context), 1);
        int lines = 0;
        for (const Outline* b : records(list(ostrane::outlines))) lines += ostrane::countOutlines(b->subOutlines);
        // The three edge lines must go in every case, so the only line that can be left is the
        // candidate.
        EXPECT_EQ(lines, row.kept ? 1 : 0);
        clearLists();
    }
}

// --- dropNonCharacterLines -----------------------------------------------------

// The engine's answers: the score of the first candidate per read, or a failed read.
struct ScriptedEngine {
    // Stands in for the recognition engine: it hands out prepared scores and records what it was
    // asked, so a test can check both the decision and the question.
    std::vector<std::int16_t> scores;  // one per read, in order; a read past the end fails
    std::vector<Rect> asked;
    bool alphabetic = false;
    std::int16_t kinds = 0;
};
// The reader is installed as a free function with no argument for test data, so its script and
// record have to live outside the fixture.
ScriptedEngine engine;

int scriptedRead(const CPICT_INFO*, const ostrane::LayoutRect& r, const FldAttr& attr, bool alphabetic,
                 std::int16_t* score) {
    // Noted before the check for the end of the script, so they are known even for a read that
    // fails.
    engine.alphabetic = alphabetic;
    engine.kinds = attr.charKinds[0];
    // The number of answered reads is also the index of the next score. A failing read returns
    // before it is recorded, so asked holds successful reads only.
    if (engine.asked.size() >= engine.scores.size()) return 0;
    *score = engine.scores[engine.asked.size()];
    engine.asked.push_back({r.left, r.top, r.right, r.bottom});
    return 1;
}

class DropNonCharacterLinesTest : public FinalPassTest {
protected:
    void SetUp() override {
        FinalPassTest::SetUp();
        // The object outlives each test, so scores and recorded reads of an earlier test are
        // thrown away here.
        engine = {};
        ostrane::recognitionServices.readSingleBox = scriptedRead;
    }
    void TearDown() override {
        // The hook is global as well; left in place it would act on tests outside this fixture.
        ostrane::recognitionServices.readSingleBox = nullptr;
        FinalPassTest::TearDown();
    }
};

struct SquareBoxCase {
    const char* name;
    Rect box;
    std::int16_t score;
    bool asked;
    bool kept;
};

// The score limit is strict, so 1700 stays. The shape test is strict too: for a height of 30, a
// width of 25 gives 2500 > 2400 and is asked about, while 24 gives 2400 and is not. On the wide
// side 37 * 80 = 2960 < 3000 passes and 38 * 80 = 3040 does not.
TEST_F(DropNonCharacterLinesTest, DropsSquareSingleBoxesTheEngineScoresAbove1700) {
    const SquareBoxCase cases[] = {
        {"a square box scored 1701 goes", {0, 0, 29, 29}, 1701, true, false},
        {"a square box scored 1700 stays", {0, 0, 29, 29}, 1700, true, true},
        // square: width x 100 > height x 80 and width x 80 < height x 100
        {"a box 25 wide and 30 high is asked about", {0, 0, 24, 29}, 1800, true, false},
        {"a box 24 wide and 30 high is not", {0, 0, 23, 29}, 1800, false, true},
        {"a box 37 wide and 30 high is asked about", {0, 0, 36, 29}, 1800, true, false},
        {"a box 38 wide and 30 high is not", {0, 0, 37, 29}, 1800, false, true},
    };
    for (const SquareBoxCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts each case with an empty record, as the size of asked is both the check below and
        // the index into the scores.
        engine = {};
        engine.scores = {row.score};
        addBlock(row.box);
        ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
        EXPECT_EQ(engine.asked.size(), row.asked ? 1u : 0u);
        EXPECT_EQ(blocks().size(), row.kept ? 1u : 0u);
        clearLists();
    }
}

// The prepared score is far above the limit, and the empty record shows that it was not even
// requested.
TEST_F(DropNonCharacterLinesTest, LinesOfSeveralBoxesAreNotRead) {
    addTextBlock({"##"});
    engine.scores = {3000};
    ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
    EXPECT_TRUE(engine.asked.empty());
    EXPECT_EQ(blocks().size(), 1u);
}

// The area's attributes must reach the engine: multilingual as the alphabetic flag, and the
// character kinds with their value unchanged.
TEST_F(DropNonCharacterLinesTest, TheAreaDecidesTheEngineAndItsCharacterKinds) {
    context.attr.multilingual = 1;
    context.attr.charKinds[0] = 7;
    // A low score is enough, as this test looks only at the arguments of the read.
    engine.scores = {100};
    addBlock({0, 0, 29, 29});
    ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
    EXPECT_TRUE(engine.alphabetic);
    EXPECT_EQ(engine.kinds, 7);
}

// Unlike a failing classifier, a failed read is no error for the pass: it returns 1 and stops.
// What was removed before stays removed.
TEST_F(DropNonCharacterLinesTest, AFailedReadEndsThePassWithoutRefit) {
    Outline* block = addBlock({0, 0, 29, 29});
    addLine(block, {0, 40, 29, 69});
    addLine(block, {0, 80, 29, 109});
    engine.scores = {2000};  // the second read fails
    ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
    // One answered read means that the pass stopped at the second line; with a refused read it did
    // not go on to the third.
    EXPECT_EQ(engine.asked.size(), 1u);
    EXPECT_EQ(rectsOf(block->subOutlines), (Rects{{0, 40, 29, 69}, {0, 80, 29, 109}}));
    // The first line is gone and the remaining ones begin at y = 40, yet the block still begins at
    // 0, because the early end skips the refit.
    EXPECT_EQ(blocks(), (Rects{{0, 0, 29, 109}}));  // not refitted
}

// With no reader installed there is no score to judge by, so the pass succeeds and the square box
// is kept.
TEST_F(DropNonCharacterLinesTest, WithoutAnEngineSquareBoxesStay) {
    ostrane::recognitionServices.readSingleBox = nullptr;
    addBlock({0, 0, 29, 29});
    ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
    EXPECT_EQ(blocks().size(), 1u);
}

// A line, the picture near it and the classifier's answer; a line goes only when density, overlap,
// the picture's class and that answer all agree.
struct FigureLineCase {
    const char* name;
    Rect picture;
    std::int16_t pictureClass;
    std::int16_t kind;  // the classifier's answer for the line
    bool dense;         // boxes cover the line
    bool kept;
};

// The cases change one condition at a time against the first. Overlap includes the edge pixels: a
// picture starting at (199, 29) shares the line's last pixel and counts, one starting at (200, 30)
// does not. The answers 101 and 104 both remove the line, 100 keeps it.
TEST_F(DropNonCharacterLinesTest, DropsSparseLinesOverFiguresTheClassifierCallsPictures) {
    // Two boxes 20 x 30 in a line 200 x 30: a fifth covered.
    const Rect line{0, 0, 199, 29};
    const FigureLineCase cases[] = {
        {"a sparse line over a figure the classifier calls a picture goes", {100, 20, 400, 400}, 101, 101, false,
         false},
        {"the classifier calling it text keeps it", {100, 20, 400, 400}, 101, 100, false, true},
        {"a dense line stays", {100, 20, 400, 400}, 101, 101, true, true},
        {"a picture of another class is no figure", {100, 20, 400, 400}, 103, 101, false, true},
        {"a figure touching the line at its edge counts", {199, 29, 400, 400}, 101, 104, false, false},
        {"a figure beside the line does not", {200, 30, 400, 400}, 101, 101, false, true},
    };
    useClassifier();
    for (const FigureLineCase& row : cases) {
        SCOPED_TRACE(row.name);
        classifierTable = {};
        classifierTable.rows = {{line, row.kind}};
        // Built by hand, because the line must be much wider than the ink of its two boxes.
        Outline* block = appendOutlineList(&list(ostrane::outlines), line);
        Outline* l = appendOutlineList(&block->subOutlines, line);
        // The dense variant makes this box 70 px wide, so that the two cover 90 of 200 px, or 45
        // %, in place of 20 %.
        appendOutlineList(&l->subOutlines, {0, 0, row.dense ? 69 : 19, 29});
        appendOutlineList(&l->subOutlines, {180, 0, 199, 29});
        appendOutlineList(&list(ostrane::pictures), row.picture)->classCode = row.pictureClass;
        ASSERT_EQ(ostrane::dropNonCharacterLines(context), 1);
        EXPECT_EQ(blocks().size(), row.kept ? 1u : 0u);
        clearLists();
    }
}

TEST_F(DropNonCharacterLinesTest, AFailingClassifierReportsOutOfMemory) {
    useClassifier();
    classifierTable.fail = true;
    addTextBlock({"#      #"});
    appendOutlineList(&list(ostrane::pictures), {0, 0, 400, 400})->classCode = ostrane::kAreaKindPicture;
    EXPECT_EQ(ostrane::dropNonCharacterLines(context), ostrane::kOutOfMemory);
}

// --- splitWideBlocks -----------------------------------------------------------

// At 250 dpi blocks of at least 500 px are cut; a gap needs 1.3 pitches (33 px).
struct WideCase {
    // A page drawn as text and the same page with one letter per resulting block.
    const char* name;
    Picture page;
    std::vector<int> vLines;  // x of column lines
    Picture expected;
};

// --- dropPageEdgeLines ---------------------------------------------------------

struct EdgeCase {
    // A column of lines and how many of them should be left.
    const char* name;
    Rects lines;  // each a line of one box, all in one block
    int linesLeft;
};

// Characters 30 x 30 px. A text line lies beside every column; it stays.
TEST_F(FinalPassTest, PageEdgesGoAsStacksOfUprightPieces) {
    // Sets the size by which pieces count as narrow, wide or square; the pieces in the cases are
    // drawn for it.
    context.charWidth = context.charHeight = 30;
    const EdgeCase cases[] = {
        // Three narrow pieces cover 45 % of their span; with the wider pieces
        // where page edges merge, 95 %.
        {"merged pieces of several page edges side by side complete an edge",
         {{100, 0, 109, 39}, {96, 42, 117, 86}, {100, 90, 109, 129}, {96, 132, 117, 176}, {100, 180, 109, 219},
          {96, 222, 117, 266}},
         0},
        // The edge covers 160 px of 161; a speck 490 px above it must not
        // count into its span.
        {"a piece far above does not thin out an edge",
         {{100, 0, 107, 9}, {100, 500, 107, 539}, {100, 540, 107, 579}, {100, 580, 107, 619}, {100, 620, 107, 660}},
         0},
        // Square characters are no merged pieces: the narrow "1"s alone
        // cover less than half the column.
        {"a column of narrow and square characters stays",
         {{100, 0, 109, 29}, {100, 40, 129, 69}, {100, 80, 109, 109}, {100, 120, 129, 149}, {100, 160, 109, 189}},
         5},
    };
    for (const EdgeCase& row : cases) {
        SCOPED_TRACE(row.name);
        Outline* block = appendOutlineList(&list(ostrane::outlines), row.lines.front());
        for (const Rect& r : row.lines) {
            // Every piece becomes a line with one box, as the edge of a page does when it is
            // broken up along its length.
            Outline* line = appendOutlineList(&block->subOutlines, r);
            appendOutlineList(&line->subOutlines, r);
        }
        // The text line starts at x = 300, well to the right of the column, and keeps to its own
        // block.
        Outline* text = appendOutlineList(&list(ostrane::outlines), {300, 0, 899, 29});
        appendOutlineList(&appendOutlineList(&text->subOutlines, {300, 0, 899, 29})->subOutlines, {300, 0, 329, 29});
        ASSERT_EQ(ostrane::dropPageEdgeLines(context), 1);
        int lines = 0;
        for (const Outline* b : records(list(ostrane::outlines))) lines += ostrane::countOutlines(b->subOutlines);
        // The text line is the extra one. Comparing the sum means that losing it would not go
        // unnoticed.
        EXPECT_EQ(lines, row.linesLeft + 1);
        clearLists();
    }
}

// A block of 24 cells is 23 * 24 + 20 = 572 px wide, so it passes the limit of 500, while 20 cells
// give 476 and stay whole. The four blank cells between two columns leave 100 px of white, a
// single one only 28, less than the 33 needed. The white column after two characters spans x
// 44..119; its middle, about 81, lies in the outer fifth, which ends near 114, so not even the
// column line at x = 80 makes it a cut.
TEST_F(FinalPassTest, WideBlocksAreCutAtWhiteColumnsNearTheirMiddle) {
    const WideCase cases[] = {
        {"two columns become two blocks",
         {"##########    ##########", "##########    ##########", "##########    ##########",
          "##########    ##########"},
         {},
         {"aaaaaaaaaa    bbbbbbbbbb", "aaaaaaaaaa    bbbbbbbbbb", "aaaaaaaaaa    bbbbbbbbbb",
          "aaaaaaaaaa    bbbbbbbbbb"}},
        {"a heading across both columns becomes a block of its own",
         {"########################", "##########    ##########", "##########    ##########",
          "##########    ##########", "##########    ##########"},
         {},
         {"aaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbb    cccccccccc", "bbbbbbbbbb    cccccccccc",
          "bbbbbbbbbb    cccccccccc", "bbbbbbbbbb    cccccccccc"}},
        {"a white column in the outer fifth is ignored, a column line beside it or not",
         {"##   ###################", "##   ###################", "##   ###################",
          "##   ###################"},
         {80},
         {"aa   aaaaaaaaaaaaaaaaaaa", "aa   aaaaaaaaaaaaaaaaaaa", "aa   aaaaaaaaaaaaaaaaaaa",
          "aa   aaaaaaaaaaaaaaaaaaa"}},
        // gap x 164..263, centre 213: 72 px left of the block's centre 285
        {"a gap off the middle cuts only beside a column line",
         {"#######    #############", "#######    #############", "#######    #############",
          "#######    #############"},
         {200},
         {"aaaaaaa    bbbbbbbbbbbbb", "aaaaaaa    bbbbbbbbbbbbb", "aaaaaaa    bbbbbbbbbbbbb",
          "aaaaaaa    bbbbbbbbbbbbb"}},
        {"a gap further than three characters from the middle cuts nothing",
         {"######    ##############", "######    ##############", "######    ##############",
          "######    ##############"},
         {},
         {"aaaaaa    aaaaaaaaaaaaaa", "aaaaaa    aaaaaaaaaaaaaa", "aaaaaa    aaaaaaaaaaaaaa",
          "aaaaaa    aaaaaaaaaaaaaa"}},
        {"a gap narrower than 1.3 pitches cuts nothing",
         {"########### ############", "########### ############", "########### ############",
          "########### ############"},
         {},
         {"aaaaaaaaaaa aaaaaaaaaaaa", "aaaaaaaaaaa aaaaaaaaaaaa", "aaaaaaaaaaa aaaaaaaaaaaa",
          "aaaaaaaaaaa aaaaaaaaaaaa"}},
        {"three lines are too few",
         {"##########    ##########", "##########    ##########", "##########    ##########"},
         {},
         {"aaaaaaaaaa    aaaaaaaaaa", "aaaaaaaaaa    aaaaaaaaaa", "aaaaaaaaaa    aaaaaaaaaa"}},
        {"a block narrower than 2 inches stays whole",
         {"#########  #########", "#########  #########", "#########  #########", "#########  #########"},
         {},
         {"aaaaaaaaa  aaaaaaaaa", "aaaaaaaaa  aaaaaaaaa", "aaaaaaaaa  aaaaaaaaa", "aaaaaaaaa  aaaaaaaaa"}},
        // the stroke is too narrow for the profile; reaching into the gap it goes
        {"a tall stroke in the gap is dropped, a dot goes with the right column",
         {"##########    ##########", "##########  | ##########", "##########  . ##########",
          "##########    ##########"},
         {},
         {"aaaaaaaaaa    bbbbbbbbbb", "aaaaaaaaaa    bbbbbbbbbb", "aaaaaaaaaa  b bbbbbbbbbb",
          "aaaaaaaaaa    bbbbbbbbbb"}},
    };
    for (const WideCase& row : cases) {
        SCOPED_TRACE(row.name);
        addTextBlock(row.page);
        // Set even when the case has no column lines, because clearLists does not touch this array
        // and the old count would remain.
        context.vLineCount = static_cast<int>(row.vLines.size());
        for (std::size_t i = 0; i < row.vLines.size(); ++i) {
            // The line runs down from y = 0 to 1000, past the end of every page drawn here.
            context.vLines[i] = {row.vLines[i], 0, row.vLines[i], 1000, 0, 0};
        }
        ASSERT_EQ(ostrane::splitWideBlocks(context), 1);
        EXPECT_EQ(picture(row.page), row.expected);
        // Neither new nor untouched blocks may come out with a class code left on them by the
        // pass.
        for (const Outline* b : records(list(ostrane::outlines))) EXPECT_EQ(b->classCode, 0);
        clearLists();
    }
}

// The page is the one that splits into two columns in the table above, so the flag alone prevents
// the cut.
TEST_F(FinalPassTest, AFlaggedBlockIsNotCut) {
    const Picture page{"##########    ##########", "##########    ##########", "##########    ##########",
                       "##########    ##########"};
    addTextBlock(page)->flag = 1;
    ASSERT_EQ(ostrane::splitWideBlocks(context), 1);
    EXPECT_EQ(blocks().size(), 1u);
}

// Shows why the search can leave out lines at the top. The heading fills the gap, so nothing is
// found with all four lines; without it the white column appears. With three lines skipped only
// one is left, too few to prove a column.
TEST_F(FinalPassTest, ColumnGapsWithoutTheFirstLines) {
    const Picture page{"########################", "##########    ##########", "##########    ##########",
                       "##########    ##########"};
    Outline* block = addTextBlock(page);
    for (int skip = 0; skip <= 3; ++skip) {
        SCOPED_TRACE(skip);
        // The call fills this list and the test owns it, so it is released in each round.
        Outline* gaps = nullptr;
        ASSERT_EQ(ostrane::findBlockColumnGaps(&gaps, *block, context, skip), 1);
        // the white run x 236..335 narrowed by 30 px on both sides
        EXPECT_EQ(rectsOf(gaps), skip == 0 || skip >= 3 ? Rects{} : (Rects{{266, 0, 305, 149}}));
        ostrane::releaseOutlines(&gaps);
    }
}

// --- splitTallBlocks -----------------------------------------------------------

// At 250 dpi blocks of at least 300 px wide are cut; a white row must keep three
// line pitches (3 x 42 = 126 px) after losing 30 % at both ends.
struct TallCase {
    // The gap is given in picture rows of 40 px, to which the 10 px under the last line above it
    // are added.
    const char* name;
    int blankRows;  // picture rows left white between two paragraphs of 4 lines
    bool cut;
};

// Eight blank rows leave 330 px and lose 99 at each end, so 132 remain, above the 126 needed.
// Seven leave 290, of which 116 remain. The page is 13 * 24 + 20 = 332 px wide and so passes the
// limit of 300.
TEST_F(FinalPassTest, TallBlocksAreCutAtWhiteRowsOfThreeLinePitches) {
    const TallCase cases[] = {
        // white rows y 150..479: 330 px, 132 px after narrowing
        {"eight blank rows cut", 8, true},
        // white rows y 150..439: 290 px, 116 px after narrowing
        {"seven blank rows do not", 7, false},
    };
    for (const TallCase& row : cases) {
        SCOPED_TRACE(row.name);
        Picture page(4, "##############");
        // resize fills only the rows it adds, so the three steps stack four text rows, the blank
        // ones and four more text rows.
        page.resize(4 + row.blankRows, "");
        page.resize(8 + row.blankRows, "##############");
        addTextBlock(page);
        ASSERT_EQ(ostrane::splitTallBlocks(context), 1);
        const Picture drawn = picture(page);
        EXPECT_EQ(drawn.front(), "aaaaaaaaaaaaaa");
        // Checking the first and last row is enough to see a cut: the lower paragraph has the
        // letter b only if it became a block of its own.
        EXPECT_EQ(drawn.back(), row.cut ? "bbbbbbbbbbbbbb" : "aaaaaaaaaaaaaa");
        EXPECT_EQ(blocks().size(), row.cut ? 2u : 1u);
        for (const Outline* b : records(list(ostrane::outlines))) {
            // No line may be lost or copied by the cut: the eight lines are either still together
            // or divided four and four.
            EXPECT_EQ(ostrane::countOutlines(b->subOutlines), row.cut ? 4 : 8);
            EXPECT_EQ(b->classCode, 0);
        }
        clearLists();
    }
}

// Calls the splitting step directly, since the pass around it hides the emptied block. A line
// belongs to the part above when its top is not below the middle of the white row: with a middle
// of 50 the line at 40 goes up, and with 120 the line at exactly 120 does as well.
TEST_F(FinalPassTest, RowsSplitLinesAtTheirMiddles) {
    Outline* block = addTextBlock({"#", "#", "#", "#", "#"});  // lines at y 0, 40, 80, 120, 160
    Outline* rows = nullptr;
    appendOutlineList(&rows, {0, 30, 19, 70});   // middle 50: lines at 0 and 40 above
    appendOutlineList(&rows, {0, 100, 19, 140});  // middle 120: the line at 120 too
    ASSERT_EQ(ostrane::splitBlockAtRows(list(ostrane::outlines), block, rows), 1);
    // The rows are only read by the split, so the test still has to release them.
    ostrane::releaseOutlines(&rows);
    std::vector<int> counts;
    for (const Outline* b : records(list(ostrane::outlines))) counts.push_back(ostrane::countOutlines(b->subOutlines));
    // The lines are moved into new blocks behind the original, which stays in the list with none.
    // splitTallBlocks must remove it, as its own test counts two blocks after a cut.
    EXPECT_EQ(counts, (std::vector<int>{0, 2, 2, 1}));  // the emptied block first
}

// --- out of memory -------------------------------------------------------------

TEST_F(FinalPassTest, SplittingReportsOutOfMemoryAndLeaksNothing) {
    // A heading over two columns takes the longest way through the pass, with a search that skips
    // lines and a result of three blocks.
    const Picture wide{"########################", "##########    ##########", "##########    ##########",
                       "##########    ##########", "##########    ##########"};
    Picture tall(4, "##############");
    // Eight blank rows, the smaller of the two counts above that is cut.
    tall.resize(12, "");
    tall.resize(16, "##############");
    struct Pass {
        const char* name;
        // Refers to the pictures declared above, which outlive the table.
        const Picture& page;
        int (*run)(ostrane::LayoutContext&);
        std::size_t blocksAfter;
    } passes[] = {{"wide", wide, ostrane::splitWideBlocks, 3}, {"tall", tall, ostrane::splitTallBlocks, 2}};
    for (const Pass& pass : passes) {
        // Has no upper bound: each round lets one more allocation succeed, until the pass needs
        // fewer than n and completes.
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(pass.name) + " allocation " + std::to_string(n));
            // Built before the failure is armed, so that n counts the allocations of the pass
            // alone.
            addTextBlock(pass.page);
            morvash::failAllocationAt(n);
            const int result = pass.run(context);
            // Disarmed straight after the run, since counting and clearing must not fail in its
            // place.
            morvash::failAllocationAt(0);
            const std::size_t count = blocks().size();
            // A run that broke off may leave a partly split tree, and it must still be possible to
            // release it as usual.
            clearLists();
            if (result == 1) {
                EXPECT_EQ(count, pass.blocksAfter);
                // Success at the first attempt would mean that the pass allocated nothing and no
                // failure had been tried.
                EXPECT_GT(n, 1u);
                break;
            }
            // Any result other than success or this error ends the test, which also keeps the open
            // loop from running on.
            ASSERT_EQ(result, ostrane::kOutOfMemory);
        }
    }
}

}  // namespace
