// Background colours behind rectangles of a page and the letters painted
// over with them, on 1-, 8- and 24-bit pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "api/page_image_dib.h"
#include "globalmem.h"
#include "testing/history_state_fixture.h"
#include "ostrane.h"

namespace {

// Runs SetBackgroundColor on page images and GetBackGroundColor on a bitmap block, checking the
// colour reported for each rectangle and the pixels left afterwards. Each test builds a small
// page, packs its rectangles into a global block, makes one call, then unpacks the colours with
// takeColours, which also frees their block. For 8- and 24-bit pages and for bitmaps, the
// black-and-white picture that tells letters from background goes into slot 0 of the library
// state, because neither call has a parameter for it. That slot must therefore be filled before
// the call.
class BackgroundColourTest : public HistoryStateTest {};

// Background colours of the test page, blue, green, red: the left half A,
// the right half B, chosen so that mixtures of them give whole means.
constexpr std::uint8_t kA[3] = {8, 20, 200};
constexpr std::uint8_t kB[3] = {240, 240, 240};
constexpr std::uint8_t kInk[3] = {5, 5, 5};
// Packed colours hold red in the high byte and blue in the low one, the reverse of the byte order
// in memory: A is stored as 8, 20, 200 and packed as 200, 20, 8.
constexpr std::int32_t kPackedA = 200 << 16 | 20 << 8 | 8;
constexpr std::int32_t kPackedB = 0xF0F0F0;

bool isLetter(int x, int y) { return y >= 8 && y <= 9 && ((x >= 4 && x <= 5) || (x >= 28 && x <= 29)); }

// A 40 x 20 page: A left of column 20, B from it on, two 2 x 2 letters of
// ink in rows 8..9 at columns 4..5 and 28..29, black in binary.
void makePage(CPICT_INFO& colour, CPICT_INFO& binary) {
    // Returns void because ASSERT_EQ leaves the function with a plain return.
    colour.width = binary.width = 40;
    colour.height = binary.height = 20;
    colour.bitsPerPixel = 24;
    binary.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&colour), 1);
    ASSERT_EQ(CreateNewImageToCPictInfo(&binary), 1);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Ink is tested first, so a letter hides the half it stands on. Rows are stepped by
            // bytesPerRow, since a row may be longer than its pixels.
            std::memcpy(colour.bits + y * colour.bytesPerRow + 3 * x, isLetter(x, y) ? kInk : x < 20 ? kA : kB, 3);
            // The highest bit of a byte is its leftmost pixel. Columns 4 and 5 share byte 0 as
            // 0x08 and 0x04, so the bits are ORed in to keep the neighbour already set.
            if (isLetter(x, y)) binary.bits[y * binary.bytesPerRow + x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
}

std::int32_t pixel24(const CPICT_INFO& image, int x, int y) {
    const std::uint8_t* p = image.bits + y * image.bytesPerRow + 3 * x;
    return p[2] << 16 | p[1] << 8 | p[0];
}

