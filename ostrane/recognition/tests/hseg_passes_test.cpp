// The merge, split and lattice passes of horizontal line segmentation on
// small lines whose boxes the fake engine reads from a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "testing/bit_image_fixture.h"  // for BitImage
#include "fld_line_kind.h"  // for kRubyLine, kOrdinaryLine
#include "hseg_fixtures.h"
#include "recognition/base_list.h"  // for kLatticeMark
#include "recognition/candidate.h"  // for kMergedMark
#include "recognition/char_measures.h"  // for kLineCharWidth, kLineCharHeight
#include "recognition/horz_seg_params.h"
#include "recognition/hseg_fragment_punct.h"
#include "recognition/hseg_fragments.h"
#include "recognition/hseg_lattice.h"
#include "recognition/hseg_line.h"
#include "recognition/hseg_pieces.h"
#include "recognition/hseg_wide_boxes.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::reading;
using recognition_test::Rect;
using recognition_test::SegFixture;

class HsegPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ostrane::initHorzSegParams();
        ostrane::resetHorzSegParams();
    }
};

// Line 40 high: fragments are below 14 pixels with their centre below row 27.
TEST_F(HsegPasses, FragmentJoinsItsLeftNeighbourOnlyWhenNearerToIt) {
    struct Row {
        const char* name;
        int prevRight;       // right edge of the box before the fragment
        std::int16_t pairScore;
        std::vector<int> marks;
        std::vector<Rect> rects;
    } rows[] = {
        {"close pair reads better: merged", 69, 800, {-1, 60, -1},
         {{0, 0, 29, 39}, {40, 0, 79, 39}, {110, 0, 139, 39}}},
        {"pair reads worse: fragment waits", 69, 1200, {-1, -1, 5, -1},
         {{0, 0, 29, 39}, {40, 0, 69, 39}, {72, 30, 79, 37}, {110, 0, 139, 39}}},
        // gap 14 to the left, 6 to the right
        {"nearer to the right: unmarked, not merged", 59, 800, {-1, -1, -1, -1},
         {{0, 0, 29, 39}, {40, 0, 59, 39}, {72, 30, 79, 37}, {84, 0, 113, 39}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        // Characters 34 wide: a pair 40 wide may still pass the size check.
        SegFixture f({0, 0, 199, 39}, 34, 40, 10);
        f.box({0, 0, 29, 39}, 900);
        f.box({40, 0, row.prevRight, 39}, 1300);
        f.box({72, 30, 79, 37}, 1500, 0x8142);
        const Rect next = row.prevRight == 69 ? Rect{110, 0, 139, 39} : Rect{84, 0, 113, 39};
        f.box(next, 900);
        engine.setReading({40, 0, 79, 39}, reading(0x88A0, row.pairScore));
        ASSERT_EQ(ostrane::mergeSmallFragments(f.seg), 1);
        EXPECT_EQ(f.marks(), row.marks);
        EXPECT_EQ(f.rects(), row.rects);
        if (row.marks[1] == ostrane::kMergedMark) {
            EXPECT_EQ(f.boxes()[1]->scores[0], row.pairScore);
        }
    }
}

// Line 40 high: punctuation is smaller than 12 pixels; the middle is row 19.
TEST_F(HsegPasses, ChinesePunctuationInItsPlaceKeepsTheLineMean) {
    struct Row {
        const char* name;
        int language;
        std::uint16_t code;
        Rect box;
        int lineMean;
        std::int16_t expected;
    } rows[] = {
        {"full stop low in the line", 100, 0xA1A3, {50, 30, 57, 37}, 600, 600},
        {"full stop high in the line", 100, 0xA1A3, {50, 2, 57, 9}, 600, 1500},
        {"closing quote high in the line", 300, 0xA1AF, {50, 2, 57, 9}, 600, 600},
        {"line not scored yet", 100, 0xA1A3, {50, 30, 57, 37}, 0, 1500},
        {"not punctuation of the language", 200, 0xA1A3, {50, 30, 57, 37}, 600, 1500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        SegFixture f({0, 0, 199, 39}, 30, 40, 10);
        f.seg.setMeasure(ostrane::kLineMeanScore, row.lineMean);
        f.box({0, 0, 29, 39}, 900);
        Recg* fragment = f.box(row.box, 1500, row.code);
        ostrane::favourGbkPunctuation(f.seg, fragment, row.language);
        EXPECT_EQ(fragment->scores[0], row.expected);
    }
}

// Width 40: pairs fit within 50 pixels (125 %).
TEST_F(HsegPasses, NarrowPairsMergeOrAreJudgedTwoCharacters) {
    struct Row {
        const char* name;
        std::uint16_t firstCode, secondCode;
        std::int16_t firstScore, secondScore, unionScore;
        std::vector<int> marks;
    } rows[] = {
        {"union reads better: merged", 0x88A0, 0x88A1, 1500, 1500, 700, {60, -1, -1}},
        {"union reads far worse: two characters", 0x88A0, 0x88A1, 900, 1000, 1800, {120, -1, -1, -1}},
        {"two fullwidth letters stay apart", 0x8260, 0x8261, 1500, 1500, 700, {-1, -1, -1, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        SegFixture f({0, 0, 199, 39}, 40, 40, 10);
        f.box({0, 0, 19, 39}, row.firstScore, row.firstCode);
        f.box({22, 0, 39, 39}, row.secondScore, row.secondCode);
        f.box({60, 0, 99, 39}, 900);
        f.box({110, 0, 149, 39}, 900);
        engine.setReading({0, 0, 39, 39}, reading(0x88A2, row.unionScore));
        ASSERT_EQ(ostrane::mergeNarrowPairs(f.seg), 1);
        EXPECT_EQ(f.marks(), row.marks);
    }
}

TEST_F(HsegPasses, TwoBoxRunMarksItsFirstBox) {
    FakeEngine engine;
    SegFixture f({0, 0, 199, 39}, 40, 40, 10);
    f.box({0, 0, 39, 39}, 900);
    f.box({50, 0, 89, 39}, 900);
    ASSERT_EQ(ostrane::mergeNarrowPairs(f.seg), 1);
    EXPECT_EQ(f.marks(), (std::vector<int>{80, -1}));
}

// The fake reads the wide box's pieces: a first piece (left edge 0) ending
// in the white band as firstCode, the rest from the band on as restCode;
// other pieces read poorly.
std::uint16_t firstPieceCode = 0;
std::uint16_t restCode = 0;
int readWideBoxPiece(const CPICT_INFO*, Recg* r, const FldLine*, int) {
    const bool whole = r->left == 0 && r->right == 79;
    const bool first = r->left == 0 && r->right >= 35 && r->right <= 44;
    const bool rest = r->right == 79 && r->left >= 36 && r->left <= 45;
    r->codes[0] = first ? firstPieceCode : rest ? restCode : 0x88A0;
    r->scores[0] = static_cast<std::int16_t>(first || rest ? 500 : whole ? 1500 : 1300);
    r->candCount = 1;
    return 1;
}

TEST_F(HsegPasses, WideSplitRefusesExcludedPunctuation) {
    struct Row {
        const char* name;
        std::uint16_t first, rest;
        std::size_t boxes;
    } rows[] = {
        {"two kanji: split", 0x88A0, 0x88A1, 2},
        {"first piece a comma: no split", 0x8143, 0x88A1, 1},
        {"rest a full stop: split dropped", 0x88A0, 0x8144, 1},
        {"rest a closing quote: split dropped", 0x88A0, 0x8166, 1},
    };
    BitImage image(96, 40);
    image.fill(2, 5, 35, 34);
    image.fill(44, 5, 77, 34);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        engine.calls().recognizeBox = readWideBoxPiece;
        engine.applyCalls();
        firstPieceCode = row.first;
        restCode = row.rest;
        SegFixture f({0, 0, 95, 39}, 40, 40, 10);
        f.seg.image = image.info();
        f.box({0, 0, 79, 39}, 1500);
        ASSERT_EQ(ostrane::splitWideBoxes(f.seg, ostrane::kSplitFromLeft, 1100), 1);
        ASSERT_EQ(f.boxes().size(), row.boxes);
        if (row.boxes == 2) {
            EXPECT_EQ(f.boxes()[0]->left, 0);
            EXPECT_EQ(f.boxes()[1]->right, 79);
            EXPECT_EQ(f.boxes()[0]->right + 1, f.boxes()[1]->left);
        }
    }
}

// A poorly read box as wide as a character, ink with a white band inside,
// is tried as a piece joined to its left neighbour. The union is read only
// when it can pass the size check (at most 1.3 character widths), else
// recorded as passed over; the piece itself is read either way.
TEST_F(HsegPasses, MergeSplitReadsNoUnionTooLargeForAnyCharacter) {
    struct Row {
        const char* name;
        Rect neighbour;
        bool unionRead;
    } rows[] = {
        {"neighbour next to the box: unions read", {84, 5, 97, 34}, true},
        {"neighbour far away: no union read", {0, 5, 39, 34}, false},
    };
    // Two light glyphs of three bars and a stem, white columns between them.
    BitImage image(160, 40);
    for (const auto& [left, right] : {std::pair{102, 114}, std::pair{122, 137}}) {
        for (int row : {5, 20, 34}) image.fill(left, row, right, row);
        image.fill((left + right) / 2, 5, (left + right) / 2, 34);
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        SegFixture f({0, 0, 159, 39}, 40, 40, 10);
        f.seg.image = image.info();
        f.box(row.neighbour, 900);
        f.box({100, 0, 139, 39}, 1500);
        ASSERT_EQ(ostrane::splitWideBoxes(f.seg, ostrane::kSplitFromLeft, 1100), 1);
        int pieces = 0, unions = 0;
        for (const Rect& r : engine.boxLog()) {
            if (r[0] == 100) ++pieces;
            if (r[0] == row.neighbour[0]) ++unions;
        }
        EXPECT_GT(pieces, 0);
        EXPECT_EQ(unions > 0, row.unionRead);
        // The pieces' rows shrink to the ink (5..34), as the neighbour's.
        int passedOver = 0;
        for (int cut = 100; cut <= 139; ++cut) {
            Recg united{};
            united.left = row.neighbour[0];
            united.top = 5;
            united.right = cut;
            united.bottom = 34;
            if (ostrane::passedOverMode(&united) == ostrane::kBoxHorizontalLine) ++passedOver;
        }
        EXPECT_EQ(passedOver > 0, !row.unionRead);
    }
}

// Width 20: groups span at most 30 pixels, so only neighbouring pairs join.
TEST_F(HsegPasses, LongRunIsOfferedInOverlappingChunks) {
    FakeEngine engine;
    SegFixture f({0, 0, 199, 19}, 20, 20, 2);
    for (int i = 0; i < 9; ++i) f.box({12 * i, 0, 12 * i + 9, 19}, 1000);
    ASSERT_EQ(ostrane::buildCombinationLattice(f.seg), 1);
    const std::vector<Recg*> boxes = f.boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i]->segMark, -1);
        const Recg* alternative = boxes[i]->alternatives;
        if (i + 1 == boxes.size()) {
            EXPECT_EQ(alternative, nullptr);
            continue;
        }
        // Box 7's pair only comes from the second chunk (boxes 5..8).
        ASSERT_NE(alternative, nullptr);
        EXPECT_EQ(alternative->left, boxes[i]->left);
        EXPECT_EQ(alternative->right, boxes[i + 1]->right);
        EXPECT_EQ(alternative->segMark, ostrane::kLatticeMark);
        EXPECT_EQ(alternative->alternatives, nullptr);
    }
}

// Width 20: the two boxes' union (22 wide) is the only alternative, and so
// the last of its chain. It takes a reading only where a pass looked at its
// rectangle: read then, or weighed and left unread (passed over). Elsewhere
// the field's engine reads it.
TEST_F(HsegPasses, LastAlternativeIsReadWhereAPassLookedAtItsRectangle) {
    enum class Before { Read, PassedOver, Nothing };
    struct Row {
        const char* name;
        Before before;
        bool reading;
    } rows[] = {
        {"read by a pass: its reading", Before::Read, true},
        {"passed over by a pass: read now", Before::PassedOver, true},
        {"never looked at: no reading", Before::Nothing, false},
    };
    constexpr Rect kUnion{0, 0, 21, 19};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        engine.setReading(kUnion, reading(0x88A2, 800));
        SegFixture f({0, 0, 199, 19}, 20, 20, 2);
        f.box({0, 0, 9, 19}, 1000);
        f.box({12, 0, 21, 19}, 1000);
        Recg earlier{};
        if (row.before == Before::Read) {
            ASSERT_EQ(ostrane::readRect(f.seg, 0, 0, 21, 19, &earlier), 1);
        }
        if (row.before == Before::PassedOver) ostrane::notePassedOver({0, 0, 21, 19}, f.seg.mode);
        ASSERT_EQ(ostrane::buildCombinationLattice(f.seg), 1);
        const Recg* alternative = f.boxes()[0]->alternatives;
        ASSERT_NE(alternative, nullptr);
        EXPECT_EQ((Rect{alternative->left, alternative->top, alternative->right, alternative->bottom}), kUnion);
        EXPECT_EQ(alternative->alternatives, nullptr);
        EXPECT_EQ(alternative->candCount > 0, row.reading);
        if (row.reading) {
            EXPECT_EQ(alternative->codes[0], 0x88A2);
        }
        EXPECT_EQ(engine.boxLog().size(), row.reading ? 1u : 0u);
    }
}

