// The black corners of a turned page: found only where they are triangles,
// and painted white in pages of any depth and size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "layout/image/turned_corners.h"
#include "test_images.h"

using ostrane::TurnedCorners;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A solid right triangle in corner c (0 top left, clockwise), legs across and down.
void drawCorner(CPICT_INFO& image, int c, int across, int down) {
    for (int v = 0; v < down; ++v) {
        const int run = static_cast<int>(std::lround(across * (1.0 - static_cast<double>(v) / down)));
        for (int u = 0; u < run; ++u) {
            const int x = (c == 1 || c == 2) ? image.width - 1 - u : u;
            const int y = c >= 2 ? image.height - 1 - v : v;
            setPixelOf(image, x, y);
        }
    }
}

int blackIn(const CPICT_INFO& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) count += pixelOf(image, x, y) ? 1 : 0;
    return count;
}

TEST(TurnedCorners, FindsTheTrianglesAndWhitensThemWithoutTouchingThePage) {
    OwnedImage page;
    makeBinary(page, kWidth / 8, kHeight);
    drawCorner(page.info, 0, 120, 14);  // a page turned about 7 degrees: long and thin
    drawCorner(page.info, 2, 30, 200);
    // A character in the margin just inside the slanting edge of the top-left corner.
    for (int y = 20; y < 30; ++y)
        for (int x = 40; x < 50; ++x) setPixelOf(page.info, x, y);
    const TurnedCorners corners = ostrane::findTurnedCorners(page.get());
    ASSERT_TRUE(ostrane::anyTurnedCorner(corners));
    EXPECT_NEAR(corners.triangles[0].across, 120, 1);
    EXPECT_NEAR(corners.triangles[0].down, 14, 1);
    EXPECT_EQ(corners.triangles[1].across, 0);
    EXPECT_NEAR(corners.triangles[2].across, 30, 1);
    EXPECT_NEAR(corners.triangles[2].down, 200, 5);  // a steep side rounds to whole pixels
    EXPECT_EQ(corners.triangles[3].across, 0);

    ostrane::whitenTurnedCorners(page.get(), corners);
    EXPECT_EQ(blackIn(page.info, 0, 0, 130, 16), 0);
    EXPECT_EQ(blackIn(page.info, kWidth - 32, kHeight - 202, kWidth - 1, kHeight - 1), 0);
    EXPECT_EQ(blackIn(page.info, 40, 20, 49, 29), 100) << "the character is the page's, not the corner's";
}

struct NotACorner {
    const char* name;
    std::function<void(CPICT_INFO&)> draw;
};

TEST(TurnedCorners, DarkShapesThatAreNoTurnedCornerAreLeftAlone) {
    const NotACorner cases[] = {
        {"a black band along the whole top", [](CPICT_INFO& image) {
             for (int y = 0; y < 12; ++y)
                 for (int x = 0; x < image.width; ++x) setPixelOf(image, x, y);
         }},
        {"a square block in the corner", [](CPICT_INFO& image) {
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 40; ++x) setPixelOf(image, x, y);
         }},
        {"a speck of two pixels", [](CPICT_INFO& image) { drawCorner(image, 1, 2, 2); }},
        {"a bar down the left side that narrows in steps", [](CPICT_INFO& image) {
             for (int y = 0; y < 80; ++y)
                 for (int x = 0; x < (y < 40 ? 30 : 10); ++x) setPixelOf(image, x, y);
         }},
    };
    for (const NotACorner& row : cases) {
        SCOPED_TRACE(row.name);
        OwnedImage page;
        makeBinary(page, kWidth / 8, kHeight);
        row.draw(page.info);
        EXPECT_FALSE(ostrane::anyTurnedCorner(ostrane::findTurnedCorners(page.get())));
    }
}

// Pages under the inset at which the legs are measured, and a side so
// gentle that its leg would run past the page: looked at within the page
// only (the sanitizers see any read past it), and no corner is found.
TEST(TurnedCorners, PagesTooSmallOrTooFlatForACornerAreLookedAtWithinThePage) {
    struct Page {
        const char* name;
        int bytesPerRow, width, height;
    };
    const Page small[] = {
        {"two pixels wide", 4, 2, 64}, {"two pixels high", 8, 64, 2}, {"one pixel", 4, 1, 1}, {"three by three", 4, 3, 3},
    };
    for (const Page& row : small) {
        SCOPED_TRACE(row.name);
        OwnedImage page;
        makeBinary(page, row.bytesPerRow, row.height, row.width);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) setPixelOf(page.info, x, y);
        EXPECT_FALSE(ostrane::anyTurnedCorner(ostrane::findTurnedCorners(page.get())));
    }
    // Rows 0-29 black for 164 - v pixels: the side's leg down is 164 rows, a
    // quarter of it is row 41, past this 40-row page.
    OwnedImage flat;
    constexpr int kFlatWidth = 200, kFlatHeight = 40;
    makeBinary(flat, kFlatWidth / 8, kFlatHeight);
    for (int v = 0; v < 30; ++v)
        for (int u = 0; u < 164 - v; ++u) setPixelOf(flat.info, u, v);
    EXPECT_FALSE(ostrane::anyTurnedCorner(ostrane::findTurnedCorners(flat.get())));
}

TEST(TurnedCorners, CornersWhoseBlackMeetsAlongTheEdgeAreFoundEach) {
    // The turned page's corner falls short of the canvas edge: the top row is black all along.
    OwnedImage page;
    makeBinary(page, kWidth / 8, kHeight);
    drawCorner(page.info, 0, 300, 20);
    drawCorner(page.info, 1, 15, 250);
    for (int x = 0; x < kWidth; ++x) setPixelOf(page.info, x, 0);
    const TurnedCorners corners = ostrane::findTurnedCorners(page.get());
    EXPECT_NEAR(corners.triangles[0].across, 300, 3);
    EXPECT_NEAR(corners.triangles[0].down, 20, 1);
    EXPECT_NEAR(corners.triangles[1].across, 15, 1);
    EXPECT_NEAR(corners.triangles[1].down, 250, 13);  // a steep side rounds to whole pixels
}

TEST(TurnedCorners, GrayPageOfTwiceTheSizeIsWhitenedWhereTheBinaryPageFoundThem) {
    OwnedImage page;
    makeBinary(page, kWidth / 8, kHeight);
    drawCorner(page.info, 3, 60, 30);
    const TurnedCorners corners = ostrane::findTurnedCorners(page.get());
    OwnedImage gray;
    makeGray(gray, 2 * kWidth, 2 * kHeight, 0);  // black all over
    ostrane::whitenTurnedCorners(gray.get(), corners);
    EXPECT_EQ(grayAt(gray.info, 0, 2 * kHeight - 1), 255);
    EXPECT_EQ(grayAt(gray.info, 100, 2 * kHeight - 10), 255);  // inside the doubled triangle
    EXPECT_EQ(grayAt(gray.info, 140, 2 * kHeight - 60), 0);    // past its slanting side
    EXPECT_EQ(grayAt(gray.info, kWidth, kHeight), 0);
}

}  // namespace
