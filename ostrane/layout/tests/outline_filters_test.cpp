// The outline clean-up filters on hand-made component lists: each table row
// is one situation a page produces, with the outcome the later steps rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/circular_list.h"
#include "records/ruled_line.h"
#include "records/layout_lists.h"  // for createRecg
#include "morvash_testing.h"
#include "layout/components/outline_filters.h"
#include "recg.h"
#include "strings_fixture.h"

namespace {

using strings_test::appendOutlineList;
using strings_test::records;
using strings_test::Rect;

// Each record becomes "left,top,right,bottom", so one comparison covers the rectangles, their
// number and their order, and a failure prints readable text.
std::vector<std::string> rects(const Outline* head) {
    std::vector<std::string> out;
    for (const Outline* r : records(head)) {
        out.push_back(std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                      std::to_string(r->bottom));
    }
    return out;
}

class OutlineFiltersTest : public strings_test::LayoutTest {
protected:
    // Appends at the tail, so the order of the add calls is the list order; filters that expect
    // records by top depend on the tests adding them that way.
    Outline* add(ostrane::OutlineListId id, Rect r, std::int16_t mark = 0) { return appendOutlineList(&list(id), r, mark); }
    int count(ostrane::OutlineListId id) { return ostrane::countOutlines(list(id)); }
};

// --- frames and nested boxes -------------------------------------------------

struct FrameCase {
    const char* name;
    int innerBoxes;
    int innerSize;  // px, square
    bool frameStays;
};

TEST_F(OutlineFiltersTest, FrameRoundTextGoesWhenItHoldsMoreThanItsShare) {
    // Character size 40 x 40, frame 400 x 400: k = max(10, 10) x 30 / 100 = 3, raised to 5.
    const FrameCase cases[] = {
        {"six character boxes exceed 5", 6, 30, false},
        {"five character boxes do not", 5, 30, true},
        {"specks below 20 % of the character size do not count", 8, 7, true},
        {"boxes of exactly 20 % count", 6, 8, false},
    };
    context.charWidth = context.charHeight = 40;
    for (const FrameCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        // Spaced 50 px apart from column 20, the boxes neither touch nor leave the frame: the
        // eighth of 7 px ends at 20 + 350 + 6 = 376, inside 399. 20 % of 40 is 8, which separates
        // the last two cases.
        for (int i = 0; i < row.innerBoxes; ++i)
            add(ostrane::outlines, {20 + 50 * i, 100, 20 + 50 * i + row.innerSize - 1, 100 + row.innerSize - 1});
        add(ostrane::outlines, {0, 0, 399, 399});  // listed last: the sort brings it first
        const int left = ostrane::removeEnclosingFrames(context);
        // The return value is the number of records left. The list is sorted on the way, so its
        // first record tells whether the frame, with top 0, is still there.
        EXPECT_EQ(left, row.innerBoxes + (row.frameStays ? 1 : 0));
        EXPECT_EQ(count(ostrane::outlines), left);
        EXPECT_EQ(list(ostrane::outlines)->next->top, row.frameStays ? 0 : 100) << "sorted by top";
    }
}

// With a known size of 40 x 40, eight boxes of 31 px would exceed the limit of 5, so the missing
// width is what keeps the frame. The 0 returned here is not the number of records left: all nine
// stay in the list.
TEST_F(OutlineFiltersTest, FramesStayWhileTheCharacterSizeIsUnknown) {
    context.charWidth = 0;
    add(ostrane::outlines, {0, 0, 399, 399});
    for (int i = 0; i < 8; ++i) add(ostrane::outlines, {20 + 40 * i, 100, 50 + 40 * i, 130});
    EXPECT_EQ(ostrane::removeEnclosingFrames(context), 0);
    EXPECT_EQ(count(ostrane::outlines), 9);
}

struct NestedCase {
    const char* name;
    Rect outer;
    Rect inner;
    bool innerStays;
};

// The character size is the fixture's, as the test sets none. Edges are inclusive: 10 to 23 is 14
// px wide, just 70 % of 20, while 10 to 24 is 15 and too wide. A container from 0 to 59 is exactly
// three characters wide, 0 to 60 is one pixel more.
TEST_F(OutlineFiltersTest, SmallBoxesInsideCharacterBoxesGo) {
    // Character size 20 x 30: nested boxes up to 14 x 21, containers up to 60 x 90.
    const NestedCase cases[] = {
        {"hole of a character", {0, 0, 19, 29}, {5, 5, 12, 15}, false},
        {"largest nested box, 14 x 21", {0, 0, 59, 89}, {10, 10, 23, 30}, false},
        {"one pixel wider than 70 %", {0, 0, 59, 89}, {10, 10, 24, 30}, true},
        {"container wider than three characters keeps it", {0, 0, 60, 29}, {5, 5, 12, 15}, true},
        {"small box not wholly inside", {0, 0, 19, 29}, {15, 5, 22, 15}, true},
        {"edges may coincide", {0, 0, 19, 29}, {0, 0, 13, 20}, false},
    };
    for (const NestedCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        add(ostrane::outlines, row.outer);
        add(ostrane::outlines, row.inner);
        EXPECT_EQ(ostrane::removeSmallInsideCharBoxes(context), row.innerStays ? 2 : 1);
        EXPECT_EQ(count(ostrane::outlines), row.innerStays ? 2 : 1);
    }
    ostrane::releaseOutlines(&list(ostrane::outlines));
    EXPECT_EQ(ostrane::removeSmallInsideCharBoxes(context), 0) << "empty list";
}

// --- merging broken characters -----------------------------------------------

struct MergeCase {
    const char* name;
    std::vector<Rect> pieces;  // in top order
    std::vector<std::string> expected;
};

TEST_F(OutlineFiltersTest, OverlappingPiecesOfOneCharacterMerge) {
    // At 250 dpi the merge limits are 2 and 70 px; gapV of the fixture is 12.
    ASSERT_EQ(ostrane::layoutThresholds[ostrane::mergeMinSize], 2);
    // The table below is worked out for these limits, so other values end the test here instead of
    // failing row by row.
    ASSERT_EQ(ostrane::layoutThresholds[ostrane::mergeMaxSize], 70);
    // Pieces must share at least 2 columns: 5 to 9 are five, column 9 alone is one. In the last
    // case the second and third share columns 20 to 25 and rows 12 to 15 and become 8,5,29,20;
    // that now shares columns 8 and 9 and rows 5 to 10 with the first, giving 0,0,29,20. A merge
    // must therefore be followed by another look at earlier pieces.
    const MergeCase cases[] = {
        {"two strokes 10 px wide, overlapping", {{0, 0, 9, 29}, {5, 10, 14, 39}}, {"0,0,14,39"}},
        {"a stroke under the top of another", {{0, 0, 9, 29}, {3, 20, 6, 25}}, {"0,0,9,29"}},
        {"overlap of one pixel is too little", {{0, 0, 9, 29}, {9, 10, 18, 39}}, {"0,0,9,29", "9,10,18,39"}},
        {"side by side without overlap", {{0, 0, 9, 29}, {10, 0, 19, 29}}, {"0,0,9,29", "10,0,19,29"}},
        {"an 80 px component does not merge with what reaches past its end",
         {{0, 0, 79, 29}, {70, 10, 89, 39}},
         {"0,0,79,29", "70,10,89,39"}},
        {"a piece below, not overlapping vertically", {{0, 0, 9, 29}, {2, 31, 8, 40}}, {"0,0,9,29", "2,31,8,40"}},
        // The second grows by the third until it overlaps the first, which the
        // first's own forward scan had already passed.
        {"growth brings an earlier piece in", {{0, 0, 9, 10}, {20, 5, 29, 15}, {8, 12, 25, 20}}, {"0,0,29,20"}},
    };
    for (const MergeCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        for (const Rect& r : row.pieces) add(ostrane::outlines, r);
        const int left = ostrane::mergeOverlappingOutlines(list(ostrane::outlines), context.gapV,
                                                           ostrane::layoutThresholds[ostrane::mergeMinSize],
                                                           ostrane::layoutThresholds[ostrane::mergeMaxSize]);
        EXPECT_EQ(rects(list(ostrane::outlines)), row.expected);
        EXPECT_EQ(left, static_cast<int>(row.expected.size()));
    }
}

TEST_F(OutlineFiltersTest, MergedPieceKeepsMarkAndPixels) {
    // The mark sits on the later piece, so it must be carried over whichever of the two records
    // survives.
    Outline* a = add(ostrane::outlines, {0, 0, 9, 29}, 0);
    Outline* b = add(ostrane::outlines, {5, 10, 14, 39}, 1);
    a->pixelCount = 100;
    b->pixelCount = 50;
    ASSERT_EQ(ostrane::mergeOverlappingOutlines(list(ostrane::outlines), 12, 2, 70), 1);
    // Read back from the list, since the merge leaves one record and a or b may no longer be
    // valid.
    const Outline& merged = *list(ostrane::outlines)->next;
    EXPECT_EQ(merged.mark, 1);
    EXPECT_EQ(merged.pixelCount, 150);
    EXPECT_EQ(ostrane::mergeOverlappingOutlines(nullptr, 12, 2, 70), 0);
}

// --- small records inside components ------------------------------------------

struct AbsorbCase {
    const char* name;
    std::vector<Rect> components;
    std::vector<Rect> small;
    std::vector<std::string> smallLeft;
};

// A small record goes when it lies wholly inside a component. The dot from 35 to 38 falls between
// lines ending at 29 and starting at 50 and stays, as does the one from 17 to 22, which passes the
// right edge 19. In the last case the dots at 125 and 140 lie in the fourth component, 120 to 149,
// so the search must get past the first three.
TEST_F(OutlineFiltersTest, SmallRecordsInsideComponentsAreAbsorbed) {
    const AbsorbCase cases[] = {
        {"dots inside two lines, one between them",
         {{0, 0, 19, 29}, {0, 50, 19, 79}},
         {{5, 5, 8, 8}, {5, 35, 8, 38}, {5, 60, 8, 63}},
         {"5,35,8,38"}},
        {"dot beside the component on its line", {{0, 0, 19, 29}}, {{30, 5, 33, 8}}, {"30,5,33,8"}},
        // No small record starts below the first component: they are all
        // still looked at.
        {"only dots within the first component's band",
         {{0, 0, 19, 29}},
         {{5, 5, 8, 8}, {30, 5, 33, 8}},
         {"30,5,33,8"}},
        {"dot sticking out of the component", {{0, 0, 19, 29}}, {{17, 5, 22, 8}}, {"17,5,22,8"}},
        {"many components, dots inside the last",
         {{0, 0, 19, 29}, {0, 40, 19, 69}, {0, 80, 19, 109}, {0, 120, 19, 149}},
         {{5, 125, 8, 128}, {5, 140, 8, 143}, {30, 140, 33, 143}},
         {"30,140,33,143"}},
    };
    for (const AbsorbCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::smallOutlines));
        for (const Rect& r : row.components) add(ostrane::outlines, r);
        for (const Rect& r : row.small) add(ostrane::smallOutlines, r);
        // 1 is a status, not a count: it comes back also in the cases where nothing is absorbed.
        EXPECT_EQ(ostrane::absorbSmallOutlinesTwice(context), 1);
        EXPECT_EQ(rects(list(ostrane::smallOutlines)), row.smallLeft);
        EXPECT_EQ(count(ostrane::outlines), static_cast<int>(row.components.size()));
    }
}

