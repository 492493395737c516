// Ruled-line removal on a small drawn page: the line goes, a stroke crossing
// it and a character standing on it stay, and nothing outside the rectangle
// changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bezzolt.h"

namespace {

// Draws small one-bit pages in memory, runs DeleteLineRestoreTouchedCharacter on them and checks
// single pixels of the result. A Page owns its pixels and the CPICT_INFO that describes them, so a
// removal test draws a source, copies it as the destination, passes both descriptors and reads the
// destination back with black(). Those tests expect 1 for success; the last one expects -130 for
// refused arguments.
constexpr int kBytesPerRow = 64;
constexpr int kHeight = 80;

struct Page {
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kBytesPerRow * kHeight, 0);
    CPICT_INFO info{};
    Page() {
        info.bits = bits.data();
        info.width = 8 * kBytesPerRow;
        info.bytesPerRow = kBytesPerRow;
        info.height = kHeight;
        info.bitsPerPixel = 1;
    }
    // The default constructor sets the geometry; info.bits must then point at this page's own
    // vector. A memberwise copy would leave it on the other page's pixels, and the call would
    // write into its source.
    Page(const Page& other) : Page() {
        bits = other.bits;
        info.bits = bits.data();
    }
    // The leftmost pixel is the high bit of its byte: x 10 is byte 1, mask 0x80 >> 2 = 0x20. x
    // must stay below 512 and y below 80.
    bool black(int x, int y) const { return (bits[y * kBytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0; }
    // Both ends are inclusive, so 40 to 42 is three rows. Pixels are OR-ed in, which lets shapes
    // overlap.
    void fill(int left, int top, int right, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) bits[y * kBytesPerRow + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
};

// A horizontal line in rows 40..42 from x 10 to 400, a vertical stroke through
// it at x 100..103, and a character standing on it at x 200..220.
Page drawnPage() {
    Page page;
    page.fill(10, 40, 400, 42);
    page.fill(100, 20, 103, 60);
    page.fill(200, 25, 220, 39);
    page.fill(300, 10, 310, 20);  // something far from the line
    return page;
}

TEST(LineRemovalTest, TheLineGoesAndTheStrokesItTouchedStay) {
    const Page page = drawnPage();
    Page lineFree(page);
    // Only the middle row, 41, is named; the checks below want rows 40 and 42 cleared too.
    const BezzoltRuledLine line{10, 41, 400, 41};
    const RECT rect{0, 0, 8 * kBytesPerRow - 1, kHeight - 1};
    const std::int16_t params[3] = {30, 30, 0};
    ASSERT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, &line, 1, nullptr, 0, &rect, &lineFree.info, params), 1);
    for (int x = 10; x <= 400; ++x) {
        for (int y = 40; y <= 42; ++y) {
            const bool stroke = x >= 100 && x <= 103;
            EXPECT_EQ(lineFree.black(x, y), stroke) << x << ',' << y;
        }
    }
    for (int y = 25; y <= 39; ++y) EXPECT_TRUE(lineFree.black(210, y)) << "the standing character lost row " << y;
    for (int y = 20; y <= 60; ++y) EXPECT_TRUE(lineFree.black(101, y)) << "the crossing stroke lost row " << y;
    EXPECT_TRUE(lineFree.black(305, 15));
}

TEST(LineRemovalTest, NothingOutsideTheRectangleChanges) {
    const Page page = drawnPage();
    Page lineFree(page);
    const BezzoltRuledLine line{10, 41, 400, 41};
    // The right edge is inclusive: columns 150 and 250 lose the line, while 149 and 251 keep it.
    const RECT rect{150, 0, 250, kHeight - 1};
    const std::int16_t params[3] = {30, 30, 0};
    ASSERT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, &line, 1, nullptr, 0, &rect, &lineFree.info, params), 1);
    EXPECT_TRUE(lineFree.black(149, 41));
    EXPECT_FALSE(lineFree.black(150, 41));
    EXPECT_FALSE(lineFree.black(250, 41));
    EXPECT_TRUE(lineFree.black(251, 41));
}

TEST(LineRemovalTest, VerticalLinesAreRemovedLikeHorizontalOnes) {
    Page page;
    page.fill(50, 5, 52, 75);   // the line
    page.fill(30, 30, 70, 33);  // a stroke across it
    Page lineFree(page);
    const BezzoltRuledLine line{51, 5, 51, 75};
    const RECT rect{0, 0, 8 * kBytesPerRow - 1, kHeight - 1};
    const std::int16_t params[3] = {30, 30, 0};
    // Vertical lines go in the second pointer and count; the unused horizontal pair is null with
    // 0.
    ASSERT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, nullptr, 0, &line, 1, &rect, &lineFree.info, params), 1);
    EXPECT_FALSE(lineFree.black(51, 10));
    EXPECT_FALSE(lineFree.black(51, 70));
    EXPECT_TRUE(lineFree.black(51, 31)) << "the crossing stroke stays";
}

TEST(LineRemovalTest, BadArgumentsAreRefused) {
    Page page;
    Page other;
    other.info.height = kHeight - 1;  // another geometry
    const BezzoltRuledLine line{10, 41, 400, 41};
    const RECT rect{0, 0, 10, 10};
    const std::int16_t params[3] = {30, 30, 0};
    EXPECT_EQ(DeleteLineRestoreTouchedCharacter(nullptr, &line, 1, nullptr, 0, &rect, &page.info, params), -130);
    EXPECT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, &line, 1, nullptr, 0, &rect, &other.info, params), -130);
    // Null lines with a count of 1 are refused, whereas null with 0 is accepted above.
    EXPECT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, nullptr, 1, nullptr, 0, &rect, &page.info, params), -130);
    EXPECT_EQ(DeleteLineRestoreTouchedCharacter(&page.info, &line, 1, nullptr, 0, nullptr, &page.info, params), -130);
}

}  // namespace