TEST_F(HsegPasses, LatticeSettlesEvery21stBoxAndLoneBoxes) {
    FakeEngine engine;
    SegFixture f({0, 0, 599, 19}, 20, 20, 2);
    for (int i = 0; i < 25; ++i) f.box({12 * i, 0, 12 * i + 9, 19}, 1000);
    f.box({400, 0, 409, 19}, 900, 0x88A0, 30);
    f.box({420, 0, 429, 19}, 900);
    f.box({440, 0, 449, 19}, 900, 0x88A0, 30);
    ASSERT_EQ(ostrane::buildCombinationLattice(f.seg), 1);
    const std::vector<int> marks = f.marks();
    EXPECT_EQ(marks[20], 30);
    EXPECT_EQ(marks[19], -1);
    EXPECT_EQ(marks[21], -1);
    EXPECT_EQ(marks[26], 20);  // alone between two settled boxes
}

}  // namespace

namespace {

// The whole line: an engine failure ends it with the engine's result, and
// the line's cache is emptied either way.
TEST_F(HsegPasses, EngineFailureEndsTheLineUnchanged) {
    for (int engineResult : {1, 0, -5}) {
        SCOPED_TRACE(engineResult);
        FakeEngine engine;
        engine.setBoxResult(engineResult);
        SegFixture f({0, 0, 199, 39}, 0, 0, 0);
        for (int i = 0; i < 4; ++i) f.box({40 * i, 0, 40 * i + 29, 39}, 900);
        EXPECT_EQ(ostrane::recognizeHorizontalLine(&f.line, &f.attr, nullptr), engineResult);
        EXPECT_EQ(ostrane::recogCache(), nullptr);
        EXPECT_EQ(f.boxes().size(), 4u);
    }
}

}  // namespace

