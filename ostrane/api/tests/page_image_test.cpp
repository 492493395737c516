// The page image interface: every bitmap depth becomes the page images,
// unsuitable bitmaps are refused, the effective resolution is stored,
// reverse video is normalised and the page turns by right angles.
#include <gtest/gtest.h>

#include <cstring>

#include "testing/bit_image_fixture.h"
#include "api/library_init.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"
#include "api/page_image_dib.h"  // for readPageBitmap, writePageBitmap, LockedBlock
#include "api/page_image_reverse.h"
#include "api/page_image_state.h"
#include "idrava_image.h"
#include "idrava_transform.h"  // for MakeShrinkImageFromPict
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "testing/page_image_fixture.h"
#include "recognition/horz_seg_params.h"

namespace {

using page_fixture::makeDib;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000C0;

bool blackAt(const CPICT_INFO& image, int x, int y) {
    return (image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
}

// Glyphs of 24 pixels: dark on light for every depth.
bool ink(int x, int y) { return page_fixture::textPagePixel(x, y, 24); }

class PageImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices.resetHorzSegParams = ostrane::resetHorzSegParams;
        ostrane::resetLibraryState();
    }
    // The state outlives the suite; its page images are released here.
    static void TearDownTestSuite() {
        ostrane::LibraryState& state = ostrane::libraryState();
        for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                                state.recognisedMask})
            ostrane::releaseImageSet(set);
    }
    void TearDown() override {
        for (HGLOBAL block : blocks_) GlobalFree(block);
    }
    HGLOBAL keep(HGLOBAL block) {
        blocks_.push_back(block);
        return block;
    }
    ostrane::LibraryState& state() { return ostrane::libraryState(); }

private:
    std::vector<HGLOBAL> blocks_;
};

struct DepthCase {
    const char* name;
    int bitCount;
    std::vector<std::uint32_t> colours;
    std::uint32_t dark, light;  // pixel values of ink and ground
    int pageKind;
    bool gray, colour;
};

TEST_F(PageImageTest, EveryDepthBecomesThePageImages) {
    const std::vector<DepthCase> cases = {
        {"1 bit", 1, {kWhite, kBlack}, 1, 0, ostrane::kPageBinary, false, false},
        {"1 bit, black first in the palette", 1, {kBlack, kWhite}, 0, 1, ostrane::kPageBinary, false, false},
        {"4 bit palette", 4, {kWhite, kRed, kBlack, 0x808080}, 2, 0, ostrane::kPageColour4, true, true},
        {"8 bit palette", 8, {kWhite, kRed, 0x00C000, kBlack}, 3, 0, ostrane::kPageColour8, true, true},
        {"8 bit gray", 8, page_fixture::grayRamp(256), 20, 235, ostrane::kPageGray, true, false},
        {"24 bit", 24, {}, 0x202020, 0xF0F0F0, ostrane::kPageColour24, true, true},
    };
    for (const DepthCase& row : cases) {
        SCOPED_TRACE(row.name);
        LayoutImagePage page{keep(makeDib(row.bitCount, kWidth, kHeight, row.colours,
                                          [&](int x, int y) { return ink(x, y) ? row.dark : row.light; }))};
        int dpi = 0, width = 0, height = 0;
        ASSERT_EQ(SetLayoutImageEx(&page, &dpi, &width, &height, 1, 1, 1, 0, 0, 0, 1, 0), 0);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        EXPECT_EQ(dpi, 300);
        EXPECT_EQ(ostrane::pageImageState().pageKind, row.pageKind);
        const CPICT_INFO& binary = state().binaryImage[0];
        ASSERT_NE(binary.bits, nullptr);
        EXPECT_EQ(binary.bitsPerPixel, 1);
        EXPECT_EQ(binary.width, kWidth);
        EXPECT_EQ(binary.height, kHeight);
        EXPECT_TRUE(blackAt(binary, 48, 48)) << "a glyph's frame is black";
        EXPECT_FALSE(blackAt(binary, 10, 10)) << "the margin is white";
        EXPECT_EQ(state().grayImage[0].bits != nullptr, row.gray);
        EXPECT_EQ(state().colourImage[0].bits != nullptr, row.colour);
        EXPECT_NE(state().closedImage[0].bits, nullptr) << "made when the resolution is measured";
        const CPICT_INFO& mask = state().recognisedMask[0];
        ASSERT_NE(mask.bits, nullptr);
        EXPECT_EQ(mask.height, kHeight);
        EXPECT_EQ(mask.bytesPerRow, binary.bytesPerRow);
    }
}

