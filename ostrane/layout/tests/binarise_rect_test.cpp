// Binarising one rectangle of a gray or colour page into the page image.
#include <gtest/gtest.h>

#include "layout/binarise/binarise.h"
#include "idrava_image.h"
#include "layout/layout_context.h"
#include "test_images.h"

namespace {

// A 64 x 32 gray page: ground 200, a dark bar 60 in rows 10..13, columns
// 8..55; the page image starts all black so that what is written shows.
struct RectFixture {
    OwnedImage gray, page;
    RectFixture() {
        makeGray(gray, 64, 32, 200);
        for (int y = 10; y < 14; ++y)
            for (int x = 8; x < 56; ++x) grayAt(gray.info, x, y) = 60;
        makeBinary(page, 8, 32, 64);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) setPixelOf(page.info, x, y);
    }
};

TEST(RectBinarisation, GrayRectangleIsBinarisedInPlaceAndNothingElse) {
    RectFixture f;
    ASSERT_EQ(ostrane::binarizeRect(f.gray.get(), {4, 6, 40, 17}, f.page.get(), 0), 1);
    EXPECT_TRUE(pixelOf(f.page.info, 20, 11));   // the bar
    EXPECT_FALSE(pixelOf(f.page.info, 20, 7));   // the ground inside the rectangle
    EXPECT_TRUE(pixelOf(f.page.info, 50, 7));    // outside: untouched
    EXPECT_TRUE(pixelOf(f.page.info, 4, 5));     // outside: untouched
}

TEST(RectBinarisation, RectangleBeyondTheImageIsClipped) {
    RectFixture f;
    ASSERT_EQ(ostrane::binarizeRect(f.gray.get(), {-2, 6, 70, 17}, f.page.get(), 0), 1);
    EXPECT_FALSE(pixelOf(f.page.info, 0, 7));
    EXPECT_FALSE(pixelOf(f.page.info, 63, 7));
    EXPECT_FALSE(pixelOf(f.page.info, 60, 11));
    EXPECT_TRUE(pixelOf(f.page.info, 30, 12));
}

TEST(RectBinarisation, ColourRectangleGoesThroughLocalBinarisation) {
    RectFixture f;
    OwnedImage colour;
    ASSERT_EQ(Convert8BitImageTo24BitImage(f.gray.get(), colour.get()), 1);
    ASSERT_EQ(ostrane::binarizeRect(colour.get(), {4, 6, 40, 17}, f.page.get(), 1), 1);
    EXPECT_TRUE(pixelOf(f.page.info, 20, 11));
    EXPECT_FALSE(pixelOf(f.page.info, 20, 7));
    EXPECT_TRUE(pixelOf(f.page.info, 50, 7));
}

TEST(RectBinarisation, MissingBitsDoNothing) {
    RectFixture f;
    OwnedImage empty;
    EXPECT_EQ(ostrane::binarizeRect(empty.get(), {0, 0, 10, 10}, f.page.get(), 0), 1);
    EXPECT_TRUE(pixelOf(f.page.info, 5, 5));
}

}  // namespace