namespace {

int linesGiven = 0;
int linesOmitted = 0;

int countLineArgument(const CPICT_INFO*, Recg* record, const FldLine* line, int) {
    ++(line != nullptr ? linesGiven : linesOmitted);
    record->candCount = 1;
    record->codes[0] = 0x88A0;
    record->scores[0] = 900;
    return 1;
}

// The first reading of the base boxes comes before the line's measures are
// estimated from it: the engine is asked without the line, once a box.
TEST_F(HsegPasses, FirstReadingsAskWithoutTheLine) {
    FakeEngine engine;
    engine.calls().recognizeBox = countLineArgument;
    engine.applyCalls();
    linesGiven = linesOmitted = 0;
    SegFixture f({0, 0, 199, 39}, 30, 40, 10);
    for (int i = 0; i < 4; ++i) f.box({40 * i, 0, 40 * i + 29, 39}, 1500);
    ASSERT_EQ(ostrane::recognizeAllBoxes(&f.line, nullptr, ostrane::kBoxHorizontalLine), 1);
    ostrane::clearRecogCache();
    EXPECT_EQ(linesOmitted, 4);
    EXPECT_EQ(linesGiven, 0);
    for (const Recg* box : f.boxes()) EXPECT_EQ(box->segMark, -1);
}

// The character size each first reading was asked at: the larger of the
// line's character width and height, 0 without a line.
std::vector<int> sizesAsked;

int noteSizeAsked(const CPICT_INFO*, Recg* record, const FldLine* line, int) {
    sizesAsked.push_back(line == nullptr ? 0
                                         : std::max(line->lineValues[ostrane::kLineCharWidth],
                                                    line->lineValues[ostrane::kLineCharHeight]));
    record->candCount = 1;
    record->codes[0] = 0x82A0;
    record->scores[0] = 900;
    return 1;
}

// Ruby read at the body's size reads as nothing: a ruby line's boxes are
// read at the line's thickness across the writing, whatever measures the
// field gave the line; a body line's boxes at the engine's own size.
TEST_F(HsegPasses, FirstReadingsOfRubyAtItsOwnThickness) {
    struct Row {
        const char* name;
        std::uint8_t kind;
        Rect lineRect;
        int mode;
        int expectedSize;
    } rows[] = {
        {"horizontal ruby: its height", kRubyLine, {0, 0, 199, 13}, ostrane::kBoxHorizontalLine, 14},
        {"vertical ruby: its width", kRubyLine, {0, 0, 15, 199}, ostrane::kBoxVerticalLine, 16},
        {"body line: the engine's size", kOrdinaryLine, {0, 0, 199, 39}, ostrane::kBoxHorizontalLine, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        engine.calls().recognizeBox = noteSizeAsked;
        engine.applyCalls();
        sizesAsked.clear();
        // Measures of body text, as the field gives every line.
        SegFixture f(row.lineRect, 36, 36, 9);
        f.line.flag = row.kind;
        const bool vertical = row.mode == ostrane::kBoxVerticalLine;
        for (int i = 0; i < 3; ++i)
            f.box(vertical ? Rect{0, 20 * i, 15, 20 * i + 13} : Rect{20 * i, 0, 20 * i + 13, row.lineRect[3]}, 1500);
        ASSERT_EQ(ostrane::recognizeAllBoxes(&f.line, nullptr, row.mode), 1);
        ostrane::clearRecogCache();
        EXPECT_EQ(sizesAsked, std::vector<int>(3, row.expectedSize));
        // The line keeps the field's measures for the passes after.
        EXPECT_EQ(f.line.lineValues[ostrane::kLineCharHeight], 36);
        for (const Recg* box : f.boxes()) EXPECT_EQ(box->segMark, -1);
    }
}

}  // namespace