// Every binarisation choice gives a binary page with the glyphs black:
// modes 0..2 (and above, as 2) for colour bitmaps, adaptive binarisation for
// mode 3 or any distortion mode.
TEST_F(PageImageTest, EveryBinarisationChoiceGivesABinaryPage) {
    for (int bitCount : {8, 24}) {
        for (int binMode : {0, 1, 2, 3, 4, 9}) {
            for (int distortionMode : {0, 1}) {
                SCOPED_TRACE(testing::Message() << bitCount << " bits, mode " << binMode << ", distortion "
                                                << distortionMode);
                const std::vector<std::uint32_t> palette = bitCount == 8 ? page_fixture::grayRamp(256)
                                                                         : std::vector<std::uint32_t>{};
                const std::uint32_t dark = bitCount == 8 ? 30 : 0x1E1E1E;
                const std::uint32_t light = bitCount == 8 ? 225 : 0xE1E1E1;
                HGLOBAL bitmap = keep(makeDib(bitCount, kWidth, kHeight, palette,
                                              [&](int x, int y) { return ink(x, y) ? dark : light; }));
                ASSERT_EQ(SetLayoutImage(bitmap, 1, binMode, 0, distortionMode, 0, 1, 0), 0);
                const CPICT_INFO& binary = state().binaryImage[0];
                ASSERT_NE(binary.bits, nullptr);
                EXPECT_TRUE(blackAt(binary, 48, 49));
                EXPECT_FALSE(blackAt(binary, 10, 10));
                EXPECT_EQ(binary.effectiveDpi, state().recognisedMask[0].effectiveDpi);
            }
        }
    }
}

TEST_F(PageImageTest, BitmapsThatCannotBeTakenAreRefused) {
    const auto blank = [](int, int) { return 0u; };
    struct Case {
        const char* name;
        HGLOBAL bitmap;
    };
    const std::vector<Case> cases = {
        {"16 bits per pixel", makeDib(16, 64, 16, {}, blank)},
        {"32 bits per pixel", makeDib(32, 64, 16, {}, blank)},
        {"colour count beyond the block", makeDib(8, 64, 16, {kWhite, kBlack}, blank, 300, 200)},
        {"colour count beyond 256", makeDib(8, 64, 16, {kWhite, kBlack}, blank, 300, 100000)},
        {"rows cut short", makeDib(24, 64, 16, {}, blank, 300, -1, 100)},
        {"header only", makeDib(24, 64, 16, {}, blank, 300, -1, 64 * 3 * 16)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        keep(row.bitmap);
        LayoutImagePage page{row.bitmap};
        EXPECT_EQ(SetLayoutImageEx(&page, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0), -1);
        EXPECT_EQ(state().binaryImage[0].bits, nullptr) << "the old page was released first";
        EXPECT_EQ(page.bitmap, row.bitmap);
    }
    HGLOBAL compressed = keep(makeDib(8, 64, 16, {kWhite, kBlack}, blank));
    static_cast<BITMAPINFOHEADER*>(GlobalLock(compressed))->biCompression = BI_RLE8;
    GlobalUnlock(compressed);
    EXPECT_EQ(SetLayoutImage(compressed, 1, 1, 0, 0, 0, 0, 0), -1) << "compressed";
}

// Distortion mode 1 straightens a photographed page: the page found on its
// desk becomes the page images and the caller's new bitmap; without the
// mode the photograph stays as it is. A depth the correction cannot take is
// its error, and the caller's bitmap is kept.
TEST_F(PageImageTest, DistortionModeStraightensAPhotographedPage) {
    constexpr std::uint32_t kDesk = 0x3C3C3C;
    constexpr std::uint32_t kPaper = 0xEBEBEB;
    const int cx[4] = {40, 360, 370, 25}, cy[4] = {30, 45, 280, 265};
    const auto photo = [&](int x, int y) {
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            if ((cx[j] - cx[i]) * (y - cy[i]) - (cy[j] - cy[i]) * (x - cx[i]) < 0) return kDesk;
        }
        return ink(x, y) && x > 70 && x < 330 && y > 70 && y < 240 ? kBlack : kPaper;
    };
    for (int distortionMode : {1, 0}) {
        SCOPED_TRACE(distortionMode);
        HGLOBAL original = makeDib(24, kWidth, kHeight, {}, photo);
        LayoutImagePage page{original};
        int width = 0, height = 0;
        ASSERT_EQ(SetLayoutImageEx(&page, nullptr, &width, &height, 1, 1, 0, 0, distortionMode, 0, 0, 0), 0);
        if (distortionMode == 1) {
            EXPECT_NE(page.bitmap, original) << "the caller holds the straightened page";
            EXPECT_NEAR(width, 335, 10);
            EXPECT_NEAR(height, 240, 10);
        } else {
            EXPECT_EQ(page.bitmap, original);
            EXPECT_EQ(width, kWidth);
        }
        EXPECT_EQ(state().binaryImage[0].width, width);
        keep(page.bitmap);
    }
    const std::vector<std::uint32_t> sixteen = page_fixture::grayRamp(16);
    HGLOBAL fourBit = keep(makeDib(4, 64, 32, sixteen, [](int x, int) { return x % 16u; }));
    LayoutImagePage page{fourBit};
    EXPECT_EQ(SetLayoutImageEx(&page, nullptr, nullptr, nullptr, 1, 1, 0, 0, 1, 0, 0, 0), -132);
    EXPECT_EQ(page.bitmap, fourBit);
}

