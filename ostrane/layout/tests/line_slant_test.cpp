// Slanted lines: the slant estimate, the upright copy and the boxes found in
// it mapped back to the page.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "testing/bit_image_fixture.h"  // for BitImage
#include "records/layout_lists.h"
#include "fld_line.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "recg.h"
#include "layout/slant/line_slant.h"

namespace {

constexpr int kLineLeft = 10, kLineTop = 10, kLineHeight = 40;

// Five strokes 4 pixels wide leaning right by degrees (the top row furthest right).
BitImage slantedStrokes(int degrees) {
    BitImage image(240, 60);
    const double t = std::tan(degrees * std::numbers::pi / 180.0);
    for (int stroke = 0; stroke < 5; ++stroke)
        for (int row = 0; row < kLineHeight; ++row) {
            const int x = kLineLeft + 10 + 36 * stroke + static_cast<int>((kLineHeight - 1 - row) * t);
            image.fill(x, kLineTop + row, x + 3, kLineTop + row);
        }
    return image;
}

FldLine lineOver(int right) {
    FldLine line{};
    line.left = kLineLeft;
    line.top = kLineTop;
    line.right = right;
    line.bottom = kLineTop + kLineHeight - 1;
    return line;
}

TEST(HsegLineSlant, EstimateFindsTheStrokesSlant) {
    for (int degrees : {0, 12, 20, 30}) {
        SCOPED_TRACE(degrees);
        BitImage image = slantedStrokes(degrees);
        FldLine line = lineOver(230);
        int estimate = -1;
        ASSERT_EQ(ostrane::estimateLineSlant(&line, image.info(), &estimate), 1);
        EXPECT_NEAR(estimate, degrees, 1);
    }
}

TEST(HsegLineSlant, ShearedStrokeMapsBackToItsPageBounds) {
    constexpr int kDegrees = 20;
    BitImage image = slantedStrokes(kDegrees);
    FldLine line = lineOver(230);
    CPICT_INFO sheared{};
    ASSERT_EQ(ostrane::shearLineImage(&line, kDegrees, image.info(), &sheared), 1);
    ASSERT_EQ(sheared.height, kLineHeight);
    // The first stroke stands upright in the copy: its columns barely move from row to row.
    int firstLeft = -1, lastLeft = -1;
    for (int row : {0, kLineHeight - 1}) {
        for (int x = 0; x < sheared.width; ++x)
            if (sheared.bits[static_cast<std::size_t>(row) * sheared.bytesPerRow + x / 8] & (0x80u >> (x % 8))) {
                (row == 0 ? firstLeft : lastLeft) = x;
                break;
            }
    }
    EXPECT_NEAR(firstLeft, lastLeft, 1);
    // A box around the upright stroke goes back around the slanted one.
    FldLine found{};
    Recg* box = ostrane::createRecg(&found.chars);
    box->left = firstLeft - 2;
    box->top = 0;
    box->right = firstLeft + 6;
    box->bottom = kLineHeight - 1;
    ASSERT_EQ(ostrane::shearLineCharRects(&found, &sheared, kDegrees, line.left, line.top), 1);
    const int lean = static_cast<int>((kLineHeight - 1) * std::tan(kDegrees * std::numbers::pi / 180.0));
    EXPECT_EQ(box->left, kLineLeft + 10);
    EXPECT_NEAR(box->right, kLineLeft + 13 + lean, 1);
    EXPECT_EQ(box->top, kLineTop);
    EXPECT_EQ(box->bottom, kLineTop + kLineHeight - 1);
    ostrane::freeRecgList(&found.chars);
    ClearCPictInfo(&sheared);
}

}  // namespace
