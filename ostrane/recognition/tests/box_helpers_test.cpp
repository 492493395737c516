// Black-pixel profiles, shrinking boxes to their ink, and cut positions.
#include <gtest/gtest.h>

#include <vector>

#include "testing/bit_image_fixture.h"  // for BitImage
#include "idrava_image.h"  // for CreateNewImageToCPictInfo
#include "recg.h"
#include "recognition/box_helpers.h"
#include "recognition/cut_positions.h"

using namespace ostrane;

// The buffers have just the size of the clipped rectangle, 16 columns and 4 rows. Columns 2 and 3
// count 3 of their 6 pixels because the rectangle ends at row 3, and row 0 holds only the single
// pixel at 15.
TEST(BoxHelpers, ProfilesAreClippedToTheImage) {
    BitImage image(16, 8);
    image.fill(2, 1, 3, 6);  // two columns of six pixels
    image.set(15, 0);
    const std::int32_t rect[4] = {-4, -2, 20, 3};  // clipped to 0..15, 0..3
    std::vector<int> columns(16, 0), rows(4, 0);
    countBlackPixelsPerColumn(columns.data(), image.info(), rect);
    countBlackPixelsPerRow(rows.data(), image.info(), rect);
    EXPECT_EQ(columns[2], 3);
    EXPECT_EQ(columns[3], 3);
    EXPECT_EQ(columns[15], 1);
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 2, 2}));
}

// Each function moves just its own pair of edges, and the new edges are the first and last inked
// column or row, both inclusive.
TEST(BoxHelpers, OuterRectShrinksToTheInk) {
    BitImage image(32, 16);
    image.fill(10, 4, 14, 9);
    std::int32_t h[4] = {0, 0, 31, 15}, v[4] = {0, 0, 31, 15};
    EXPECT_EQ(shrinkToBlackColumns(h, image.info()), 1);
    EXPECT_EQ(shrinkToBlackRows(v, image.info()), 1);
    EXPECT_EQ(std::vector<int>(h, h + 4), (std::vector<int>{10, 0, 14, 15})) << "top and bottom stay";
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 4, 31, 9})) << "left and right stay";
}

// The two functions report white differently: columns return 1, rows return kNoBlackRow. Neither
// clips the rectangle, so the edges at -3 and 40 outside the image come back as they were.
TEST(BoxHelpers, WhiteRectangleChangesNothing) {
    BitImage image(32, 16);
    std::int32_t h[4] = {-3, 2, 40, 5}, v[4] = {-3, 2, 40, 5};
    EXPECT_EQ(shrinkToBlackColumns(h, image.info()), 1);
    EXPECT_EQ(shrinkToBlackRows(v, image.info()), kNoBlackRow);
    EXPECT_EQ(std::vector<int>(h, h + 4), (std::vector<int>{-3, 2, 40, 5}));
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{-3, 2, 40, 5}));
}

TEST(BoxHelpers, LetterColourWithoutAColourImageIsZero) {
    BitImage image(8, 8);
    const std::int32_t rect[4] = {0, 0, 7, 7};
    EXPECT_EQ(getLetterColor(rect, nullptr), 0);
    EXPECT_EQ(getLetterColor(rect, image.info()), 0) << "a 1-bit image has no letter colour";
}

namespace {

// A 24-bit page, white, with a letter of the given colour (red, green, blue)
// in 4..11 x 4..11, ringed by a lighter rim as anti-aliasing leaves it.
struct ColourPage {
    explicit ColourPage(int r, int g, int b) {
        info.width = 16;
        info.height = 16;
        info.bitsPerPixel = 24;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // allocation is only recorded here.
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool core = x >= 4 && x <= 11 && y >= 4 && y <= 11;
                const bool rim = !core && x >= 3 && x <= 12 && y >= 3 && y <= 12;
                // The rim is one pixel wide and halfway to white: a red of 200 becomes 227 there.
                const auto mix = [&](int v) { return core ? v : rim ? (v + 255) / 2 : 255; };
                std::uint8_t* p = info.bits + y * info.bytesPerRow + 3 * x;
                // Pixels are stored blue, green, red, the reverse of the packed result, which has
                // red in its low byte.
                p[0] = static_cast<std::uint8_t>(mix(b));
                p[1] = static_cast<std::uint8_t>(mix(g));
                p[2] = static_cast<std::uint8_t>(mix(r));
            }
    }
    ~ColourPage() { ClearCPictInfo(&info); }
    // Zeroed before the constructor body runs, so the image is created from the three values set
    // there and nothing left over.
    CPICT_INFO info{};
};

}  // namespace