TEST_F(PageImageTest, OtherTypesChangeNothingAndAMissingHandleIsReported) {
    HGLOBAL bitmap = keep(makeDib(1, 64, 32, {kWhite, kBlack}, [](int x, int y) { return (x + y) % 2u; }));
    ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 0, 0), 0);
    const std::uint8_t* bits = state().binaryImage[0].bits;
    EXPECT_EQ(SetLayoutImage(bitmap, 0, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SetLayoutImage(bitmap, 4, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(state().binaryImage[0].bits, bits);
    EXPECT_EQ(SetLayoutImage(nullptr, 1, 1, 0, 0, 0, 0, 0), -2001);
    EXPECT_EQ(SetLayoutImageEx(nullptr, nullptr, nullptr, nullptr, 1, 1, 0, 0, 0, 0, 0, 0), -2001);
}

TEST_F(PageImageTest, GrayBitmapClearsTheBinarisationOption) {
    HGLOBAL bitmap = keep(makeDib(8, kWidth, kHeight, page_fixture::grayRamp(256),
                                  [](int x, int y) { return ink(x, y) ? 0u : 255u; }));
    ASSERT_EQ(SetLayoutImage(bitmap, 1, 2, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(ostrane::pageImageState().binOption, 0);
    EXPECT_EQ(ostrane::pageImageState().binMode, 2);
}

TEST_F(PageImageTest, TheLibraryKeepsACopyNotTheCallersBlock) {
    HGLOBAL bitmap = makeDib(24, kWidth, kHeight, {}, [](int x, int y) { return ink(x, y) ? kBlack : kWhite; });
    const std::size_t size = GlobalSize(bitmap);
    std::vector<std::uint8_t> before(size);
    std::memcpy(before.data(), GlobalLock(bitmap), size);
    GlobalUnlock(bitmap);
    ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(std::memcmp(before.data(), GlobalLock(bitmap), size), 0) << "the caller's bitmap is not written";
    GlobalUnlock(bitmap);
    EXPECT_EQ(GlobalFlags(bitmap) & GMEM_LOCKCOUNT, 0u) << "no lock is left";
    GlobalFree(bitmap);
    // Reading the page after the caller freed its block is safe under ASan.
    EXPECT_TRUE(blackAt(state().binaryImage[0], 48, 48));
}

// Glyphs of 40 pixels make a 400-dpi page whatever the bitmap says; a page
// without characters keeps its nominal resolution within 200..600.
TEST_F(PageImageTest, EffectiveResolutionIsStoredInEveryImage) {
    struct Case {
        const char* name;
        int nominal;
        int glyph;  // 0: blank page
        int expected;
    };
    const Case cases[] = {
        {"40-pixel glyphs at 150 dpi", 150, 40, 400},
        {"40-pixel glyphs at 600 dpi", 600, 40, 400},
        {"blank at 100 dpi", 100, 0, 200},
        {"blank at 300 dpi", 300, 0, 300},
        {"blank at 1200 dpi", 1200, 0, 600},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HGLOBAL bitmap = keep(makeDib(8, 1200, 600, page_fixture::grayRamp(256), [&](int x, int y) {
            return row.glyph > 0 && page_fixture::textPagePixel(x, y, row.glyph) ? 0u : 255u;
        }, row.nominal));
        ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0), 0);
        EXPECT_EQ(state().binaryImage[0].effectiveDpi, row.expected);
        EXPECT_EQ(state().grayImage[0].effectiveDpi, row.expected);
        EXPECT_EQ(state().closedImage[0].effectiveDpi, row.expected);
        EXPECT_EQ(state().recognisedMask[0].effectiveDpi, row.expected);
    }
}

// A 100-dpi page of 12-pixel glyphs measures 120 dpi: it is enlarged by
// 320 / 120 and the enlarged page replaces the caller's bitmap.
TEST_F(PageImageTest, LowResolutionPageIsEnlargedAndHandedBack) {
    HGLOBAL original = makeDib(8, 480, 240, page_fixture::grayRamp(256),
                               [](int x, int y) { return page_fixture::textPagePixel(x, y, 12) ? 0u : 255u; }, 100);
    LayoutImagePage page{original};
    int width = 0, height = 0;
    ASSERT_EQ(SetLayoutImageEx(&page, nullptr, &width, &height, 1, 1, 0, 1, 0, 0, 1, 0), 0);
    keep(page.bitmap);
    EXPECT_NE(page.bitmap, original);
    EXPECT_EQ(GlobalFlags(original), GMEM_INVALID_HANDLE) << "the old block was freed";
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 640);
    EXPECT_EQ(state().binaryImage[0].width, 1280);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(page.bitmap));
    EXPECT_EQ(header->biWidth, 1280);
    EXPECT_EQ(header->biBitCount, 8);
    GlobalUnlock(page.bitmap);
    // The engines are told the factor, to read lines at the scan's scale.
    EXPECT_NEAR(ostrane::pageImageState().enlargement, 1280.0 / 480.0, 0.01);
    // The same page set without enlargement keeps its size and its bitmap,
    // still the enlarged scan.
    ASSERT_EQ(SetLayoutImageEx(&page, nullptr, &width, &height, 2, 1, 0, 1, 0, 0, 1, 0), 0);
    EXPECT_EQ(width, 1280);
    EXPECT_NEAR(ostrane::pageImageState().enlargement, 1280.0 / 480.0, 0.01);
    // A new page at a usable resolution is no enlargement.
    HGLOBAL fine = makeDib(8, 480, 240, page_fixture::grayRamp(256),
                           [](int x, int y) { return page_fixture::textPagePixel(x, y, 40) ? 0u : 255u; }, 300);
    LayoutImagePage second{fine};
    ASSERT_EQ(SetLayoutImageEx(&second, nullptr, &width, &height, 1, 1, 0, 1, 0, 0, 1, 0), 0);
    keep(second.bitmap);
    EXPECT_EQ(width, 480);
    EXPECT_EQ(ostrane::pageImageState().enlargement, 1.0);
}

