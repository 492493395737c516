// The parameter tables at 200, 250 and 400 dpi, against values worked out by
// hand from the tuning tables.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "layout/ruled_line_params.h"
#include "layout/layout_thresholds.h"
#include "layout/resolution_scale.h"
#include "layout/tuning_params.h"
#include "layout/vert_pass_params.h"
#include "layout/vert_seg_params.h"

namespace {

using namespace ostrane;

// The expected values stand in the order of the table's enum, one for each entry, so a new
// enumerator needs a new number at the same place in every row.
struct Resolution {
    std::int16_t dpi;
    std::vector<std::int32_t> expected;
};

// Copies the table into a vector, so that one comparison covers all entries and a failure prints
// them. The table must hold at least count values.
std::vector<std::int32_t> tableOf(const std::int32_t* table, int count) { return {table, table + count}; }

TEST(LayoutParamsTest, LayoutThresholdsFollowTheResolution) {
    // The defaults have to be in place first, because scaling computes from them.
    writeLayoutThresholdDefaults();
    // The factor is dpi / 250, and truncation comes last: 35 tenths give 3.5 x 1.6 = 5.6, so 5 at
    // 400 dpi, where cutting 3.5 to 3 first would give 4. Entries equal in all three rows, such as
    // 3000, do not follow the resolution.
    const Resolution resolutions[] = {
        // s = 0.8: 35 -> 2.8, 3 -> 2.4, 7 -> 5.6, 40/10 -> 3.2, 4 -> 3.2, all truncated.
        {200, {2,  80, 16, 16, 70, 40,  50,   120, 80,  50,  120, 80, 24, 5,   2,   2,  5,  5,   3,  300, 40,
               160, 160, 3000, 95, 2, 56, 120, 120, 330, 80, 150, 20, 3,  4,  100, 300, 60, 155, 200, 130}},
        {250, {3,  80, 20, 20, 70, 40,  50,   120, 100, 50,  120, 100, 30, 7,  3,   3,  7,  7,   4,  300, 40,
               200, 200, 3000, 95, 2, 70, 120, 120, 330, 80, 150, 20, 4,  5,  100, 300, 60, 155, 200, 130}},
        // s = 1.6: 35 -> 5.6, 7 -> 11.2, 3 -> 4.8, 40/10 -> 6.4, 25/10 -> 4, 50/10 -> 8.
        {400, {5,  80, 32, 32, 70, 40,  50,   120, 160, 50,  120, 160, 48, 11, 4,   4,  11, 11,  6,  300, 40,
               320, 320, 3000, 95, 4, 112, 120, 120, 330, 80, 150, 20, 6, 8,  100, 300, 60, 155, 200, 130}},
    };
    for (const Resolution& r : resolutions) {
        SCOPED_TRACE(r.dpi);
        scaleLayoutThresholds(1, r.dpi);
        EXPECT_EQ(tableOf(layoutThresholds, kLayoutThresholdCount), r.expected);
        scaleLayoutThresholds(1, r.dpi);  // always from the defaults, never from the last values
        EXPECT_EQ(tableOf(layoutThresholds, kLayoutThresholdCount), r.expected);
    }
    // A resolution of 0 makes the factor 0: lengths collapse to 0 while percentages keep their
    // defaults.
    scaleLayoutThresholds(1, 0);
    EXPECT_EQ(layoutThresholds[minCharWidth], 0);
    EXPECT_EQ(layoutThresholds[maxAspectPercent], 3000);
}

TEST(LayoutParamsTest, VerticalPassConstantsFollowTheResolution) {
    initLayPassParams();
    // The rows run one after another on the same table, so they also show that scaling does not
    // build on the last result: 70 becomes 28 at 100 dpi, and the next row needs 70 x 0.8 = 56,
    // not 28 x 0.8 = 22.
    const Resolution resolutions[] = {
        {100, {1, 1, 28, 80, 120, 370, 150, 60, 20, 1, 2, 100, 300, 60, 155, 125, 200}},
        {200, {3, 2, 56, 80, 120, 370, 150, 60, 20, 3, 4, 100, 300, 60, 155, 125, 200}},
        {250, {4, 2, 70, 80, 120, 370, 150, 60, 20, 4, 5, 100, 300, 60, 155, 125, 200}},
        {400, {6, 4, 112, 80, 120, 370, 150, 60, 20, 6, 8, 100, 300, 60, 155, 125, 200}},
    };
    for (const Resolution& r : resolutions) {
        SCOPED_TRACE(r.dpi);
        scaleLayPassParams(r.dpi);
        EXPECT_EQ(tableOf(vertPassParams, kVertPassParamCount), r.expected);
    }
}

TEST(LayoutParamsTest, RuledLineParametersFollowTheResolution) {
    initRuledLineParams();
    // Entries 0, 5 and 11 stay at 4, 40 and 40; the others scale and are truncated, as 12 x 0.8 =
    // 9.6 gives 9 and 12 x 1.6 = 19.2 gives 19.
    const Resolution resolutions[] = {
        {200, {4, 32, 16, 9, 48, 40, 8, 32, 9, 16, 48, 40, 8}},
        {250, {4, 40, 20, 12, 60, 40, 10, 40, 12, 20, 60, 40, 10}},
        {400, {4, 64, 32, 19, 96, 40, 16, 64, 19, 32, 96, 40, 16}},
    };
    for (const Resolution& r : resolutions) {
        SCOPED_TRACE(r.dpi);
        scaleRuledLineParams(r.dpi);
        EXPECT_EQ(tableOf(ruledLineParams, kRuledLineParamCount), r.expected);
    }
}

TEST(LayoutParamsTest, VerticalSegmentationResetRestoresTheDefaults) {
    initVertSegParams();
    // No default is -1, so an entry that the reset left out would show up in the comparison.
    for (std::int32_t& v : vertSegParams) v = -1;
    resetVertSegParams();
    EXPECT_EQ(tableOf(vertSegParams, kVertSegParamCount),
              (std::vector<std::int32_t>{105, 20, 7, 10, 40, 45, 30, 70, 125, 115, 135, 100, 30, 30}));
}

TEST(LayoutParamsTest, MillimetreLengths) {
    // A millimetre is dpi x 4 / 100 pixels, which takes the inch as 25 mm: 400 dpi gives 16, and
    // 200 dpi gives 8, so 24 for 3 mm.
    EXPECT_EQ(millimetresToPixels(400, 1), 16);
    EXPECT_EQ(millimetresToPixels(200, 3), 24);
    // The fraction must survive until the end: 12 / 10 cut to 1 before multiplying would give 5.
    EXPECT_EQ(tenthMillimetresToPixels(300, 5), 6);  // 300 x 4 / 100 / 10 x 5 = 6
    EXPECT_EQ(tenthMillimetresToPixels(250, 25), 25);
}

// Every table entry names the enumerator that indexes it, once, and says why
// it is there; a table out of step with its enum would read wrong entries.
TEST(LayoutParamsTest, EveryTuningTableNamesItsEntriesInEnumOrder) {
    struct Table {
        const char* name;
        std::span<const TuningParam> params;
        std::size_t count;
        std::vector<std::pair<int, std::string>> anchors;  // index, enumerator
    };
    // Anchors pair an enumerator's value with its spelling. An entry inserted or left out ahead of
    // an anchor moves the name off its index, even if another change keeps the total count right.
    // Renaming an anchored enumerator means changing its string here as well.
    const Table tables[] = {
        {"layout thresholds", layoutThresholdTable(), kLayoutThresholdCount,
         {{minComponentSize, "minComponentSize"}, {pictureMinWidth, "pictureMinWidth"},
          {wideBlockPercent, "wideBlockPercent"}}},
        {"ruled lines", ruledLineParamTable(), kRuledLineParamCount,
         {{hDarkBytePixels, "hDarkBytePixels"}, {vJoinGap, "vJoinGap"},
          {templateCrossToleranceY, "templateCrossToleranceY"}}},
        {"vertical passes", vertPassParamTable(), kVertPassParamCount,
         {{vTinyCharSize, "vTinyCharSize"}, {vFieldGapWidthPercent, "vFieldGapWidthPercent"}}},
        {"vertical segmentation", vertSegParamTable(), kVertSegParamCount,
         {{vSegMergeWidestPercent, "vSegMergeWidestPercent"}, {vSegNarrowPiecePercent, "vSegNarrowPiecePercent"},
          {vSegUnread13, "vSegUnread13"}}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.params.size(), t.count);
        std::set<std::string> names;
        for (const TuningParam& p : t.params) {
            // The insertion reports false for a name already in the set, which catches an entry
            // copied without being renamed.
            EXPECT_TRUE(names.insert(p.name).second) << p.name;
            EXPECT_GT(std::string(p.reason).size(), 0U) << p.name;
        }
        for (const auto& [index, name] : t.anchors) EXPECT_EQ(t.params[index].name, name);
    }
}

// Percentages and counts are the same at every resolution; lengths follow it.
TEST(LayoutParamsTest, UnitDecidesTheResolutionScaling) {
    // All rows start from 50 with the factor 400 / 250 = 1.6: pixels give 80, tenths of a pixel 5
    // x 1.6 = 8, and percentages and counts stay at 50.
    const struct {
        Unit unit;
        std::int32_t at400;
    } rows[] = {{Unit::Percent, 50}, {Unit::Count, 50}, {Unit::Pixels, 80}, {Unit::TenthPixels, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.unit));
        EXPECT_EQ(scaleTuningValue(50, row.unit, resolutionFactor(400)), row.at400);
    }
}

}  // namespace
