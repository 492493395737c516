// Erasure of small components.
#include <gtest/gtest.h>

#include "layout/image/bitimage.h"
#include "test_images.h"

namespace {

// A 400-dpi page: size 100 gives a limit of 16 (width + height).
struct SpeckPage {
    OwnedImage image;
    SpeckPage() {
        makeBinary(image, 8, 40);  // 64 x 40, 400 dpi
        ostrane::fillImageRect(image.get(), {10, 10, 17, 17});  // 8 + 8 = 16: erased
        ostrane::fillImageRect(image.get(), {30, 10, 38, 17});  // 9 + 8 = 17: kept
        ostrane::fillImageRect(image.get(), {0, 30, 2, 32});    // 3 + 3 on the frame
    }
};

// The limit is inclusive: a sum of 16 goes and 17 stays.
TEST(SmallComponents, ComponentsUpToTheLimitAreErased) {
    SpeckPage page;
    ASSERT_EQ(ostrane::eraseSmallComponents(page.image.get(), nullptr, 100), 1);
    EXPECT_FALSE(pixelOf(page.image.info, 12, 12));
    EXPECT_TRUE(pixelOf(page.image.info, 34, 12));
}

// The 3 x 3 speck at column 0 has a sum of only 6, far below 16, so it is its place on the frame
// that spares it, not its size.
TEST(SmallComponents, WithoutARectangleTheOutermostFrameIsNotTouched) {
    SpeckPage page;
    ASSERT_EQ(ostrane::eraseSmallComponents(page.image.get(), nullptr, 100), 1);
    EXPECT_TRUE(pixelOf(page.image.info, 0, 31)) << "the frame column";
}

// A given rectangle that starts at column 0 takes in the frame column too, so the speck spared
// above is erased here. The block at columns 30..38 lies wholly to the right of column 20 and
// stays, even with size 200.
TEST(SmallComponents, ARectangleLimitsTheErasure) {
    SpeckPage page;
    const ostrane::LayoutRect left{0, 0, 20, 39};
    ASSERT_EQ(ostrane::eraseSmallComponents(page.image.get(), &left, 200), 1);
    EXPECT_FALSE(pixelOf(page.image.info, 12, 12));
    EXPECT_FALSE(pixelOf(page.image.info, 1, 31));
    EXPECT_TRUE(pixelOf(page.image.info, 34, 12)) << "outside the rectangle";
}

}  // namespace