// The enlarged bitmap handed back is the page scaled as an image and
// written as a bitmap, byte for byte, whether it is written straight from
// the scaling or (when the page is straightened after) from the enlarged
// working image; a 1-bit page hands back its enlarged binary page.
TEST_F(PageImageTest, EnlargedBitmapIsTheScaledPage) {
    struct Case {
        const char* name;
        int bitCount;
        std::vector<std::uint32_t> colours;
        std::uint32_t dark, light;
        int binMode;
    };
    const Case cases[] = {
        {"gray", 8, page_fixture::grayRamp(256), 20, 235, 1},
        {"colour", 24, {}, 0x203040, 0xF0E8E0, 1},
        {"colour, straightened after", 24, {}, 0x203040, 0xF0E8E0, 4},
        {"1 bit", 1, {kWhite, kBlack}, 1, 0, 1},
    };
    // 12-pixel glyphs at 100 dpi measure 120 dpi: enlarged by 320 / 120.
    const double factor = 320.0 / 120;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        HGLOBAL original = makeDib(row.bitCount, 480, 240, row.colours, [&](int x, int y) {
            return page_fixture::textPagePixel(x, y, 12) ? row.dark : row.light;
        }, 100);
        CPICT_INFO given{};
        ASSERT_EQ(ostrane::readPageBitmap(original, &given), 1);
        LayoutImagePage page{original};
        ASSERT_EQ(SetLayoutImageEx(&page, nullptr, nullptr, nullptr, 1, row.binMode, 0, 1, 0, 0, 1, 0), 0);
        keep(page.bitmap);
        CPICT_INFO scaled{};
        if (row.bitCount == 1) ASSERT_EQ(MICopyCPictToCPict(&state().binaryImage[0], &scaled), 1);
        else ASSERT_EQ(MakeShrinkImageFromPict(&given, &scaled, factor, 1), 1);
        HGLOBAL expected = nullptr;
        ASSERT_EQ(ostrane::writePageBitmap(&scaled, &expected), 1);
        keep(expected);
        ClearCPictInfo(&given);
        ClearCPictInfo(&scaled);
        const ostrane::LockedBlock got(page.bitmap), want(expected);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::memcmp(got.bytes(), want.bytes(), want.size()), 0);
    }
}