// --- the area, registered characters, repeated records --------------------------

TEST_F(OutlineFiltersTest, RecordsWhollyOutsideTheAreaGo) {
    // Both corners are inclusive, so 199 is the last column and row of the area and a record
    // starting at 200 is outside. One shared pixel is enough to stay, and a record wider than the
    // area, like the one from 50 to 250, needs no corner inside it.
    context.areaRect = {100, 100, 199, 199};
    add(ostrane::outlines, {90, 90, 100, 100});         // touches the corner: stays
    add(ostrane::outlines, {200, 120, 210, 130});       // one pixel right of it
    add(ostrane::outlines, {120, 80, 130, 99});         // one pixel above it
    add(ostrane::outlines, {50, 150, 250, 160});        // straddles it
    add(ostrane::smallOutlines, {120, 200, 123, 203});  // below it
    add(ostrane::smallOutlines, {120, 199, 123, 203});
    EXPECT_EQ(ostrane::dropOutlinesOutsideArea(context), 1);
    EXPECT_EQ(rects(list(ostrane::outlines)), (std::vector<std::string>{"90,90,100,100", "50,150,250,160"}));
    EXPECT_EQ(rects(list(ostrane::smallOutlines)), (std::vector<std::string>{"120,199,123,203"}));
}

TEST_F(OutlineFiltersTest, ComponentsOnRegisteredCharactersGo) {
    // Registered characters are stored relative to the area's top left, while components use page
    // coordinates. Adding 1000 and 2000 to the box below puts it at 1010,2020 on the page; the
    // component at 10,20 would be the one to go if the offset were left out.
    context.areaRect = {1000, 2000, 1999, 2999};
    Recg* g = ostrane::createRecg(&context.recgs);
    ASSERT_NE(g, nullptr);
    // On the page 1010,2020 - 1049,2059.
    g->left = 10;
    g->top = 20;
    g->right = 49;
    g->bottom = 59;
    add(ostrane::outlines, {1049, 2059, 1060, 2070});  // shares the corner pixel
    add(ostrane::outlines, {1050, 2020, 1060, 2059});  // just right of it
    add(ostrane::outlines, {10, 20, 49, 59});          // the box unshifted: elsewhere on the page
    EXPECT_EQ(ostrane::dropOutlinesOnRegisteredChars(context), 1);
    EXPECT_EQ(rects(list(ostrane::outlines)), (std::vector<std::string>{"1050,2020,1060,2059", "10,20,49,59"}));
}

