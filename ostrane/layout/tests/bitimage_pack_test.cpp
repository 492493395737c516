// Unpacking 1-bit images to one byte per pixel and packing them back.
#include <gtest/gtest.h>

#include <cstring>

#include "layout/image/bitimage.h"
#include "layout/layout_context.h"
#include "test_images.h"

namespace {

// The bytes hold the bit as it sat in its source byte, not 0 or 1. Columns 6..9 straddle two
// bytes: column 7 is the lowest bit of the first, 0x01, and column 9 the second highest of the
// next, 0x40. Callers must test for nonzero.
TEST(Pack, UnpackGivesTheMaskedBitOfEveryPixel) {
    OwnedImage image, bytes;
    makeBinary(image, 2, 2);
    drawRows(image.info, {"#......#.#......", "................"});
    ASSERT_EQ(ostrane::unpackBitsToBytes(image.get(), {6, 0, 9, 0}, bytes.get()), 1);
    EXPECT_EQ(bytes->width, 4);
    EXPECT_EQ(bytes->bytesPerRow, 4);
    EXPECT_EQ(bytes->height, 1);
    EXPECT_EQ(bytes->bitsPerPixel, 8);
    const std::uint8_t expected[] = {0x00, 0x01, 0x00, 0x40};
    EXPECT_EQ(0, std::memcmp(bytes->bits, expected, 4));
}

struct ClipCase {
    const char* name;
    ostrane::LayoutRect rect;
    // Expected size of the unpacked image, counted with both edges included.
    int width, height;
};

// A 2-byte x 3-row image: usable columns 0..15, rows 0..2.
const ClipCase kClipCases[] = {
    {"in order", {2, 1, 5, 2}, 4, 2},
    {"reversed edges are swapped", {5, 2, 2, 1}, 4, 2},
    {"clipped to the padded row and the last row", {-3, -1, 40, 9}, 16, 3},
    {"lying beyond the image: its last column and row", {30, 5, 40, 9}, 1, 1},
};

// Each edge is clamped on its own, so the result is never empty in these cases: 30 and 40 both
// become column 15, 5 and 9 both become row 2, leaving one pixel.
TEST(Pack, RectanglesAreSwappedAndClipped) {
    for (const ClipCase& row : kClipCases) {
        SCOPED_TRACE(row.name);
        OwnedImage image, bytes;
        makeRandomBinary(image, 2, 3, 3);
        ASSERT_EQ(ostrane::unpackBitsToBytes(image.get(), row.rect, bytes.get()), 1);
        EXPECT_EQ(bytes->width, row.width);
        EXPECT_EQ(bytes->height, row.height);
    }
}

// Unpacked black pixels carry values from 0x01 to 0x80, so the round trip holds only if packing
// takes any nonzero byte as black.
TEST(Pack, PackingTheUnpackedImageGivesItBack) {
    OwnedImage image, bytes, packed;
    makeRandomBinary(image, 3, 9, 5);
    ASSERT_EQ(ostrane::unpackBitsToBytes(image.get(), {0, 0, 23, 8}, bytes.get()), 1);
    ASSERT_EQ(ostrane::packBytesToBits(bytes.get(), {0, 0, 23, 8}, packed.get()), 1);
    // (24 / 8 + 1) = 4 bytes, a multiple of 4 already; the width field is 32.
    EXPECT_EQ(packed->bytesPerRow, 4);
    EXPECT_EQ(packed->width, 32);
    EXPECT_EQ(packed->height, 9);
    EXPECT_EQ(rowsOf(packed.info, 0, 0, 24, 9), rowsOf(image.info, 0, 0, 24, 9));
    // The fourth byte of each row exists only through rounding and has to come out white.
    EXPECT_EQ(rowsOf(packed.info, 24, 0, 8, 9), std::vector<std::string>(9, "........"));
}

TEST(Pack, PackedRowsAreRoundedUpToFourBytes) {
    OwnedImage bytes, packed;
    makeGray(bytes, 5, 1, 0);
    ASSERT_EQ(ostrane::packBytesToBits(bytes.get(), {1, 0, 3, 0}, packed.get()), 1);
    EXPECT_EQ(packed->bytesPerRow, 4);  // 3 / 8 + 1 = 1, rounded up to 4
    // Three zero bytes pack to white, and column 3 already belongs to the padding.
    EXPECT_EQ(rowsOf(packed.info, 0, 0, 4, 1), std::vector<std::string>{"...."});
}

}  // namespace
