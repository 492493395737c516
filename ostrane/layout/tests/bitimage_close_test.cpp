// 3 x 3 closing inside a rectangle, against a pixel-by-pixel reference.
#include <gtest/gtest.h>

#include "layout/image/bitimage.h"
#include "layout/layout_context.h"
#include "test_images.h"

namespace {

using ostrane::LayoutRect;

// Both edges are inclusive, so {9, 4, 14, 4} is a rectangle of one row and six columns.
bool inside(const LayoutRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Dilation with white outside the rectangle, then erosion with black outside
// it; pixels outside the rectangle keep the destination's value.
void referenceClose(const CPICT_INFO& source, CPICT_INFO& destination, const LayoutRect& r) {
    // Rows count in whole bytes here: 4 bytes give 32 addressable columns, whatever the width
    // field says.
    const int w = 8 * source.bytesPerRow;
    // The scratch bitmap is indexed in image coordinates, so neither pass has to shift by the
    // rectangle's corner.
    std::vector<std::vector<bool>> dilated(source.height, std::vector<bool>(w, false));
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside(r, x + dx, y + dy) && pixelOf(source, x + dx, y + dy)) dilated[y][x] = true;
    // Erosion needs the neighbours on all sides, including the row below, so it can only start
    // once dilation has finished for the whole rectangle.
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) {
            // Neighbours outside the rectangle are skipped, which amounts to treating them as
            // black; a black pixel in a corner of the rectangle therefore survives the erosion.
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inside(r, x + dx, y + dy) && !dilated[y + dy][x + dx]) all = false;
            setPixelOf(destination, x, y, all);
        }
}

// Besides the whole image, the rectangles cover edges inside a byte, a single row, and two columns
// that straddle the byte edge at 7 and 8.
TEST(Closing, MatchesThePixelReference) {
    const LayoutRect rects[] = {{0, 0, 31, 15}, {3, 2, 20, 11}, {9, 4, 14, 4}, {7, 0, 8, 15}};
    for (const LayoutRect& rect : rects) {
        for (int percent : {10, 40, 70}) {
            SCOPED_TRACE(std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(percent));
            OwnedImage source, closed, expected;
            makeRandomBinary(source, 4, 16, percent + rect.left, percent);
            // Both destinations start from the same pattern. The comparison below spans the whole
            // image, so a pixel changed outside the rectangle shows up as a difference.
            makeRandomBinary(closed, 4, 16, 99);
            makeRandomBinary(expected, 4, 16, 99);
            EXPECT_EQ(ostrane::closeInRect(source.get(), closed.get(), rect), 0);
            referenceClose(source.info, expected.info, rect);
            EXPECT_EQ(rowsOf(closed.info, 0, 0, 32, 16), rowsOf(expected.info, 0, 0, 32, 16));
        }
    }
}

// Dilation turns columns 2, 3, 5 and 6 into 1..7 and rows 2..4 into 1..5. Erosion takes one pixel
// off each side again, leaving columns 2..6 with the gap at column 4 filled.
TEST(Closing, BridgesAOnePixelGap) {
    OwnedImage source, closed;
    makeBinary(source, 2, 7);
    makeBinary(closed, 2, 7);
    drawRows(source.info, {"..##.##.", "..##.##.", "..##.##."}, 0, 2);
    EXPECT_EQ(ostrane::closeInRect(source.get(), closed.get(), {0, 0, 15, 6}), 0);
    EXPECT_EQ(rowsOf(closed.info, 0, 1, 16, 5),
              (std::vector<std::string>{"................", "..#####.........", "..#####.........",
                                        "..#####.........", "................"}));
}

// Both images measure 8 x 4 pixels, so only the depth of the source differs. Refusal means -1 and
// a destination left as it was.
TEST(Closing, RefusesASourceThatIsNotOneBitDeep) {
    OwnedImage gray, closed;
    makeGray(gray, 8, 4, 0);
    makeBinary(closed, 1, 4);
    EXPECT_EQ(ostrane::closeInRect(gray.get(), closed.get(), {0, 0, 7, 3}), -1);
    EXPECT_EQ(rowsOf(closed.info, 0, 0, 8, 4), std::vector<std::string>(4, "........"));
}

}  // namespace
