// Noise removal in a rectangle on a 400-dpi page: components below the
// working minimum size (width + height under 5 pixels) and clusters of tiny
// specks go; characters and lone specks of a usable size stay.
#include <gtest/gtest.h>

#include "layout/image/bitimage.h"
#include "layout_page.h"  // for probe_layout::initLayoutParameters
#include "test_images.h"

namespace {

// A character: a 24 x 24 frame with a bar.
void drawCharacter(CPICT_INFO* image, int x, int y) {
    ostrane::fillImageRect(image, {x, y, x + 23, y + 2});
    ostrane::fillImageRect(image, {x, y + 21, x + 23, y + 23});
    ostrane::fillImageRect(image, {x, y, x + 2, y + 23});
    ostrane::fillImageRect(image, {x + 21, y, x + 23, y + 23});
    ostrane::fillImageRect(image, {x + 6, y + 11, x + 17, y + 12});
}

// 3 x 3 specks 6 pixels apart over a 27 x 27 square at (x, y).
void drawSpeckCluster(CPICT_INFO* image, int x, int y) {
    for (int dy = 0; dy < 27; dy += 6)
        for (int dx = 0; dx < 27; dx += 6) ostrane::fillImageRect(image, {x + dx, y + dy, x + dx + 2, y + dy + 2});
}

struct NoisyPage {
    OwnedImage image;
    NoisyPage() {
        makeBinary(image, 32, 160);                              // 256 x 160, 400 dpi
        drawCharacter(image.get(), 20, 20);                      // a character
        ostrane::fillImageRect(image.get(), {100, 30, 101, 31});  // 2 + 2: below the minimum
        ostrane::fillImageRect(image.get(), {0, 0, 1, 1});        // 2 + 2 on the outermost frame
        ostrane::fillImageRect(image.get(), {150, 30, 152, 32});  // a lone 3 x 3 speck
        drawSpeckCluster(image.get(), 40, 100);                   // dirt
        drawSpeckCluster(image.get(), 200, 100);                  // dirt beyond x = 128
    }
};

class NoiseInRect : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_F(NoiseInRect, removesWhatIsTooSmallOrClusteredOverTheWholeImage) {
    const struct {
        const char* name;
        int x, y;
        bool kept;
    } rows[] = {
        {"character stroke", 21, 21, true},
        {"character bar", 30, 31, true},
        {"component below the minimum size", 100, 30, false},
        {"speck on the frame: no rectangle means the whole image", 0, 0, false},
        {"lone speck of the minimum size", 151, 31, true},
        {"speck of a cluster", 41, 101, false},
        {"middle speck of a cluster", 53, 113, false},
        {"speck of the second cluster", 225, 125, false},
    };
    NoisyPage page;
    ASSERT_EQ(ostrane::removeNoiseInRect(page.image.get(), nullptr), 1);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pixelOf(page.image.info, row.x, row.y), row.kept);
    }
}

TEST_F(NoiseInRect, aRectangleLimitsTheRemoval) {
    NoisyPage page;
    const ostrane::LayoutRect left{0, 0, 127, 159};
    ASSERT_EQ(ostrane::removeNoiseInRect(page.image.get(), &left), 1);
    EXPECT_FALSE(pixelOf(page.image.info, 100, 30));
    EXPECT_FALSE(pixelOf(page.image.info, 41, 101));
    EXPECT_TRUE(pixelOf(page.image.info, 225, 125)) << "a cluster outside the rectangle stays";
    EXPECT_TRUE(pixelOf(page.image.info, 21, 21));
}

TEST_F(NoiseInRect, aRectangleBeyondTheImageIsClamped) {
    NoisyPage page;
    const ostrane::LayoutRect beyond{-50, -50, 5000, 5000};
    ASSERT_EQ(ostrane::removeNoiseInRect(page.image.get(), &beyond), 1);
    EXPECT_FALSE(pixelOf(page.image.info, 0, 0));
    EXPECT_FALSE(pixelOf(page.image.info, 225, 125));
    EXPECT_TRUE(pixelOf(page.image.info, 21, 21));
}

}  // namespace