struct DuplicateCase {
    const char* name;
    std::vector<Rect> rects;
    std::vector<std::int16_t> marksLeft;  // marks are the records' positions
};

// Records are compared across the list, not just with their neighbours: in the last case 0 equals
// 2 and 1 equals 3, and the later of each pair stays. All four edges count, so a bottom of 10
// instead of 9 makes a different record.
TEST_F(OutlineFiltersTest, ExactDuplicatesLeaveOneRecord) {
    const DuplicateCase cases[] = {
        {"two identical: the later stays", {{0, 0, 9, 9}, {0, 0, 9, 9}}, {1}},
        {"one record stays", {{0, 0, 9, 9}}, {0}},
        {"three identical", {{0, 0, 9, 9}, {0, 0, 9, 9}, {0, 0, 9, 9}}, {2}},
        {"same top-left, other size", {{0, 0, 9, 9}, {0, 0, 9, 10}}, {0, 1}},
        {"pairs apart", {{0, 0, 9, 9}, {5, 5, 9, 9}, {0, 0, 9, 9}, {5, 5, 9, 9}}, {2, 3}},
    };
    for (const DuplicateCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::hSeparators));
        // Duplicates have equal rectangles, so the index stored as the mark is what tells which
        // one stayed.
        for (std::size_t i = 0; i < row.rects.size(); ++i)
            add(ostrane::hSeparators, row.rects[i], static_cast<std::int16_t>(i));
        EXPECT_EQ(ostrane::removeExactDuplicates(&list(ostrane::hSeparators)), 1);
        std::vector<std::int16_t> marks;
        for (const Outline* r : records(list(ostrane::hSeparators))) marks.push_back(r->mark);
        EXPECT_EQ(marks, row.marksLeft);
    }
}

