// Right-angle turns: geometry, the placement of padding, the rows that are
// not copied, and the pixel mapping against a pixel-by-pixel reference.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "layout/image/bitimage.h"
#include "layout/layout_context.h"
#include "test_images.h"

namespace {

using Rotation = int (*)(const CPICT_INFO*, CPICT_INFO*);

// The pixel of the source that lands on (x, y) of the result, or false when
// the result pixel must stay white.
using Reference = std::function<bool(const CPICT_INFO& source, const CPICT_INFO& result, int x, int y)>;

struct RotationCase {
    const char* name;
    Rotation rotate;
    Reference expected;
};

const RotationCase kRotations[] = {
    {"90 ccw", ostrane::rotateImage90Ccw,
     [](const CPICT_INFO& s, const CPICT_INFO&, int x, int y) {
         const int w8 = 8 * s.bytesPerRow;
         return x < s.height / 8 * 8 && pixelOf(s, w8 - 1 - y, x);
     }},
    {"90 cw", ostrane::rotateImage90Cw,
     [](const CPICT_INFO& s, const CPICT_INFO& r, int x, int y) {
         const int sourceRow = 8 * r.bytesPerRow - 1 - x;
         return sourceRow < s.height / 8 * 8 && pixelOf(s, y, sourceRow);
     }},
    {"180", ostrane::rotateImage180,
     [](const CPICT_INFO& s, const CPICT_INFO&, int x, int y) {
         const int rows = s.height / 2 * 2;
         return y < rows && pixelOf(s, 8 * s.bytesPerRow - 1 - x, rows - 1 - y);
     }},
};

// Sizes chosen for the edge cases: heights that are not a multiple of 8 or
// of 2, widths that are not a multiple of 32.
struct Size {
    int bytesPerRow;
    int height;
};
const Size kSizes[] = {{5, 40}, {3, 21}, {1, 3}, {7, 33}, {4, 64}};

TEST(Rotation, EveryPixelFollowsTheMapping) {
    for (const RotationCase& rotation : kRotations) {
        for (const Size& size : kSizes) {
            SCOPED_TRACE(std::string(rotation.name) + " of " + std::to_string(size.bytesPerRow) + " bytes x " +
                         std::to_string(size.height));
            OwnedImage source, result;
            makeRandomBinary(source, size.bytesPerRow, size.height, size.height * 31 + size.bytesPerRow);
            ASSERT_EQ(rotation.rotate(source.get(), result.get()), 1);
            int wrong = 0;
            for (int y = 0; y < result->height; ++y)
                for (int x = 0; x < 8 * result->bytesPerRow; ++x)
                    wrong += pixelOf(result.info, x, y) != rotation.expected(source.info, result.info, x, y);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Rotation, QuarterTurnOf40By40) {
    OwnedImage source, result;
    makeBinary(source, 5, 40);
    ASSERT_EQ(ostrane::rotateImage90Cw(source.get(), result.get()), 1);
    EXPECT_EQ(result->bytesPerRow, 8);
    EXPECT_EQ(result->width, 40);
    EXPECT_EQ(result->height, 40);
}

TEST(Rotation, CounterClockwiseTurnLeavesTheLastRowsOfA21RowImageWhite) {
    OwnedImage source, result;
    makeBinary(source, 1, 21);
    ostrane::fillImageRect(source.get(), {0, 0, 7, 20});
    ASSERT_EQ(ostrane::rotateImage90Ccw(source.get(), result.get()), 1);
    // Source rows 0..15 become result columns 0..15; rows 16..20 are not copied.
    EXPECT_EQ(rowsOf(result.info, 0, 0, 21, 1), std::vector<std::string>{"################....."});
}

TEST(Rotation, PaddingPlacementOfTheQuarterTurns) {
    // 12 pixels wide in 2 bytes (4 padding columns), 8 rows; one black
    // pixel at (0, 0).
    OwnedImage source, ccw, cw;
    makeBinary(source, 2, 8, 12);
    setPixelOf(source.info, 0, 0);
    ASSERT_EQ(ostrane::rotateImage90Ccw(source.get(), ccw.get()), 1);
    ASSERT_EQ(ostrane::rotateImage90Cw(source.get(), cw.get()), 1);
    // Counter-clockwise: the content lies in rows W8 - width .. W8 - 1 = 4..15.
    EXPECT_TRUE(pixelOf(ccw.info, 0, 15));
    // Clockwise: the content lies in columns 8 x 4 - 8 .. 31 = 24..31.
    EXPECT_TRUE(pixelOf(cw.info, 31, 0));
}

TEST(Rotation, HalfTurnOfThreeRowsSwapsTheFirstTwoAndLeavesTheLastWhite) {
    OwnedImage source, result;
    makeBinary(source, 1, 3);
    drawRows(source.info, {"#.......", ".#......", "..######"});
    ASSERT_EQ(ostrane::rotateImage180(source.get(), result.get()), 1);
    EXPECT_EQ(rowsOf(result.info, 0, 0, 8, 3), (std::vector<std::string>{"......#.", ".......#", "........"}));
}

TEST(Rotation, FourQuarterTurnsAndTwoHalfTurnsGiveTheOriginal) {
    OwnedImage source;
    makeRandomBinary(source, 4, 32, 11);
    for (Rotation turn : {ostrane::rotateImage90Ccw, ostrane::rotateImage90Cw}) {
        OwnedImage a, b, c, d;
        ASSERT_EQ(turn(source.get(), a.get()), 1);
        ASSERT_EQ(turn(a.get(), b.get()), 1);
        ASSERT_EQ(turn(b.get(), c.get()), 1);
        ASSERT_EQ(turn(c.get(), d.get()), 1);
        EXPECT_EQ(0, std::memcmp(d->bits, source->bits, 4 * 32));
    }
    OwnedImage half, whole;
    ASSERT_EQ(ostrane::rotateImage180(source.get(), half.get()), 1);
    ASSERT_EQ(ostrane::rotateImage180(half.get(), whole.get()), 1);
    EXPECT_EQ(0, std::memcmp(whole->bits, source->bits, 4 * 32));
}

}  // namespace
