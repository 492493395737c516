// Character size, character gaps and the robust averages behind them.
#include <gtest/gtest.h>

#include <vector>

#include "layout/components/layout_charsize.h"
#include "morvash_testing.h"
#include "strings_fixture.h"

namespace {

using namespace strings_test;
using ostrane::histogramMode;
using ostrane::robustTypicalValue;
using ostrane::trimmedMean;

struct AverageCase {
    const char* name;
    std::vector<int> values;
    int expected;
    double fraction;
};

TEST(RobustAverage, TrimsOutliersAndReportsAgreement) {
    std::vector<int> high(101, 400);
    high.push_back(395);  // inside the window of bin 19 (370..420) but beyond one sd
    high.push_back(900);
    std::vector<int> crowd(120, 20);
    for (int i = 0; i < 30; ++i) crowd.push_back(21);
    crowd.push_back(300);  // far from the fullest bin; the 21s lie beyond one sd (0)
    const AverageCase cases[] = {
        // mean 20, sd trunc(sqrt(1945 / 4)) = 22: 60 lies outside [-2, 42]
        {"outlier above", {10, 10, 11, 12, 60}, 10, 0.8},
        {"equal values", {7, 7, 7}, 7, 1.0},
        // over 100 values all at 400 or more: every bin empty, bin 19 wins
        {"values beyond the histogram", high, 400, 101.0 / 103.0},
        // bin 1 (20..39) is fullest: window 10..60, 300 is left out
        {"histogram outlier", crowd, 20, 120.0 / 151.0},
    };
    for (const AverageCase& row : cases) {
        SCOPED_TRACE(row.name);
        double fraction = -1;
        EXPECT_EQ(robustTypicalValue(row.values.data(), static_cast<int>(row.values.size()), &fraction), row.expected);
        EXPECT_DOUBLE_EQ(fraction, row.fraction);
    }
}

TEST(RobustAverage, SingleValueIsTheResult) {
    const int value = 42;
    double fraction = -1;
    EXPECT_EQ(trimmedMean(&value, 1, &fraction), 42);
    EXPECT_EQ(histogramMode(&value, 1, &fraction), 42);
    EXPECT_EQ(fraction, -1) << "a single value leaves the fraction alone";
}

TEST(RobustAverage, SwitchesToTheHistogramAbove100Values) {
    // A crowd at 20 px and three smaller clusters at 100, 120 and 140 px: the
    // trimmed mean keeps the crowd and two clusters, the histogram only the crowd.
    auto sample = [](int crowd) {
        std::vector<int> values(crowd, 20);
        for (int v : {100, 120, 140}) values.insert(values.end(), 17, v);
        return values;
    };
    double fraction = 0;
    const std::vector<int> hundred = sample(49), hundredOne = sample(50);
    EXPECT_EQ(robustTypicalValue(hundred.data(), 100, &fraction), 56);  // (49 x 20 + 17 x 100 + 17 x 120) / 83
    EXPECT_EQ(robustTypicalValue(hundredOne.data(), 101, &fraction), 20);
    EXPECT_DOUBLE_EQ(fraction, 50.0 / 101.0);
}

class CharSizeTest : public LayoutTest {};

TEST_F(CharSizeTest, ThreeBoxesAreAcceptedByTheLoosestPass) {
    for (int i = 0; i < 3; ++i) appendOutlineList(&list(ostrane::outlines), {i * 50, 0, i * 50 + 29, 29});
    context.charWidth = context.charHeight = 0;
    ASSERT_EQ(ostrane::estimateCharSize(context, ostrane::layoutThresholds[ostrane::charAspectTolerance]), 1);
    EXPECT_EQ(context.charWidth, 30);
    EXPECT_EQ(context.charHeight, 30);
}

TEST_F(CharSizeTest, OutliersLoseTheirFlagAndDoNotMoveTheSize) {
    // 20 characters of 30 x 32 and 32 x 30, two wide ones and a tiny one.
    for (int i = 0; i < 20; ++i) {
        const int w = i % 2 == 0 ? 30 : 32, h = i % 2 == 0 ? 32 : 30;
        appendOutlineList(&list(ostrane::outlines), {i * 40, 0, i * 40 + w - 1, h - 1});
    }
    Outline* wide = appendOutlineList(&list(ostrane::outlines), {0, 100, 59, 139});
    appendOutlineList(&list(ostrane::outlines), {100, 100, 159, 139});
    ASSERT_EQ(ostrane::estimateCharSize(context, 80), 1);
    EXPECT_EQ(context.charWidth, 31);
    EXPECT_EQ(context.charHeight, 31);
    EXPECT_EQ(wide->classCode, -1);
}

TEST_F(CharSizeTest, EmptyAndSingleOutline) {
    EXPECT_EQ(ostrane::estimateCharSize(context, 80), 0);
    appendOutlineList(&list(ostrane::outlines), {5, 5, 500, 8});  // whatever its size
    ASSERT_EQ(ostrane::estimateCharSize(context, 80), 1);
    EXPECT_EQ(context.charWidth, 496);
    EXPECT_EQ(context.charHeight, 4);
}

TEST_F(CharSizeTest, DuplicateSmallComponentsAreRemovedLargeOnesKept) {
    // 2 mm at 250 dpi is 20 px.
    appendOutlineList(&list(ostrane::outlines), {0, 0, 9, 9});
    appendOutlineList(&list(ostrane::outlines), {30, 0, 79, 49});
    appendOutlineList(&list(ostrane::outlines), {0, 0, 9, 9});      // duplicate after a large one
    appendOutlineList(&list(ostrane::outlines), {30, 0, 79, 49});   // large duplicate: kept
    appendOutlineList(&list(ostrane::outlines), {100, 0, 120, 20});  // 21 px: not small
    appendOutlineList(&list(ostrane::outlines), {100, 0, 120, 20});
    EXPECT_EQ(ostrane::removeDuplicateSmallOutlines(context), 5);
}

TEST_F(CharSizeTest, GapsOfAnEvenTypewriterPage) {
    addPicture(&list(ostrane::outlines), {"##########", "##########", "#####  ###"});
    ostrane::setOutlineClass(list(ostrane::outlines), 1);
    double fraction = 0;
    ASSERT_EQ(ostrane::estimateGapH(context, 70, &fraction), 1);
    EXPECT_EQ(context.gapH, kGapH);
    EXPECT_DOUBLE_EQ(fraction, 1.0);
    ASSERT_EQ(ostrane::estimateGapV(context, 70, &fraction), 1);
    EXPECT_EQ(context.gapV, kGapV);

    double residual = 0;
    ASSERT_EQ(ostrane::estimateGapHWithBaseline(context, 70, &fraction, &residual), 1);
    EXPECT_DOUBLE_EQ(residual, 0.0) << "boxes on one baseline";
}

TEST_F(CharSizeTest, NoNeighboursGiveNoGap) {
    appendOutlineList(&list(ostrane::outlines), {0, 0, 19, 29})->classCode = 1;
    appendOutlineList(&list(ostrane::outlines), {500, 500, 519, 529})->classCode = 1;
    double fraction = 1, residual = 0;
    context.gapH = 77;
    EXPECT_EQ(ostrane::estimateGapH(context, 70, &fraction), 0);
    EXPECT_EQ(fraction, 0);
    EXPECT_EQ(context.gapH, 77);
    EXPECT_EQ(ostrane::estimateGapVWithBaseline(context, 70, &fraction, &residual), 0);
    EXPECT_EQ(residual, -1);
}

TEST_F(CharSizeTest, FewFlaggedBoxesBringInTheSecondPass) {
    // No box is flagged, so the first pass keeps no gap, fewer than one in ten
    // boxes: the second pass measures all boxes of half a character or more.
    addPicture(&list(ostrane::outlines), {"######### #"});
    ostrane::setOutlineClass(list(ostrane::outlines), -1);
    double fraction = 0;
    ASSERT_EQ(ostrane::estimateGapH(context, 70, &fraction), 1);
    EXPECT_EQ(context.gapH, kGapH);  // the lone box's gap of 30 is trimmed
}

TEST_F(CharSizeTest, GapBufferFailureIsReported) {
    addPicture(&list(ostrane::outlines), {"##"});
    double fraction = 0;
    morvash::failAllocationAt(1);
    EXPECT_EQ(ostrane::estimateGapH(context, 70, &fraction), ostrane::kOutOfMemory);
}

}  // namespace