// The filter takes the address of the list pointer because it frees a head without records and
// sets the pointer to null. The second call then shows that a null list is accepted.
TEST_F(OutlineFiltersTest, EmptySeparatorListIsReleased) {
    ASSERT_EQ(ostrane::ensureOutlineList(&list(ostrane::vSeparators)), ostrane::kSuccess);
    EXPECT_EQ(ostrane::removeExactDuplicates(&list(ostrane::vSeparators)), 1);
    EXPECT_EQ(list(ostrane::vSeparators), nullptr);
    EXPECT_EQ(ostrane::removeExactDuplicates(&list(ostrane::vSeparators)), 1) << "null list";
}

// --- pictures ----------------------------------------------------------------

struct CoverCase {
    const char* name;
    std::int16_t pictureMark;
    int coveredRows;  // of the 100 x 100 picture, by one 100-wide component
    bool pictureStays;
};

TEST_F(OutlineFiltersTest, PicturesCoveredByTextGo) {
    const CoverCase cases[] = {
        {"71 % covered", ostrane::kUnconfirmedPictureMark, 71, false},
        {"exactly 70 % stays", ostrane::kUnconfirmedPictureMark, 70, true},
        {"a confirmed picture stays", ostrane::kConfirmedPictureMark, 100, true},
        {"unmarked picture, covered", 0, 100, false},
    };
    for (const CoverCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        ostrane::releaseOutlines(&list(ostrane::pictures));
        add(ostrane::pictures, {0, 0, 99, 99}, row.pictureMark);
        // Two components whose whole areas count, though one reaches outside.
        add(ostrane::outlines, {0, 0, 99, row.coveredRows - 11});
        add(ostrane::outlines, {0, 95, 99, 104});
        add(ostrane::outlines, {200, 0, 299, 99});  // does not overlap
        EXPECT_EQ(ostrane::dropPicturesCoveredByText(context), 1);
        EXPECT_EQ(count(ostrane::pictures), row.pictureStays ? 1 : 0);
    }
}