// A low-resolution colour scan of a page lit unevenly, with paper grain,
// is enlarged: its bare paper stays white. The threshold map of the
// enlarged page must see the gray of the scan, not the few levels of the
// colour page's palette, between which the grain would turn to black fields.
TEST_F(PageImageTest, EnlargedColourScanKeepsItsPaperWhite) {
    constexpr int kPageWidth = 480, kPageHeight = 480;
    constexpr int kTextWidth = kPageWidth / 4;  // the rest is bare paper
    std::uint32_t seed = 12345;
    const auto grain = [&seed] {  // -12..12 gray levels
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % 25) - 12;
    };
    HGLOBAL original = makeDib(24, kPageWidth, kPageHeight, {}, [&](int x, int y) {
        if (x < kTextWidth && page_fixture::textPagePixel(x, y, 12)) return 0x202020u;
        // The light falls from 236 to 222 towards the bottom right.
        const int paper = 236 - 14 * (x + y) / (kPageWidth + kPageHeight) + grain();
        const auto g = static_cast<std::uint32_t>(paper);
        return g | g << 8 | g << 16;
    }, 100);
    LayoutImagePage page{original};
    ASSERT_EQ(SetLayoutImageEx(&page, nullptr, nullptr, nullptr, 1, 1, 0, 1, 0, 0, 1, 0), 0);
    keep(page.bitmap);
    const CPICT_INFO& binary = state().binaryImage[0];
    ASSERT_GT(binary.width, kPageWidth) << "the page was enlarged";
    const int left = binary.width * kTextWidth / kPageWidth + binary.width / 20;
    int black = 0, pixels = 0;
    for (int y = 0; y < binary.height; ++y)
        for (int x = left; x < binary.width; ++x, ++pixels) black += blackAt(binary, x, y);
    EXPECT_LT(black, pixels / 1000) << "black pixels on bare paper";
    // The text is still there.
    int textBlack = 0;
    for (int y = 0; y < binary.height; ++y)
        for (int x = 0; x < left; ++x) textBlack += blackAt(binary, x, y);
    EXPECT_GT(textBlack, pixels / 20);
}