bool black1(const CPICT_INFO& image, int x, int y) {
    return (image.bits[y * image.bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Each rectangle takes 16 bytes: left, top, right and bottom as 32-bit values. The caller frees
// the block.
HGLOBAL rectBlock(const std::vector<RECT>& rects) {
    HGLOBAL block = GlobalAlloc(GHND, rects.size() * 16);
    auto* out = static_cast<std::int32_t*>(GlobalLock(block));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const std::int32_t edges[4] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        std::memcpy(out + 4 * i, edges, sizeof edges);
    }
    GlobalUnlock(block);
    return block;
}

// The colours of a colours block, which must be sized for count of them.
std::vector<std::int32_t> takeColours(HGLOBAL block, std::size_t count) {
    // The block is two bytes longer than its colours: two rectangles give 10 bytes, not 8.
    EXPECT_EQ(GlobalSize(block), count * 4 + 2);
    std::vector<std::int32_t> colours(count);
    std::memcpy(colours.data(), GlobalLock(block), count * 4);
    GlobalUnlock(block);
    GlobalFree(block);
    return colours;
}

// The expected colour is packed like kPackedA for 24-bit pages and bitmaps, and is the plain pixel
// value for 8-bit pages.
struct ColourCase {
    const char* name;
    RECT rect;
    std::int32_t colour;
};

TEST_F(BackgroundColourTest, OneBitPagesReportWhiteAndWhitenLettersOfTheWorkingRectangle) {
    CPICT_INFO page{};
    page.width = 40;
    page.height = 20;
    page.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), 1);
    struct Pixel {
        const char* name;
        int x, y;
        bool blackAfter;
    };
    // The first rectangle, 10..20 by 5..12, grows by 2 to start at column 8 and row 3 and to end
    // before column 22, so column 22 stays black. The second touches the page's edges and keeps
    // its size; grown by 2 it would end before 8 and whiten the pixels at column 7 and row 7.
    const Pixel pixels[] = {
        {"inside the rectangle", 12, 6, false},
        {"in the 2-pixel rim of an inner rectangle", 8, 3, false},
        {"the right edge column is not painted", 22, 6, true},
        {"beyond the rim", 7, 6, true},
        {"inside an edge rectangle", 3, 3, false},
        {"where the edge rectangle would have widened to", 7, 3, true},
        {"below the edge rectangle", 3, 7, true},
    };
    for (const Pixel& p : pixels) page.bits[p.y * page.bytesPerRow + p.x / 8] |= std::uint8_t(0x80 >> (p.x % 8));
    HGLOBAL rects = rectBlock({{10, 5, 20, 12}, {0, 0, 6, 6}});
    HGLOBAL colours = nullptr;

    EXPECT_EQ(SetBackgroundColor(&page, rects, 2, 1, 1, &colours), 1);

    // Both rectangles hold black pixels, yet the answer is plain white and not a mean.
    EXPECT_EQ(takeColours(colours, 2), (std::vector<std::int32_t>{0xFFFFFF, 0xFFFFFF}));
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(black1(page, p.x, p.y), p.blackAfter);
    }
    GlobalFree(rects);
    ClearCPictInfo(&page);
}

TEST_F(BackgroundColourTest, TwentyFourBitPagesMeasureEveryRectangleAndPaintLetters) {
    CPICT_INFO page{};
    makePage(page, ostrane::libraryState().binaryImage[0]);
    // Here the right edge counts as part of the rectangle: 16..19 widened by 2 gives columns
    // 14..21. Red is then (6 * 200 + 2 * 240) / 8 = 210. The same columns starting at row 0 stay
    // 16..19 and give pure A.
    const ColourCase cases[] = {
        {"the first rectangle is measured too", {0, 0, 19, 19}, kPackedA},
        // Widened to columns 14..21: six of A, two of B.
        {"an inner rectangle is widened by 2", {16, 2, 19, 15}, 210 << 16 | 75 << 8 | 66},
        {"a rectangle touching the top edge is not widened", {16, 0, 19, 15}, kPackedA},
        {"a rectangle beyond the edges is clamped", {24, -4, 60, 30}, kPackedB},
    };
    std::vector<RECT> rects;
    for (const ColourCase& c : cases) rects.push_back(c.rect);
    HGLOBAL block = rectBlock(rects);
    HGLOBAL colours = nullptr;

    EXPECT_EQ(SetBackgroundColor(&page, block, static_cast<int>(std::size(cases)), 1, 0, &colours), 1);

    const std::vector<std::int32_t> measured = takeColours(colours, std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(measured[i], cases[i].colour);
    }
    EXPECT_EQ(pixel24(page, 4, 8), kPackedA) << "letter painted with its rectangle's background";
    // Only the clamped last rectangle covers this letter, so its colour shows that painting works
    // after clamping too.
    EXPECT_EQ(pixel24(page, 29, 9), kPackedB);
    GlobalFree(block);
    ClearCPictInfo(&page);
}