TEST_F(OutlineFiltersTest, AreaFigureCoversTheArea) {
    context.areaRect = {10, 20, 300, 400};
    EXPECT_EQ(ostrane::addAreaFigure(context), 1);
    EXPECT_EQ(list(ostrane::pictures), nullptr) << "no components, no figure";

    add(ostrane::outlines, {50, 50, 60, 60});
    EXPECT_EQ(ostrane::addAreaFigure(context), 1);
    ASSERT_EQ(count(ostrane::pictures), 1);
    const Outline& figure = *list(ostrane::pictures)->next;
    EXPECT_EQ(rects(list(ostrane::pictures)), (std::vector<std::string>{"10,20,300,400"}));
    EXPECT_EQ(figure.classCode, ostrane::kAreaKindPicture);
    // Unconfirmed, so dropPicturesCoveredByText can still remove the figure when text covers it.
    EXPECT_EQ(figure.mark, ostrane::kUnconfirmedPictureMark);
    EXPECT_EQ(figure.pixelCount, 0);
}

// Two allocations can fail, the list head and the record. Neither failure may leave anything half
// made: no list in the first case, an empty list in the second.
TEST_F(OutlineFiltersTest, AreaFigureReportsShortMemory) {
    add(ostrane::outlines, {50, 50, 60, 60});
    morvash::failAllocationAt(1);  // the head of the picture list
    EXPECT_EQ(ostrane::addAreaFigure(context), ostrane::kOutOfMemory);
    EXPECT_EQ(list(ostrane::pictures), nullptr);
    ASSERT_EQ(ostrane::ensureOutlineList(&list(ostrane::pictures)), ostrane::kSuccess);
    morvash::failAllocationAt(1);  // the record
    EXPECT_EQ(ostrane::addAreaFigure(context), ostrane::kOutOfMemory);
    EXPECT_EQ(count(ostrane::pictures), 0);
    morvash::failAllocationAt(0);
    EXPECT_EQ(ostrane::addAreaFigure(context), 1);
    EXPECT_EQ(count(ostrane::pictures), 1);
}

