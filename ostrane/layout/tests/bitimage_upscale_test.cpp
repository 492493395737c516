// Enlargement of low-resolution pages.
#include <gtest/gtest.h>

#include "layout/image/bitimage.h"
#include "idrava_image.h"
#include "test_images.h"

namespace {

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

struct PageSet {
    OwnedImage binary, gray, colour;
};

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
    makeBinary(page.binary, 8, 40, 40);
    double factor = 0;
    ASSERT_EQ(ostrane::upscalePageImages(160, page.binary.get(), page.gray.get(), page.colour.get(),
                                         ostrane::kGrayPage, 0, 99, &factor),
              1);
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_EQ(page.gray->width, 80);
    EXPECT_EQ(page.binary->width, 80);
    EXPECT_EQ(page.binary->bitsPerPixel, 1);
    EXPECT_TRUE(pixelOf(page.binary.info, 40, 40));
    EXPECT_FALSE(pixelOf(page.binary.info, 5, 5));
}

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
    EXPECT_TRUE(pixelOf(page.binary.info, 32, 32));
}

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

TEST(GrayConversion, DepthsWithoutAConversionGiveZero) {
    OwnedImage binary, gray;
    makeBinary(binary, 4, 4);
    EXPECT_EQ(ostrane::convertToGrayImage(binary.get(), gray.get()), 0);
    EXPECT_EQ(gray->bits, nullptr);
}

}  // namespace