TEST_F(BackgroundColourTest, EightBitPagesReportThePixelValueAndStayInsideTheImage) {
    CPICT_INFO gray{};
    CPICT_INFO& mask = ostrane::libraryState().binaryImage[0];
    gray.width = mask.width = 16;
    gray.height = mask.height = 8;
    gray.bitsPerPixel = 8;
    mask.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&gray), 1);
    ASSERT_EQ(CreateNewImageToCPictInfo(&mask), 1);
    std::memset(gray.bits, 180, static_cast<std::size_t>(gray.bytesPerRow) * gray.height);
    gray.bits[3 * gray.bytesPerRow + 5] = 12;  // a letter at (5, 3)
    // Bit 0x04 of the first byte is column 5, matching the dark pixel set above.
    mask.bits[3 * mask.bytesPerRow] = 0x04;
    // The empty rectangle lies well inside the page, so widening it before the emptiness check
    // would report 180 instead of 0. The second covers all 128 pixels; with the letter counted,
    // the mean would be (127 * 180 + 12) / 128, about 178.
    const ColourCase cases[] = {
        {"an empty rectangle is not measured", {4, 4, 4, 6}, 0},
        {"a rectangle beyond every edge is clamped", {-5, -5, 100, 100}, 180},
    };
    HGLOBAL block = rectBlock({cases[0].rect, cases[1].rect});
    HGLOBAL colours = nullptr;

    EXPECT_EQ(SetBackgroundColor(&gray, block, 2, 1, 0, &colours), 1);

    const std::vector<std::int32_t> measured = takeColours(colours, 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(measured[i], cases[i].colour);
    }
    EXPECT_EQ(gray.bits[3 * gray.bytesPerRow + 5], 180) << "letter painted";
    GlobalFree(block);
    ClearCPictInfo(&gray);
}

TEST_F(BackgroundColourTest, BitmapsAreAveragedOverWhitePixelsAndReplacedWhenPainted) {
    CPICT_INFO page{};
    makePage(page, ostrane::libraryState().binaryImage[0]);
    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(ostrane::writePageBitmap(&page, &bitmap), 1);
    ClearCPictInfo(&page);
    // For bitmaps the right edge is left out: 16..20 covers columns 16..19, all A, where counting
    // column 20 would mix in B. Widened by 1, red is (5 * 200 + 240) / 6 = 206.67, cut to 206. The
    // last rectangle has its edges reversed and so holds no pixels.
    const ColourCase cases[] = {
        {"a first rectangle touching the edge is measured unwidened", {16, 0, 20, 15}, kPackedA},
        // Widened to columns 15..20: five of A, one of B; means truncated.
        {"an inner rectangle is widened by 1", {16, 2, 20, 15}, 206 << 16 | 56 << 8 | 46},
        {"letters are left out of the mean", {2, 6, 8, 12}, kPackedA},
        {"a rectangle beyond the edges is clipped", {30, 10, 45, 25}, kPackedB},
        {"no white pixel gives 0", {10, 10, 5, 5}, 0},
    };
    std::vector<RECT> rects;
    for (const ColourCase& c : cases) rects.push_back(c.rect);
    HGLOBAL block = rectBlock(rects);
    // The call puts a new handle into bitmap, so the old one is kept here to check what became of
    // it.
    const HGLOBAL original = bitmap;

    const std::vector<std::int32_t> measured =
        takeColours(GetBackGroundColor(&bitmap, block, static_cast<int>(std::size(cases)), 1), std::size(cases));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(measured[i], cases[i].colour);
    }
    EXPECT_NE(bitmap, original);
    EXPECT_EQ(GlobalFlags(original), GMEM_INVALID_HANDLE) << "the caller's block is freed";
    ASSERT_EQ(ostrane::readPageBitmap(bitmap, &page), 1);
    EXPECT_EQ(pixel24(page, 4, 8), kPackedA) << "letter in a rectangle painted";
    // The fourth rectangle starts at column 30 and row 10; even grown by 1 it would not reach (28,
    // 8).
    EXPECT_EQ(pixel24(page, 28, 8), 0x050505) << "letter outside every rectangle kept";
    ClearCPictInfo(&page);
    GlobalFree(bitmap);
    GlobalFree(block);
}

TEST_F(BackgroundColourTest, BitmapsWithAColourTableAreRefused) {
    CPICT_INFO page{};
    page.width = page.height = 8;
    page.bitsPerPixel = 8;
    ASSERT_EQ(CreateNewImageToCPictInfo(&page), 1);
    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(ostrane::writePageBitmap(&page, &bitmap), 1);
    ClearCPictInfo(&page);
    const HGLOBAL original = bitmap;
    HGLOBAL block = rectBlock({{1, 1, 4, 4}});

    // A refusal gives no colours block and leaves the caller's handle in place, so the test still
    // has to free the bitmap itself.
    EXPECT_EQ(GetBackGroundColor(&bitmap, block, 1, 1), nullptr);
    EXPECT_EQ(bitmap, original);
    GlobalFree(block);
    GlobalFree(bitmap);
}

}  // namespace