// --- ruled lines -------------------------------------------------------------

// A horizontal separator record: left/right x1/x2, top/bottom y1/y2.
struct FragmentCase {
    const char* name;
    Rect separator;
    std::int16_t separatorMark;
    Rect component;
    bool componentStays;
};

// The line at 100 widened by 3 px reaches 103: a piece starting there goes, one starting at 105
// stays. A piece must also be thin and elongated: 5 x 5 is not elongated, and 96 to 103 makes 8
// px, above 7. Columns 0 to 148 are 149 px, one short of a long separator.
TEST_F(OutlineFiltersTest, FragmentsAlongLongSeparatorsGo) {
    // 250 dpi: separators of 15 mm = 150 px; fragments at most 7 px across,
    // widened by 3 px.
    const FragmentCase cases[] = {
        {"flat piece on a horizontal line", {0, 100, 199, 100}, 0, {50, 96, 69, 100}, false},
        {"flat piece 3 px below it", {0, 100, 199, 100}, 0, {50, 103, 69, 107}, false},
        {"flat piece 5 px below it", {0, 100, 199, 100}, 0, {50, 105, 69, 109}, true},
        {"square piece on it", {0, 100, 199, 100}, 0, {50, 98, 54, 102}, true},
        {"piece 8 px high", {0, 100, 199, 100}, 0, {50, 96, 79, 103}, true},
        {"line of 149 px", {0, 100, 148, 100}, 0, {50, 96, 69, 100}, true},
        {"user line", {0, 100, 199, 100}, 1, {50, 96, 69, 100}, true},
        {"upright piece on a vertical line", {100, 0, 100, 199}, 0, {97, 50, 101, 69}, false},
        {"upright piece 5 px right of it", {100, 0, 100, 199}, 0, {105, 50, 109, 69}, true},
    };
    for (const FragmentCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A pass adds to just one separator list, so both must be emptied, or a line from an
        // earlier case could still remove components.
        for (auto id : {ostrane::outlines, ostrane::hSeparators, ostrane::vSeparators}) ostrane::releaseOutlines(&list(id));
        const bool vertical = row.separator.left == row.separator.right;
        add(vertical ? ostrane::vSeparators : ostrane::hSeparators, row.separator, row.separatorMark);
        add(ostrane::outlines, row.component);
        EXPECT_EQ(ostrane::removeFragmentsOnSeparators(context), 1);
        EXPECT_EQ(count(ostrane::outlines), row.componentStays ? 1 : 0);
    }
}

// The same 5 x 5 square that stays among the components in the test above goes from the small
// list. The second record starts at 110, beyond the line's reach of 103.
TEST_F(OutlineFiltersTest, SmallRecordsOnSeparatorsGoWhateverTheirShape) {
    add(ostrane::hSeparators, {0, 100, 199, 100});
    add(ostrane::smallOutlines, {50, 98, 54, 102});   // square, on the line
    add(ostrane::smallOutlines, {60, 110, 64, 114});  // below it
    ostrane::removeFragmentsOnSeparators(context);
    EXPECT_EQ(rects(list(ostrane::smallOutlines)), (std::vector<std::string>{"60,110,64,114"}));
}

