// Line measures from the recognised boxes: the few-box rules, short lines of
// automatic areas, and the width taken from the widest stable box.
#include <gtest/gtest.h>

#include "cpict_info.h"
#include "hseg_fixtures.h"
#include "recognition/hseg_measures.h"

namespace {

using recognition_test::FakeEngine;
using recognition_test::SegFixture;
using namespace ostrane;

// Double-byte Shift-JIS codes, one for each kind of character that the pitch rule tells apart.
constexpr std::uint16_t kKanji = 0x88A0;
constexpr std::uint16_t kHiragana = 0x82A0;

struct Expected {
    int width, height, gap, pitch, unsettled;
};

// Reads the values back from the line itself, where the estimate leaves them. The order must match
// the fields of Expected, which are filled by position.
Expected measuresOf(const SegFixture& f) {
    const FldLine& l = f.line;
    return {l.lineValues[kLineCharWidth], l.lineValues[kLineCharHeight], l.lineValues[kLineCharGap],
            l.lineValues[kLineCharPitch], l.lineValues[kLineUnsettledPitch]};
}

void expectMeasures(const SegFixture& f, const Expected& e) {
    const Expected got = measuresOf(f);
    EXPECT_EQ(got.width, e.width);
    EXPECT_EQ(got.height, e.height);
    EXPECT_EQ(got.gap, e.gap);
    EXPECT_EQ(got.pitch, e.pitch);
    EXPECT_EQ(got.unsettled, e.unsettled);
}

// All measures start at 0, so the results come from the box alone: columns 0 to 29 give width 30,
// rows 0 to 35 give height 36, half the width is the gap 15, and 30 + 15 is the pitch.
TEST(HsegMeasures, OneBoxGivesItsWidthHalfGapAndPitch) {
    FakeEngine engine;
    SegFixture f({0, 0, 99, 39}, 0, 0, 0);
    f.box({0, 0, 29, 35}, 800);
    ASSERT_EQ(estimateLineMeasures(f.seg), 1);
    expectMeasures(f, {30, 36, 15, 45, 0});
}

// The boxes are 26, 34 and 18 high. The tallest gives both height and width, although no box is
// wider than 30, and the pitch is 34 + 6 = 40.
TEST(HsegMeasures, FewBoxesTakeTheTallestHeight) {
    FakeEngine engine;
    SegFixture f({0, 0, 199, 39}, 0, 0, 6);  // the scaled gap stays
    f.box({0, 5, 19, 30}, 800);
    f.box({30, 0, 59, 33}, 800);
    f.box({70, 8, 89, 25}, 800);
    ASSERT_EQ(estimateLineMeasures(f.seg), 1);
    expectMeasures(f, {34, 34, 6, 40, 0});
}

// The line is 300 pixels long, so it counts as short. Its rows 0 to 39 give 40 for both measures,
// overriding the box width of 30.
TEST(HsegMeasures, ShortLineOfAnAutomaticAreaTakesTheLineHeight) {
    FakeEngine engine;
    CPICT_INFO image{};
    image.xDpi = 300;  // lines shorter than 360 pixels are short
    SegFixture f({0, 0, 299, 39}, 0, 0, 0);
    f.seg.image = &image;
    f.attr.areaType = 255;
    for (int i = 0; i < 8; ++i) f.box({35 * i, 0, 35 * i + 29, 39}, 800);
    ASSERT_EQ(estimateLineMeasures(f.seg), 1);
    EXPECT_EQ(measuresOf(f).width, 40);
    EXPECT_EQ(measuresOf(f).height, 40);
    EXPECT_EQ(measuresOf(f).unsettled, 0);
}

TEST(HsegMeasures, WidestStableBoxSetsWidthGapAndPitch) {
    struct Row {
        const char* name;
        std::uint16_t widestCode;
        Expected expected;
    } rows[] = {
        // The widest box (34 wide) sits 8 pixels after its predecessor's right edge.
        {"a kanji leaves the pitch unsettled", kKanji, {34, 36, 9, 43, 1}},
        {"a kana settles the pitch", kHiragana, {34, 36, 9, 43, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeEngine engine;
        SegFixture f({0, 0, 499, 39}, 0, 0, 0);
        for (int i = 0; i < 8; ++i) f.box({40 * i, 2, 40 * i + 29, 37}, 800, kKanji);
        // The last regular box ends at column 309, so this one starts 8 further on. Its columns
        // 317 to 350 make it 34 wide, and with the expected gap of 9 the pitch is 43.
        f.box({317, 2, 350, 37}, 800, row.widestCode);
        ASSERT_EQ(estimateLineMeasures(f.seg), 1);
        expectMeasures(f, row.expected);
        // Each box scores 800, and 1.7 times that is 1360, replacing the fixture's preset 1100.
        EXPECT_EQ(f.line.lineValues[kLineScoreLimit], 1360) << "1.7 times the tallest box's score";
    }
}

}  // namespace