// The rectangle takes in paper, rim and letter, so the expected values show that neither the white
// majority nor the lighter rim is mixed in. Black letters and a blank box both give 0 and cannot
// be told apart by the result.
TEST(BoxHelpers, LetterColourIsTheDominantInkOfTheBox) {
    struct Case {
        const char* name;
        int r, g, b;
        std::int32_t expected;  // red in the low byte
    };
    const Case cases[] = {
        {"red letters", 200, 10, 20, 200 | 10 << 8 | 20 << 16},
        {"blue letters", 20, 30, 180, 20 | 30 << 8 | 180 << 16},
        {"black letters", 0, 0, 0, 0},
        {"a blank box", 255, 255, 255, 0},
    };
    const std::int32_t rect[4] = {0, 0, 15, 15};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourPage page(c.r, c.g, c.b);
        EXPECT_EQ(getLetterColor(rect, &page.info), c.expected);
    }
    ColourPage red(200, 10, 20);
    const std::int32_t none[4] = {0, 0, 0, 0};
    EXPECT_EQ(getLetterColor(none, &red.info), 0) << "an empty rectangle has no colour";
    const std::int32_t outside[4] = {40, 40, 50, 50};
    EXPECT_EQ(getLetterColor(outside, &red.info), 0);
    const std::int32_t core[4] = {5, 5, 10, 10};
    EXPECT_EQ(getLetterColor(core, &red.info), 200 | 10 << 8 | 20 << 16) << "a box of ink only, as a ruled line";
    // A page enlarged twice for layout: the box is read at half its coordinates.
    CPICT_INFO enlarged{};
    // Only the size is set, since the pixels come from the red page. 32 against 16 halves the
    // coordinates, so 8 to 23 becomes 4 to 11, exactly the letter.
    enlarged.width = enlarged.height = 32;
    const std::int32_t doubled[4] = {8, 8, 23, 23};
    EXPECT_EQ(getLetterColor(doubled, &red.info, &enlarged), 200 | 10 << 8 | 20 << 16);
}

namespace {

Recg boxOf(int left, int top, int right, int bottom) {
    Recg box{};
    box.left = left, box.top = top, box.right = right, box.bottom = bottom;
    return box;
}

}  // namespace

// Two blobs 18 columns wide with a 4-column gap: the valley lies in the gap.
TEST(CutPositions, ValleysRegularPositionsAndEdges) {
    BitImage image(64, 24);
    image.fill(8, 2, 25, 21);
    image.fill(30, 2, 47, 21);
    const Recg box = boxOf(8, 2, 47, 21);
    struct Row {
        const char* name;
        int pitch;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"pitch 20 adds the regular cuts from both edges", 20, {8, 28, 28, 28, 47}},
        {"pitch 0 adds no regular cut", 0, {8, 28, 47}},
        {"a negative pitch adds no regular cut", -3, {8, 28, 47}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findCutPositions(image.info(), &box, row.pitch), row.expected);
    }
}

// An empty result means that not even the box's edges are returned, although pitch 10 would allow
// regular cuts. The white box is 31 wide and 20 high, over the 1.2 ratio, so there it is the
// missing ink that counts.
TEST(CutPositions, NoCuts) {
    BitImage image(64, 24);
    image.fill(8, 2, 19, 21);  // a solid box narrower than 1.2 times its height
    struct Row {
        const char* name;
        Recg box;
    };
    const Row rows[] = {
        {"heavy narrow box", boxOf(8, 2, 19, 21)},
        {"white box", boxOf(30, 2, 60, 21)},
        {"box outside the image", boxOf(100, 2, 140, 21)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(findCutPositions(image.info(), &row.box, 10).empty());
    }
}

// The vertical twin works on rows and adds neither edge.
TEST(CutPositions, VerticalValleysWithoutEdges) {
    BitImage image(24, 64);
    image.fill(2, 8, 21, 25);
    image.fill(2, 30, 21, 47);
    const Recg box = boxOf(2, 8, 21, 47);
    EXPECT_EQ(findCutPositionsV(&box, image.info(), 0), (std::vector<int>{28}));
    EXPECT_EQ(findCutPositionsV(&box, image.info(), 20), (std::vector<int>{28, 28, 28}));
}
