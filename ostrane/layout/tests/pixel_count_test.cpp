// Black-pixel counts and densities of rectangles: margins, reduction,
// clipping, partial bytes, empty rectangles and short memory.
#include <vector>

#include "testing/bit_image_fixture.h"
#include "layout/components/pixel_count.h"
#include "records/status.h"
#include "testing/leak_check.h"
#include "morvash_testing.h"

namespace {

using namespace ostrane;

using PixelCountTest = LeakCheckedTest;

// 16 columns (two bytes): rows 0..3 fully black in columns 0..15, row 4 a
// checkerboard, rows 5..9 white.
BitImage samplePage() {
    BitImage image(16, 10);
    image.fill(0, 0, 15, 3);
    for (int x = 0; x < 16; x += 2) image.set(x, 4);
    return image;
}

struct CountCase {
    const char* name;
    LayoutRect rect;
    int margin;
    short factor;
    int count;
    double density;
};

const CountCase kCounts[] = {
    {"whole page", {0, 0, 15, 9}, 0, 1, 72, 45.0},
    {"inner bits of both bytes", {3, 0, 10, 3}, 0, 1, 32, 100.0},
    {"checkerboard row with a partial last byte", {0, 3, 12, 4}, 0, 1, 13 + 7, 20 * 100.0 / 26},
    // 20 percent of 15 columns is 3, of 9 rows 1: columns 3..12, rows 1..8.
    {"margin", {0, 0, 15, 9}, 20, 1, 3 * 10 + 5, 35 * 100.0 / 80},
    {"reduced by 2", {0, 0, 15, 9}, 0, 2, 4 * 8 + 4, 36 * 100.0 / 40},
    {"clipped at every edge", {-50, -50, 500, 500}, 0, 1, 72, 45.0},
    {"white rectangle", {0, 5, 15, 9}, 0, 1, 0, 0.0},
    // A single column or row counts as empty.
    {"one column", {5, 0, 5, 9}, 0, 1, 0, 0.0},
    {"one row", {0, 2, 15, 2}, 0, 1, 0, 0.0},
    {"one column after reduction", {4, 0, 5, 9}, 0, 4, 0, 0.0},
    {"margin closes the rectangle", {0, 0, 15, 9}, 60, 1, 0, 0.0},
    {"outside the image", {20, 0, 30, 9}, 0, 1, 0, 0.0},
};

TEST_F(PixelCountTest, CountsAndDensities) {
    for (const CountCase& c : kCounts) {
        SCOPED_TRACE(c.name);
        BitImage image = samplePage();
        int count = -77;  // an empty rectangle must not leave the caller's value
        double density = -1.0;
        ASSERT_EQ(countBlackPixelsInRect(&count, image.info(), c.rect, c.margin, c.factor), kSuccess);
        ASSERT_EQ(getBlackDensityInRect(&density, image.info(), c.rect, c.margin, c.factor), kSuccess);
        EXPECT_EQ(count, c.count);
        EXPECT_DOUBLE_EQ(density, c.density);
    }
}

TEST_F(PixelCountTest, ShortMemoryIsReported) {
    BitImage image = samplePage();
    int count = 5;
    double density = 5.0;
    morvash::failAllocationAt(1);
    EXPECT_EQ(countBlackPixelsInRect(&count, image.info(), {0, 0, 15, 9}, 0, 1), kOutOfMemory);
    morvash::failAllocationAt(1);
    EXPECT_EQ(getBlackDensityInRect(&density, image.info(), {0, 0, 15, 9}, 0, 1), kOutOfMemory);
    EXPECT_EQ(density, 0.0);
}

}  // namespace