struct SegmentCase {
    const char* name;
    // Initialised as x1, x2, y1, y2 after the leading pointer, unlike Rect with left, top, right,
    // bottom.
    RuledLineSegment segment;
    Rect component;
    bool marked;
};

// 98 + 3 = 101 passes the box's left edge 100 and meets it; 97 + 3 = 100 only touches. Upright, 38
// + 3 = 41 passes the top 40 and 37 + 3 does not. The limit of 30 concerns the width for
// horizontal segments, where 100 to 130 is 31, and the height for vertical ones, where 40 to 79 is
// 40; a height of 30 still passes.
TEST_F(OutlineFiltersTest, ComponentsCrossedBySegmentAreMarkedAndUnlinked) {
    // 250 dpi: 0.3 mm of slack is 3 px, so a segment meets a box it ends 2 px
    // short of (touching the widened edge is not meeting); limits of 30 px.
    const SegmentCase cases[] = {
        {"horizontal through a box", {nullptr, 0, 199, 50, 50, 0, 1, nullptr}, {100, 40, 119, 69}, true},
        {"horizontal ending 2 px short of a box", {nullptr, 0, 98, 50, 50, 0, 1, nullptr}, {100, 40, 119, 69}, true},
        {"horizontal ending 3 px short of a box", {nullptr, 0, 97, 50, 50, 0, 1, nullptr}, {100, 40, 119, 69}, false},
        {"horizontal through a box wider than the limit",
         {nullptr, 0, 199, 50, 50, 0, 1, nullptr},
         {100, 40, 130, 69},
         false},
        {"vertical through a box", {nullptr, 110, 110, 0, 199, 0, 1, nullptr}, {100, 40, 119, 69}, true},
        {"vertical ending 2 px above a box", {nullptr, 110, 110, 0, 38, 0, 1, nullptr}, {100, 40, 119, 69}, true},
        {"vertical ending 3 px above a box", {nullptr, 110, 110, 0, 37, 0, 1, nullptr}, {100, 40, 119, 69}, false},
        {"vertical through a box higher than the limit",
         {nullptr, 110, 110, 0, 199, 0, 1, nullptr},
         {100, 40, 119, 79},
         false},
    };
    for (const SegmentCase& row : cases) {
        SCOPED_TRACE(row.name);
        ostrane::releaseOutlines(&list(ostrane::outlines));
        // Unlinking does not free the record, so box stays valid and its class can be read after
        // the call.
        Outline* box = add(ostrane::outlines, row.component);
        const bool vertical = row.segment.x1 == row.segment.x2;
        const int result = vertical ? ostrane::markOutlinesOnSegmentV(row.segment, context, 30)
                                    : ostrane::markOutlinesOnSegmentH(row.segment, context, 30);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(box->classCode, row.marked ? 1 : -1);
        EXPECT_EQ(count(ostrane::outlines), row.marked ? 0 : 1);
        // Linking before the head puts the record at the tail. Without this it would be in no
        // list, and releasing the list would not free it.
        if (row.marked) ostrane::list::linkBefore(list(ostrane::outlines), box);  // as the caller relinks
    }
}

TEST_F(OutlineFiltersTest, SegmentWalkEndsBelowTheSegment) {
    // Components come by top: the first one wholly below the line (10 px or
    // more) ends the walk, so a later one out of order is not looked at.
    const RuledLineSegment line{nullptr, 0, 199, 50, 50, 0, 1, nullptr};
    add(ostrane::outlines, {10, 60, 29, 89});
    // The same segment marks this box in the table above; here it keeps class -1 only because the
    // walk stops at the first component, whose top 60 is 50 + 10. The walk thus relies on the list
    // being sorted by top.
    Outline* late = add(ostrane::outlines, {100, 40, 119, 69});
    ostrane::markOutlinesOnSegmentH(line, context, 30);
    EXPECT_EQ(late->classCode, -1);
    EXPECT_EQ(count(ostrane::outlines), 2);
}

}  // namespace
