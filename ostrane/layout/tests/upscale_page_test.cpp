// Enlargement of low-resolution pages by the size of their characters: a
// page's effective resolution is ten times its character size in pixels,
// whatever resolution its descriptor gives.
#include <gtest/gtest.h>

#include "layout/binarise/binarise.h"  // for kBinarizeAuto
#include "layout/image/bitimage.h"
#include "layout_page.h"  // for probe_layout::initLayoutParameters
#include "test_images.h"

namespace {

// Rows of square characters (a frame with a bar) of `size` pixels on a
// 1-bit page of 800 x 480 pixels that claims 400 dpi.
void drawTextPage(OwnedImage& page, int size) {
    // The width is given in bytes: 100 bytes of 8 one-bit pixels are the 800 pixels across.
    makeBinary(page, 100, 480);
    // Strokes grow with the character: 3 pixels at size 16 or 20, 4 at 25 and 6 at 40.
    const int stroke = size / 8 + 1;
    // Rows start two character heights apart, leaving a white band as high as a character. The
    // bounds keep every character whole and off the page's edges.
    for (int top = 20; top + size < 460; top += size * 2) {
        // The gap is a quarter of the size, 4 pixels at size 16, so neighbouring frames never
        // touch and each stays a separate shape.
        for (int left = 20; left + size < 780; left += size + size / 4) {
            const int right = left + size - 1;
            const int bottom = top + size - 1;
            ostrane::fillImageRect(page.get(), {left, top, right, top + stroke - 1});
            ostrane::fillImageRect(page.get(), {left, bottom - stroke + 1, right, bottom});
            ostrane::fillImageRect(page.get(), {left, top, left + stroke - 1, bottom});
            ostrane::fillImageRect(page.get(), {right - stroke + 1, top, right, bottom});
            ostrane::fillImageRect(page.get(), {left, top + size / 2, right, top + size / 2 + stroke - 1});
        }
    }
}

class UpscaleLowResPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
    // A new fixture is built for each test, so these start unfilled; the binary-page tests pass
    // them on that way.
    OwnedImage gray, colour;
};

TEST_F(UpscaleLowResPage, binaryPageIsEnlargedByItsCharacterSize) {
    // Both enlarged rows end at the same effective resolution: 16 pixels give 160, times 2.0 is
    // 320; 20 pixels give 200, times 1.6 is 320. The 25-pixel row shows that 250 already counts as
    // enough.
    const struct {
        const char* name;
        int charSize;
        double factor;
    } rows[] = {
        {"16-pixel characters read as 160 dpi", 16, 2.0},
        {"20-pixel characters read as 200 dpi", 20, 1.6},
        {"25-pixel characters read as 250 dpi: not enlarged", 25, 1.0},
        {"40-pixel characters read as 400 dpi: not enlarged", 40, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The call may replace the page's pixels and size, so every row draws a fresh one.
        OwnedImage binary;
        drawTextPage(binary, row.charSize);
        const std::uint8_t* before = binary->bits;
        double factor = 0;
        ASSERT_EQ(ostrane::upscaleLowResImage(binary.get(), gray.get(), colour.get(), ostrane::kBinaryPage, 0, 0,
                                              &factor),
                  1);
        EXPECT_DOUBLE_EQ(factor, row.factor);
        if (row.factor == 1.0) {
            // Comparing the buffer's address, not its contents, shows that no new image was put in
            // its place.
            EXPECT_EQ(binary->bits, before) << "the page is not replaced";
            EXPECT_EQ(binary->width, 800);
        } else {
            // For the 1.6 row the page becomes 1280 x 768.
            EXPECT_EQ(binary->width, static_cast<int>(800 * row.factor));
            EXPECT_EQ(binary->height, static_cast<int>(480 * row.factor));
            // The first character's left stroke, enlarged.
            EXPECT_TRUE(pixelOf(binary.info, static_cast<int>(21 * row.factor), static_cast<int>(25 * row.factor)));
        }
    }
}

TEST_F(UpscaleLowResPage, grayPageIsEnlargedAndBinarisedAgain) {
    OwnedImage binary;
    drawTextPage(binary, 16);
    makeGray(gray, 800, 480, 230, 400);
    // The gray page gets the same characters as the binary one, ink 30 on paper 230, so both
    // describe one page at the same scale.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            if (pixelOf(binary.info, x, y)) grayAt(gray.info, x, y) = 30;
    double factor = 0;
    ASSERT_EQ(ostrane::upscaleLowResImage(binary.get(), gray.get(), colour.get(), ostrane::kGrayPage, 1,
                                          ostrane::kBinarizeAuto, &factor),
              1);
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_EQ(gray->width, 1600);
    // The binary page must follow the gray one to the new size, or the two would no longer share
    // coordinates.
    EXPECT_EQ(binary->width, 1600);
    EXPECT_EQ(binary->bitsPerPixel, 1);
    // Halved, this point is (21, 25), inside the first character's left stroke, which covers
    // columns 20 to 22. The next one halves to (5, 5), in the white margin, so the pair also
    // catches swapped black and white.
    EXPECT_TRUE(pixelOf(binary.info, 42, 50));
    EXPECT_FALSE(pixelOf(binary.info, 10, 10));
}

TEST_F(UpscaleLowResPage, blankPageHasNoEstimateAndStaysAsItIs) {
    OwnedImage binary;
    makeBinary(binary, 100, 480);
    const std::uint8_t* before = binary->bits;
    // No factor can be -1, so finding it unchanged afterwards proves that a call answering 0
    // leaves the output alone.
    double factor = -1;
    EXPECT_EQ(ostrane::upscaleLowResImage(binary.get(), gray.get(), colour.get(), ostrane::kBinaryPage, 0, 0,
                                          &factor),
              0);
    EXPECT_EQ(factor, -1);
    EXPECT_EQ(binary->bits, before);
}

}  // namespace
