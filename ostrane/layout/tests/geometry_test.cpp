// Free rotation and the zooms of 1-bit images, the slope thresholds and the
// skew estimator.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "layout/image/bitimage.h"
#include "layout/image/geometry.h"
#include "layout/skew/skew.h"
#include "test_images.h"

namespace {

using namespace ostrane;

TEST(GeometryRotateTest, NoAngleWithoutResizeGivesTheSameImage) {
    OwnedImage image;
    makeRandomBinary(image, 6, 40, 11);
    OwnedImage rotated;
    ASSERT_EQ(rotateImageNearest(rotated.get(), image.get(), 0.0, 0), 1);
    ASSERT_EQ(rotated->bytesPerRow, image->bytesPerRow);
    ASSERT_EQ(rotated->height, image->height);
    EXPECT_EQ(rowsOf(rotated.info, 0, 0, 48, 40), rowsOf(image.info, 0, 0, 48, 40));
}

TEST(GeometryRotateTest, ResizedQuarterTurnHoldsTheWholeImage) {
    OwnedImage image;
    makeBinary(image, 16, 50);  // 128 x 50
    OwnedImage rotated;
    ASSERT_EQ(rotateImageNearest(rotated.get(), image.get(), 90.0, 1), 1);
    EXPECT_EQ(rotated->bytesPerRow, 8);  // trunc((50 + 0.5) / 8 + 0.5) = 6, raised to 8
    EXPECT_EQ(rotated->height, 128);
    EXPECT_EQ(rotated->width, 64);
}

// A horizontal bar turned counter-clockwise by a quarter turn stands upright,
// and by a small angle rises to the right by that angle.
TEST(GeometryRotateTest, PositiveAnglesTurnCounterClockwise) {
    OwnedImage image;
    makeBinary(image, 32, 256);  // 256 x 256
    for (int x = 28; x < 228; ++x)
        for (int y = 126; y < 130; ++y) setPixelOf(image.info, x, y);
    struct Row {
        const char* name;
        double degrees;
    };
    for (const Row row : {Row{"quarter", 90.0}, Row{"five", 5.0}, Row{"minus eight", -8.0}}) {
        SCOPED_TRACE(row.name);
        for (const bool smooth : {false, true}) {
            OwnedImage rotated;
            ASSERT_EQ((smooth ? rotateImageSmooth : rotateImageNearest)(rotated.get(), image.get(), row.degrees, 0), 1);
            // The ink's ends: leftmost and rightmost black columns, and their rows.
            int leftX = -1, leftY = 0, rightX = -1, rightY = 0;
            for (int x = 0; x < 256; ++x)
                for (int y = 0; y < 256; ++y)
                    if (pixelOf(rotated.info, x, y)) {
                        if (leftX < 0) leftX = x, leftY = y;
                        rightX = x, rightY = y;
                    }
            ASSERT_GE(leftX, 0);
            if (row.degrees == 90.0) {
                EXPECT_LE(rightX - leftX, 6) << "the bar stands upright";
                continue;
            }
            const double rise = std::atan2(leftY - rightY, rightX - leftX) * 180 / std::numbers::pi;
            EXPECT_NEAR(rise, row.degrees, 1.0);
        }
    }
}

TEST(GeometryRotateTest, InPlaceRotationReplacesTheBits) {
    OwnedImage image;
    makeRandomBinary(image, 8, 64, 3, 20);
    const int before = blackPixelCount(image.info);
    ASSERT_EQ(rotateImageByAngle(image.get(), 30.0, 1), 1);
    EXPECT_GT(image->height, 64);
    EXPECT_NEAR(blackPixelCount(image.info), before, before * 0.2) << "the ink is kept, not lost or multiplied";
}

TEST(GeometryZoomTest, NearestZoomByOneAndByHalf) {
    OwnedImage image;
    makeRandomBinary(image, 4, 20, 5);
    image->width = 32;
    OwnedImage same;
    ASSERT_EQ(zoomImageByRound(same.get(), image.get(), 1.0, 1.0), 1);
    EXPECT_EQ(rowsOf(same.info, 0, 0, 32, 20), rowsOf(image.info, 0, 0, 32, 20));
    OwnedImage half;
    ASSERT_EQ(zoomImageByRound(half.get(), image.get(), 0.5, 1.0), 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x) {
            const int from = static_cast<int>(x / 0.5 + 0.5);
            ASSERT_EQ(pixelOf(half.info, x, y), pixelOf(image.info, from, y)) << x << "," << y;
        }
}

TEST(GeometryZoomTest, SplineZoomOfIsolatedPixelsIsEmpty) {
    OwnedImage image;
    makeBinary(image, 4, 16);
    setPixelOf(image.info, 3, 3);
    setPixelOf(image.info, 10, 9);
    OwnedImage zoomed;
    ASSERT_EQ(zoomImageBySpline(zoomed.get(), image.get(), 31, 2.0, 2.0), 1);
    EXPECT_EQ(zoomed->bits, nullptr);
    EXPECT_EQ(zoomed->height, 0);
}

// A ring doubled in size keeps its hole; a filled disk is filled.
TEST(GeometryZoomTest, SplineZoomKeepsHolesAndFillsShapes) {
    OwnedImage image;
    makeBinary(image, 8, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double r = std::hypot(x - 20, y - 20);
            if (r <= 14 && r >= 8) setPixelOf(image.info, x, y);  // ring
            if (std::hypot(x - 48, y - 48) <= 8) setPixelOf(image.info, x, y);  // disk
        }
    OwnedImage zoomed;
    ASSERT_EQ(zoomImageBySpline(zoomed.get(), image.get(), 63, 2.0, 2.0), 1);
    ASSERT_NE(zoomed->bits, nullptr);
    // The canvas starts at the ring's left and top edge (6 x 2 = 12).
    const int shift = 12;
    EXPECT_FALSE(pixelOf(zoomed.info, 40 - shift, 40 - shift)) << "the ring's hole";
    EXPECT_TRUE(pixelOf(zoomed.info, 40 - shift, 62 - shift)) << "the ring's band";
    EXPECT_TRUE(pixelOf(zoomed.info, 96 - shift, 96 - shift)) << "the disk's centre";
    EXPECT_FALSE(pixelOf(zoomed.info, 70 - shift, 70 - shift)) << "between ring and disk";
}

TEST(SlopeThresholdTest, WorkingValuesScaleWithResolution) {
    writeSlopeThresholdDefaults();
    struct Row {
        int dpi;
        std::vector<int> expected;
    };
    for (const Row& row : {Row{100, {36, 25, 1, 40, 80, 80, 12}}, Row{400, {144, 25, 1, 160, 320, 320, 48}}}) {
        SCOPED_TRACE(row.dpi);
        EXPECT_EQ(normalizeSlopeThresholds(1.0, row.dpi), row.expected[6]);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(slopeThreshold(i + 1), row.expected[static_cast<std::size_t>(i)]);
    }
}

TEST(SkewEstimatorTest, FindsTheLineAngleAndNeedsEnoughPoints) {
    struct Row {
        const char* name;
        double degrees;  // of the line, falling to the right when positive
        int points;
        int result;
    };
    for (const Row& row : {Row{"level line", 0.0, 12, 1}, Row{"falling", 4.0, 40, 1}, Row{"rising", -7.5, 40, 1},
                           Row{"too few in a bin", 0.0, 5, 0}}) {
        SCOPED_TRACE(row.name);
        std::vector<SkewPoint> points;
        const double t = std::tan(row.degrees * std::numbers::pi / 180);
        for (int i = 0; i < row.points; ++i) points.push_back({100 + 40 * i, 500 + static_cast<int>(std::lround(40 * i * t))});
        double angle = 99;
        EXPECT_EQ(estimateSkewFromPoints(&angle, points, 60, 120, 0.1), row.result);
        EXPECT_NEAR(angle, row.result == 1 ? row.degrees : 0.0, 0.15);
    }
    double untouched = 99;
    EXPECT_EQ(estimateSkewFromPoints(&untouched, {{1, 1}}, 60, 120, 0.1), 0);
    EXPECT_EQ(untouched, 99) << "fewer than two points leave the angle alone";
}

// Eight lines of 30 character centres, 60 px apart, that scatter by up to
// 3 px across their line (small kana, marks, a coarse scan): the lines'
// bands gather them at any turn of the range; centres strewn without lines
// give no angle.
TEST(SkewEstimatorTest, LineAngleOfScatteredCentres) {
    constexpr int kLines = 8;
    constexpr int kPerLine = 30;
    constexpr int kCharacterSize = 40;  // px: bands of a quarter of it
    // The scatter across the line, repeating: -3..3 px.
    const std::array<int, 7> scatter = {0, 3, -2, 1, -3, 2, -1};
    struct Row {
        const char* name;
        double degrees;  // of the lines, falling to the right when positive
    };
    for (const Row& row : {Row{"level", 0.0}, Row{"rising 0.3", -0.3}, Row{"falling 4", 4.0}, Row{"rising 9.6", -9.6}}) {
        SCOPED_TRACE(row.name);
        const double r = row.degrees * std::numbers::pi / 180;
        std::vector<SkewPoint> points;
        for (int line = 0; line < kLines; ++line) {
            for (int i = 0; i < kPerLine; ++i) {
                const double along = 45.0 * i;
                const double across = 60.0 * line + scatter[static_cast<std::size_t>(i + line) % scatter.size()];
                points.push_back({static_cast<int>(std::lround(200 + along * std::cos(r) - across * std::sin(r))),
                                  static_cast<int>(std::lround(300 + along * std::sin(r) + across * std::cos(r)))});
            }
        }
        double angle = 99;
        ASSERT_EQ(estimateLineAngle(&angle, points, 60, 120, kCharacterSize / 4), 1);
        EXPECT_NEAR(angle, row.degrees, 0.1);
    }
    // Points strewn at random: about as full at every angle.
    std::vector<SkewPoint> strewn;
    std::uint32_t state = 12345;
    for (int i = 0; i < kLines * kPerLine; ++i) {
        state = state * 1103515245u + 12345u;
        const int x = static_cast<int>(state >> 16) % 1400;
        state = state * 1103515245u + 12345u;
        const int y = static_cast<int>(state >> 16) % 1400;
        strewn.push_back({x, y});
    }
    double angle = 99;
    EXPECT_EQ(estimateLineAngle(&angle, strewn, 60, 120, kCharacterSize / 4), 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(estimateLineAngle(&angle, {{1, 1}, {5, 1}}, 60, 120, kCharacterSize / 4), 0) << "too few points";
}

}  // namespace