// Cells are 8 pixels at 200 dpi.
class ReverseVideoTest : public ::testing::Test {
protected:
    static constexpr int kCell = 8;
    static BitImage page(int columns, int rows) {
        BitImage image(columns * kCell, rows * kCell);
        image.info()->yDpi = image.info()->xDpi = image.info()->effectiveDpi = 200;
        return image;
    }
    static void fillCells(BitImage& image, int left, int top, int right, int bottom) {
        image.fill(left * kCell, top * kCell, (right + 1) * kCell - 1, (bottom + 1) * kCell - 1);
    }
    // White 2 x 2-cell letters in a row on the band of cells 10..69 x 10..19.
    static void whiteLetters(BitImage& image, int count) {
        for (int letter = 0; letter < count; ++letter) {
            const int x = (20 + 8 * letter) * kCell;
            for (int y = 14 * kCell; y < 16 * kCell; ++y)
                for (int dx = 0; dx < 2 * kCell; ++dx) image.set(x + dx, y, false);
        }
    }
};

TEST_F(ReverseVideoTest, WideBlackBandIsInvertedAndItsRimCleared) {
    BitImage image = page(100, 30);
    fillCells(image, 10, 10, 69, 19);  // 60 x 10 cells
    // White text inside: a few 2 x 2-cell letters.
    whiteLetters(image, 5);
    bool painted = false;
    ASSERT_EQ(ostrane::normalizeReverseVideo(image.info(), &painted), 0);
    EXPECT_TRUE(painted);
    EXPECT_TRUE(image.black(20 * kCell + 4, 14 * kCell + 4)) << "the white letter is black now";
    EXPECT_FALSE(image.black(40 * kCell + 3, 12 * kCell + 3)) << "the black ground is white now";
    EXPECT_FALSE(image.black(10 * kCell, 10 * kCell)) << "the band's corner lies in the cleared rim";
    EXPECT_FALSE(image.black(11 * kCell + 4, 15 * kCell)) << "the second rim cell is cleared as well";
    EXPECT_EQ(image.blackCount(), 5 * 4 * kCell * kCell) << "only the letters are left";
}

// A page measured by its letters is cut into cells of its measured
// resolution, whatever its file states: an enlarged page that stated none
// states the assumed resolution times the enlargement.
TEST_F(ReverseVideoTest, CellsFollowTheMeasuredResolutionNotTheStatedOne) {
    for (const std::int16_t stated : {200, 800}) {
        SCOPED_TRACE(stated);
        BitImage image = page(100, 30);
        image.info()->yDpi = image.info()->xDpi = stated;
        image.info()->effectiveDpi = 200;
        fillCells(image, 10, 10, 69, 19);
        whiteLetters(image, 5);
        bool painted = false;
        ASSERT_EQ(ostrane::normalizeReverseVideo(image.info(), &painted), 0);
        EXPECT_TRUE(painted);
        EXPECT_EQ(image.blackCount(), 5 * 4 * kCell * kCell) << "only the letters are left";
    }
}

// A dark photograph printed through a halftone screen: its white is the
// paper between the dots, which inverted would be read as specks of text.
TEST_F(ReverseVideoTest, ScreenedPhotographIsLeftAloneButWhiteTextOnItsScreenIsNot) {
    for (const bool withLetters : {false, true}) {
        SCOPED_TRACE(withLetters ? "white letters on the dark band" : "dots only");
        BitImage image = page(100, 30);
        fillCells(image, 10, 10, 69, 19);
        // The paper between the dots: a white pixel pair every 3 pixels both ways.
        for (int y = 10 * kCell; y < 20 * kCell; y += 3)
            for (int x = 10 * kCell; x < 70 * kCell; x += 3) image.set(x, y, false), image.set(x + 1, y, false);
        // Letters of 4 x 4 cells, far wider than a screen's speck, hold most of the white.
        for (int letter = 0; withLetters && letter < 9; ++letter) {
            const int x = (12 + 6 * letter) * kCell;
            for (int y = 13 * kCell; y < 17 * kCell; ++y)
                for (int dx = 0; dx < 4 * kCell; ++dx) image.set(x + dx, y, false);
        }
        const int black = image.blackCount();
        bool painted = true;
        ASSERT_EQ(ostrane::normalizeReverseVideo(image.info(), &painted), 0);
        EXPECT_EQ(painted, withLetters);
        if (!withLetters) EXPECT_EQ(image.blackCount(), black);
    }
}

