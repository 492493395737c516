// Clearing, filling, copying and masking rectangles of 1-bit images.
#include <gtest/gtest.h>

#include <cstring>

#include "layout/image/bitimage.h"
#include "layout/layout_context.h"
#include "test_images.h"

using ostrane::LayoutRect;

namespace {

// One table serves both filling and clearing; the clearing test inverts the expected rows.
struct RectCase {
    const char* name;
    LayoutRect rect;
    std::vector<std::string> expected;  // the 12 x 3 image after fillImageRect
};

// A 12-pixel-wide view of a 2-byte-wide image, 3 rows high.
const RectCase kFillCases[] = {
    {"within one byte", {2, 0, 4, 0}, {"..###.......", "............", "............"}},
    {"across the byte edge", {6, 1, 9, 1}, {"............", "......####..", "............"}},
    {"given right to left, bottom to top", {9, 2, 6, 1}, {"............", "......####..", "......####.."}},
    {"beyond the image: clipped to its last pixel", {-5, 2, 40, 9}, {"............", "............", "############"}},
};

// In the last case the edges -5 and 40 clamp to columns 0 and 15, and the bottom edge 9 clamps to
// row 2, so one full row is set.
TEST(ImageRect, FillSetsExactlyTheClippedRectangle) {
    for (const RectCase& row : kFillCases) {
        SCOPED_TRACE(row.name);
        OwnedImage image;
        makeBinary(image, 2, 3);
        ostrane::fillImageRect(image.get(), row.rect);
        EXPECT_EQ(rowsOf(image.info, 0, 0, 12, 3), row.expected);
        // The 12-column view cannot show columns 12..15, so the padding is probed directly for the
        // one case that reaches it.
        if (row.rect.right >= 16) {
            EXPECT_TRUE(pixelOf(image.info, 15, 2)) << "padding bits are addressable";
        }
    }
}

// Clearing starts from an image that is black up to column 15, so each pixel outside the rectangle
// has to stay black.
TEST(ImageRect, ClearIsTheInverseOfFill) {
    for (const RectCase& row : kFillCases) {
        SCOPED_TRACE(row.name);
        OwnedImage image;
        makeBinary(image, 2, 3);
        ostrane::fillImageRect(image.get(), {0, 0, 15, 2});
        ostrane::clearImageRect(image.get(), row.rect);
        std::vector<std::string> inverted = row.expected;
        for (std::string& line : inverted)
            for (char& c : line) c = c == '#' ? '.' : '#';
        EXPECT_EQ(rowsOf(image.info, 0, 0, 12, 3), inverted);
    }
}

// Copying stops at the width field, unlike filling, which runs on into the padding. The edges 12
// and 5 are swapped to 5..12 and then cut at the width of 10, which leaves columns 5..9 in rows
// 1..2. The source is black throughout, so any overrun would show.
TEST(ImageRect, CopyTakesOnlyTheRectangleAndClipsToTheWidthField) {
    OwnedImage source, target;
    makeBinary(source, 2, 3, 10);
    makeBinary(target, 2, 3, 10);
    ostrane::fillImageRect(source.get(), {0, 0, 15, 2});
    ostrane::copyImageRect(source.get(), {12, 2, 5, 1}, target.get());
    EXPECT_EQ(rowsOf(target.info, 0, 0, 16, 3),
              (std::vector<std::string>{"................", ".....#####......", ".....#####......"}));
}

// The mask is all white, so whatever it governs in the black image turns white. Between 3 and 12
// that is columns 4..11. The top and bottom rows do count, as row 1 alone is masked by a rectangle
// with both at 1. With left equal to right nothing lies between, yet the call still returns 0.
TEST(ImageRect, MaskChangesOnlyColumnsStrictlyBetweenTheEdges) {
    OwnedImage mask, image;
    makeBinary(mask, 2, 2);
    makeBinary(image, 2, 2);
    ostrane::fillImageRect(image.get(), {0, 0, 15, 1});
    EXPECT_EQ(ostrane::maskImageInRect(mask.get(), image.get(), {4, 0, 4, 1}), 0);
    EXPECT_EQ(rowsOf(image.info, 0, 0, 16, 2), (std::vector<std::string>(2, "################"))) << "left = right";
    EXPECT_EQ(ostrane::maskImageInRect(mask.get(), image.get(), {3, 1, 12, 1}), 0);
    EXPECT_EQ(rowsOf(image.info, 0, 0, 16, 2),
              (std::vector<std::string>{"################", "####........####"}));
}

// The rectangle fits both images; the heights 2 and 3 alone cause the refusal, and the image keeps
// its pixels.
TEST(ImageRect, MaskRefusesImagesOfAnotherSize) {
    OwnedImage mask, image;
    makeBinary(mask, 2, 2);
    makeBinary(image, 2, 3);
    ostrane::fillImageRect(image.get(), {0, 0, 15, 2});
    EXPECT_EQ(ostrane::maskImageInRect(mask.get(), image.get(), {0, 0, 15, 1}), -1);
    EXPECT_TRUE(pixelOf(image.info, 5, 0));
}

// Columns 0 and 15 are cleared as well, because they lie strictly between -100 and 1000. Clamping
// the edges to 0 and 15 and then excluding them would leave both columns black.
TEST(ImageRect, MaskKeepsAHugeRectangleInsideTheImage) {
    OwnedImage mask, image;
    makeBinary(mask, 2, 2);
    makeBinary(image, 2, 2);
    ostrane::fillImageRect(image.get(), {0, 0, 15, 1});
    EXPECT_EQ(ostrane::maskImageInRect(mask.get(), image.get(), {-100, -100, 1000, 1000}), 0);
    EXPECT_EQ(rowsOf(image.info, 0, 0, 16, 2), (std::vector<std::string>(2, "................")));
}

TEST(ImageRect, DuplicateOwnsItsBits) {
    OwnedImage source, copy;
    makeRandomBinary(source, 4, 5, 7);
    ASSERT_EQ(ostrane::duplicateImage(source.get(), copy.get()), 1);
    // Checked before the contents: with a shared buffer the comparison of 4 x 5 = 20 bytes would
    // pass trivially.
    EXPECT_NE(copy->bits, source->bits);
    EXPECT_EQ(0, std::memcmp(copy->bits, source->bits, 20));
    EXPECT_EQ(copy->effectiveDpi, source->effectiveDpi);
}

}  // namespace
