// Adaptive binarisation with window sums.
#include <gtest/gtest.h>

#include "layout/binarise/binarise.h"
#include "morvash_testing.h"
#include "test_images.h"

namespace {

TEST(AdaptiveBinarisation, NothingIsBlackWithoutContrast) {
    struct Case {
        const char* name;
        int halfSize;
        bool textured;
    } cases[] = {{"r = 0 compares each pixel with itself", 0, true}, {"uniform page", 5, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        OwnedImage gray, binary;
        makeGray(gray, 40, 30, 180);
        if (row.textured)
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) grayAt(gray.info, x, y) = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
        ASSERT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), row.halfSize, 1), 1);
        EXPECT_EQ(blackPixelCount(binary.info), 0);
    }
}

TEST(AdaptiveBinarisation, ThinStrokeIsBlackAlongItsWholeLength) {
    OwnedImage gray, binary;
    makeGray(gray, 64, 40, 200);
    for (int x = 10; x < 50; ++x) grayAt(gray.info, x, 20) = 150;
    ASSERT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), 4, 20), 1);
    for (int x = 10; x < 50; ++x) EXPECT_TRUE(pixelOf(binary.info, x, 20)) << x;
    EXPECT_EQ(blackPixelCount(binary.info), 40);
}

TEST(AdaptiveBinarisation, MissingWindowsAtTheBorderHaveThePageMean) {
    // A dark first column: its left windows lie outside and count as the
    // page mean (about 200), so the column is still found.
    OwnedImage gray, binary;
    makeGray(gray, 32, 32, 200);
    for (int y = 4; y < 28; ++y) grayAt(gray.info, 0, y) = 100;
    ASSERT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), 3, 30), 1);
    EXPECT_TRUE(pixelOf(binary.info, 0, 16));
}

TEST(AdaptiveBinarisation, ContrastLimitDerivedFromTheClassMeans) {
    // Ground 200 and a dark block 40: class means 40 and 200, so the derived
    // limit is 32. Probe pixels 33 and 32 levels below the ground come in
    // pairs mirrored about 200, which keeps the upper class mean at 200.
    OwnedImage gray, binary;
    makeGray(gray, 120, 60, 200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) grayAt(gray.info, x, y) = 40;
    grayAt(gray.info, 40, 30) = 167;  // 33 darker: black
    grayAt(gray.info, 40, 50) = 233;
    grayAt(gray.info, 80, 30) = 168;  // 32 darker: not more than the limit
    grayAt(gray.info, 80, 50) = 232;
    ASSERT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), 5, 0), 1);
    EXPECT_TRUE(pixelOf(binary.info, 40, 30));
    EXPECT_FALSE(pixelOf(binary.info, 80, 30));
}

TEST(AdaptiveBinarisation, PageWithoutRowsGivesNoOutput) {
    OwnedImage gray, binary;
    makeGray(gray, 8, 0, 0);
    EXPECT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), 3, 10), 1);
    EXPECT_EQ(binary->bits, nullptr);
}

}  // namespace

namespace {

TEST(AdaptiveBinarisation, ShortMemoryReleasesTheWorkingTables) {
    // Allocation calls: the horizontal sums, then the window sums.
    for (std::size_t failing : {1u, 2u}) {
        SCOPED_TRACE(failing);
        OwnedImage gray, binary;
        makeGray(gray, 16, 16, 200);
        const std::size_t live = morvash::liveBlocks();
        morvash::failAllocationAt(failing);
        EXPECT_EQ(ostrane::binarizeGrayAdaptive(gray.get(), binary.get(), 2, 10), -111);
        morvash::failAllocationAt(0);
        EXPECT_EQ(morvash::liveBlocks(), live);
    }
}

}  // namespace