// A chart printed on a dark ground comes out as one solid region with the
// bars inside it: no white text to bring out, and inverted it would vanish.
// White letters on such a band are inverted once there are a few of them.
TEST_F(ReverseVideoTest, ADarkRegionIsInvertedOnlyWhenItHoldsWhiteLetters) {
    struct Case {
        const char* name;
        int letters;        // white 2 x 2-cell letters inside the band
        bool lightCorner;   // a white corner reaching the band's edge, as a shaded ground leaves
        bool inverted;
    } const cases[] = {
        {"solid ground", 0, false, false},
        {"ground with a light corner", 0, true, false},
        {"two letters", 2, false, false},
        {"three letters", 3, false, true},
        {"three letters and a light corner", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitImage image = page(100, 30);
        fillCells(image, 10, 10, 69, 19);
        whiteLetters(image, c.letters);
        if (c.lightCorner)
            for (int y = 10 * kCell; y < 10 * kCell + 6; ++y)
                for (int x = 10 * kCell; x < 10 * kCell + 20; ++x) image.set(x, y, false);
        const int black = image.blackCount();
        bool painted = !c.inverted;
        ASSERT_EQ(ostrane::normalizeReverseVideo(image.info(), &painted), 0);
        EXPECT_EQ(painted, c.inverted);
        if (!c.inverted) EXPECT_EQ(image.blackCount(), black);
        else EXPECT_FALSE(image.black(40 * kCell + 3, 12 * kCell + 3)) << "the black ground is white now";
    }
}

TEST_F(ReverseVideoTest, SmallRegionsAndSmallPagesAreLeftAlone) {
    struct Case {
        const char* name;
        int columns, rows;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {"40 x 40 cells on a large page", 100, 100, 10, 10, 49, 49},
        {"a whole page narrower than 6 cells", 5, 60, 0, 0, 4, 59},
        {"a whole page shorter than 50 cells both ways", 49, 49, 0, 0, 48, 48},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BitImage image = page(row.columns, row.rows);
        fillCells(image, row.left, row.top, row.right, row.bottom);
        const int black = image.blackCount();
        bool painted = true;
        ASSERT_EQ(ostrane::normalizeReverseVideo(image.info(), &painted), 0);
        EXPECT_FALSE(painted) << "a page left alone is reported so, and is measured only once";
        EXPECT_EQ(image.blackCount(), black);
    }
}

TEST_F(PageImageTest, RightAngleTurnsTurnTheCallersImageAndThePage) {
    struct Case {
        std::int16_t kind;
        int angle;
        int pageWidth;   // after the turn
        bool pageMarkAt; // the page's top-left mark lands in the top-right corner
    };
    const Case cases[] = {{2, 270, 120, true}, {3, 90, 120, false}, {4, 180, 200, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.kind);
        // A 1-bit page with a black mark in its top-left corner.
        HGLOBAL bitmap = keep(makeDib(1, 200, 120, {kWhite, kBlack}, [](int x, int y) { return x < 8 && y < 8; }));
        ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 0, 0), 0);
        BitImage caller(16, 8);
        caller.fill(0, 0, 0, 0);
        CPICT_INFO callerImage{};
        ASSERT_EQ(MICopyCPictToCPict(caller.info(), &callerImage), 1);
        int angle = 0;
        ASSERT_EQ(RotateImage(0, row.kind, &callerImage, nullptr, nullptr, 0, &angle), 0);
        EXPECT_EQ(angle, row.angle);
        const CPICT_INFO& binary = state().binaryImage[0];
        EXPECT_EQ(binary.width, row.pageWidth);
        EXPECT_EQ(state().recognisedMask[0].width, binary.width);
        EXPECT_EQ(state().recognisedMask[0].height, binary.height);
        EXPECT_EQ(callerImage.width, row.kind == 4 ? 16 : 8);
        // Clockwise quarter turn (kind 2): the top-left corner goes to the top right.
        EXPECT_EQ(blackAt(binary, binary.width - 1, 0), row.pageMarkAt);
        ClearCPictInfo(&callerImage);
    }
    EXPECT_EQ(RotateImage(0, 1, nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(RotateImage(0, 10, nullptr, nullptr, nullptr, 0, nullptr), -1);
}

}  // namespace
