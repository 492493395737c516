// Enlargement of low-resolution pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "layout/image/bitimage.h"
#include "idrava_image.h"
#include "test_images.h"

namespace {

// Below 250 dpi the factor is 320 / dpi, with 4.0 as the ceiling: 60 dpi would give 5.33 and gets
// 4.0. From 250 on it is 1.0, so the factor jumps from about 1.29 at 249 straight to 1.
TEST(Upscale, FactorByResolution) {
    const struct {
        int dpi;
        double factor;
    } rows[] = {{200, 1.6}, {249, 320.0 / 249}, {250, 1.0}, {600, 1.0}, {60, 4.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dpi);
        EXPECT_DOUBLE_EQ(ostrane::upscaleFactorFor(row.dpi), row.factor);
    }
}

// The enlargement takes all three images whatever the page kind; those a test does not fill are
// passed in empty.
struct PageSet {
    OwnedImage binary, gray, colour;
};

// At 200 dpi the factor is 1.6, so 30 x 50 becomes 48 x 80. The black area from (5, 5) to (20, 40)
// grows to roughly (8, 8) to (33, 65), with the probed pixel well inside.
TEST(Upscale, BinaryPageIsEnlarged) {
    PageSet page;
    makeBinary(page.binary, 4, 50, 30);
    ostrane::fillImageRect(page.binary.get(), {5, 5, 20, 40});
    double factor = 0;
    ASSERT_EQ(ostrane::upscalePageImages(200, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kBinaryPage, 1, 0, &factor),
              1);
    EXPECT_DOUBLE_EQ(factor, 1.6);
    EXPECT_EQ(page.binary->width, 48);
    EXPECT_EQ(page.binary->height, 80);
    EXPECT_TRUE(pixelOf(page.binary.info, 20, 40));
}

TEST(Upscale, GrayPageIsEnlargedAndBinarisedAgain) {
    PageSet page;
    makeGray(page.gray, 40, 40, 220);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) grayAt(page.gray.info, x, y) = 20;
    // This binary page is entirely white, so the black pixel found at (40, 40) afterwards can only
    // come from binarising the gray page again.
    makeBinary(page.binary, 8, 40, 40);
    double factor = 0;
    ASSERT_EQ(ostrane::upscalePageImages(160, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kGrayPage, 0, 99, &factor),
              1);
    // 320 / 160 = 2, which moves the dark square from 10..29 to 20..59 in both directions.
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_EQ(page.gray->width, 80);
    EXPECT_EQ(page.binary->width, 80);
    EXPECT_EQ(page.binary->bitsPerPixel, 1);
    EXPECT_TRUE(pixelOf(page.binary.info, 40, 40));
    EXPECT_FALSE(pixelOf(page.binary.info, 5, 5));
}

// Only the colour image is filled, so the gray and binary pages have to be derived from it. The
// input is 24 bits deep and the enlarged colour comes back with 8.
TEST(Upscale, ColourPageGivesGrayBinaryAndEightBitColour) {
    PageSet page;
    OwnedImage gray;
    makeGray(gray, 40, 40, 220);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) grayAt(gray.info, x, y) = 20;
    ASSERT_EQ(Convert8BitImageTo24BitImage(gray.get(), page.colour.get()), 1);
    double factor = 0;
    ASSERT_EQ(ostrane::upscalePageImages(200, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kColourPage, 1, 0, &factor),
              1);
    EXPECT_EQ(page.colour->bitsPerPixel, 8);
    EXPECT_EQ(page.colour->width, 64);
    EXPECT_EQ(page.gray->width, 64);
    EXPECT_EQ(page.binary->width, 64);
    // 32 / 1.6 = 20, the middle of the dark square at 10..29.
    EXPECT_TRUE(pixelOf(page.binary.info, 32, 32));
}

// The page set of a colour page keeps its colour with a small palette and
// its gray page made from the full colour. Enlarged, the gray page keeps its
// levels: made again from the palette colour, paper grain between two
// palette levels would become a few steps that the threshold map reads as
// ink and paper.
TEST(Upscale, ColourPageKeepsTheLevelsOfItsGrayPage) {
    // The columns run from 190 to 229, one level apart, and all rows are alike, so a single row of
    // the result is enough to judge by.
    constexpr int kFirstLevel = 190;
    constexpr int kLevels = 40;  // one a column
    PageSet page;
    makeGray(page.gray, kLevels, 20, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kLevels; ++x) grayAt(page.gray.info, x, y) = static_cast<std::uint8_t>(kFirstLevel + x);
    OwnedImage fullColour;
    ASSERT_EQ(Convert8BitImageTo24BitImage(page.gray.get(), fullColour.get()), 1);
    // The page set receives only the 8-bit colour; the 24-bit image serves as a step between and
    // is not passed on.
    ASSERT_EQ(Convert24BitColorImageTo8BitColorImage(fullColour.get(), page.colour.get()), 1);
    double factor = 0;
    ASSERT_EQ(ostrane::upscalePageImages(160, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kColourPage, 1, 0, &factor),
              1);
    ASSERT_EQ(page.gray->width, 2 * kLevels);
    std::set<int> levels;
    for (int x = 0; x < page.gray->width; ++x) {
        const int level = grayAt(page.gray.info, x, 20);
        levels.insert(level);
        // Each enlarged column lies within a level of the columns it came from.
        EXPECT_NEAR(level, kFirstLevel + x / 2, 1) << "column " << x;
    }
    // The tolerance above would let three neighbouring levels merge into their middle one, leaving
    // about 14 of 40. Counting the distinct levels rules that out.
    EXPECT_GE(levels.size(), static_cast<std::size_t>(kLevels));
}

// 300 dpi counts as success with nothing to do: the result is 1, the factor is written as 1.0 and
// the page keeps its height. A resolution of 0 stands for no estimate and gives 0 instead.
TEST(Upscale, HighResolutionOrNoEstimateScalesNothing) {
    PageSet page;
    makeBinary(page.binary, 4, 10);
    double factor = 0;
    EXPECT_EQ(ostrane::upscalePageImages(300, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kBinaryPage, 1, 0, &factor),
              1);
    EXPECT_EQ(factor, 1.0);
    EXPECT_EQ(page.binary->height, 10);
    EXPECT_EQ(ostrane::upscalePageImages(0, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kBinaryPage, 1, 0, &factor),
              0);
}

// A 1-bit source is turned down with 0, and the destination is left without a buffer.
TEST(GrayConversion, DepthsWithoutAConversionGiveZero) {
    OwnedImage binary, gray;
    makeBinary(binary, 4, 4);
    EXPECT_EQ(ostrane::convertToGrayImage(binary.get(), gray.get()), 0);
    EXPECT_EQ(gray->bits, nullptr);
}

}  // namespace
