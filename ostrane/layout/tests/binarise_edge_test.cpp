// Sobel edge image.
#include <gtest/gtest.h>

#include "layout/binarise/binarise.h"
#include "test_images.h"

namespace {

TEST(EdgeImage, StrongEdgesAreDarkAndTheFrameWhite) {
    // Columns 0..2 at 100, columns 3..5 at 130: |Gx| = 4 x 30 = 120 next to
    // the step, 0 elsewhere; a step of 100 saturates (4 x 100 >= 256).
    OwnedImage gray, edges;
    makeGray(gray, 6, 4, 100);
    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 6; ++x) grayAt(gray.info, x, y) = 130;
    ASSERT_EQ(ostrane::computeEdgeImage(gray.get(), edges.get()), 1);
    EXPECT_EQ(grayAt(edges.info, 1, 1), 255);
    EXPECT_EQ(grayAt(edges.info, 2, 1), 255 - 120);
    EXPECT_EQ(grayAt(edges.info, 3, 2), 255 - 120);
    EXPECT_EQ(grayAt(edges.info, 0, 1), 255);
    EXPECT_EQ(grayAt(edges.info, 3, 0), 255);

    for (int y = 0; y < 4; ++y)
        for (int x = 3; x < 6; ++x) grayAt(gray.info, x, y) = 200;
    OwnedImage strong;
    ASSERT_EQ(ostrane::computeEdgeImage(gray.get(), strong.get()), 1);
    EXPECT_EQ(grayAt(strong.info, 2, 1), 0);
}

}  // namespace
