// Image operations: turns, cut-outs and pastes, depth conversions, scaling,
// free rotation, skew measurement and noise reduction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"
#include "image_buffer.h"
#include "test_images.h"

using namespace idrava_test;

namespace {

// Covers 1, 4, 8 and 24 bits per pixel, with and without a palette, so a loop over it meets pixels
// packed within a byte as well as whole-byte ones.
constexpr Kind kAllKinds[] = {Kind::kBilevel, Kind::kPalette4, Kind::kGray8, Kind::kPalette8, Kind::kColour24};

// In 1-bit images a set bit is black and a clear bit is white.
bool blackAt(const CPICT_INFO& image, int x, int y) { return idrava::pixelAt(idrava::rowOf(image, y), x, 1) != 0; }

void setBlack(CPICT_INFO& image, int x, int y) { idrava::setPixel(idrava::rowOf(image, y), x, 1, 1); }

// A new image of the given depth (white where 1-bit).
void makeBlankImage(Image& page, int width, int height, int bitsPerPixel) {
    // Size and depth have to be in the struct before the call below, which creates the image from
    // them.
    page->width = width;
    page->height = height;
    page->bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel);
    // A failed ASSERT returns from this helper alone, not from the test that called it; the
    // failure is still recorded.
    ASSERT_EQ(CreateNewImageToCPictInfo(page.get()), kIdravaOk);
}

// White 1-bit page.
void makeWhitePage(Image& page, int width, int height) { makeBlankImage(page, width, height, 1); }

// An image of the given depth with each pixel's value from valueAt(x, y).
template <typename ValueAt>
void makeImageOf(Image& page, int width, int height, int bitsPerPixel, ValueAt valueAt) {
    // valueAt runs once per pixel, row by row from left to right. Callers that step a random seed
    // inside it depend on this order to get the same page each time.
    makeBlankImage(page, width, height, bitsPerPixel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) idrava::setPixel(idrava::rowOf(page.info, y), x, bitsPerPixel, valueAt(x, y));
}

// White 1-bit page with horizontal 3-pixel-thick lines every 20 rows.
void makeLinedPage(Image& page, int width, int height) {
    makeWhitePage(page, width, height);
    // The lines stop a tenth of the width short of either side. On a 300 x 200 page there are
    // nine, starting at rows 20 to 180 and covering columns 30 to 269; a line at row 200 would not
    // fit.
    for (int y = 20; y + 3 < height; y += 20)
        for (int t = 0; t < 3; ++t)
            for (int x = width / 10; x < width * 9 / 10; ++x) setBlack(page.info, x, y + t);
}

}  // namespace

// Four quarter turns, two half turns, and a quarter turn each way give the
// original; odd sizes catch errors in the 1-bit and 4-bit packing.
TEST(IdravaRightAngleRotation, TurnsComeBackToTheOriginal) {
    for (Kind kind : kAllKinds)
        for (auto [width, height] : {std::pair{37, 11}, std::pair{8, 3}, std::pair{1, 1}}) {
            // Names the kind and size in any failure message, as the assertions below are shared
            // by all combinations.
            SCOPED_TRACE(testing::Message() << kindName(kind) << " " << width << "x" << height);
            Image original, turned;
            makeSample(kind, width, height, original, 300, 200);
            // The turns work in place, so they run on a copy and the original stays for
            // comparison. Its two resolutions differ, 300 across and 200 down, so that a missing
            // swap would show.
            ASSERT_EQ(MICopyCPictToCPict(original.get(), turned.get()), kIdravaOk);

            ASSERT_EQ(Make90DegreeRotatedImage(turned.get()), kIdravaOk);
            // After one turn the 37 x 11 image is 11 x 37.
            EXPECT_EQ(turned->width, height);
            EXPECT_EQ(turned->xDpi, 200);  // resolutions follow the axes
            // Three more turns make four, a full circle. The steps below start from this result,
            // so each part needs the one before it to have come back to the original.
            for (int i = 0; i < 3; ++i) ASSERT_EQ(Make90DegreeRotatedImage(turned.get()), kIdravaOk);
            EXPECT_EQ(differences(original.info, turned.info), "");

            for (int i = 0; i < 2; ++i) ASSERT_EQ(Make180DegreeRotatedImage(turned.get()), kIdravaOk);
            EXPECT_EQ(differences(original.info, turned.info), "");

            ASSERT_EQ(Make90DegreeRotatedImage(turned.get()), kIdravaOk);
            // 90 and 270 degrees add up to a full circle, which checks the two functions against
            // each other rather than each against itself.
            ASSERT_EQ(Make270DegreeRotatedImage(turned.get()), kIdravaOk);
            EXPECT_EQ(differences(original.info, turned.info), "");
        }
}

// Turning there and back cannot tell clockwise from counter-clockwise, so this test follows a
// single corner pixel.
TEST(IdravaRightAngleRotation, QuarterTurnIsClockwise) {
    Image image;
    makeSample(Kind::kGray8, 3, 2, image);
    // Kept before the turn, which overwrites the image. The 3 x 2 image becomes 2 x 3, so its top
    // right is column 1 of row 0. Turned the other way, this pixel would land at the bottom left,
    // row 2, column 0.
    const std::uint8_t topLeft = image->bits[0];
    ASSERT_EQ(MIMakeRotatedImage(image.get(), -270), kIdravaOk);  // same as 90 clockwise
    // The top-left pixel ends at the top right.
    EXPECT_EQ(idrava::rowOf(image.info, 0)[1], topLeft);
}

// Cuts a piece out, blanks its place in a copy of the page and pastes the piece back. Both
// directions must agree on position, size and bit packing for the copy to equal the original
// again.
TEST(IdravaCutOutAndBlend, PastingACutOutBackRestoresTheImage) {
    for (Kind kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        Image original, piece, page;
        makeSample(kind, 41, 23, original);
        // Both edges belong to the rectangle: 29 - 5 + 1 = 25 and 17 - 3 + 1 = 15. Column 5 lies
        // inside a byte at 1 bit and at 4 bits per pixel, so the cut-out has to shift pixels and
        // cannot copy whole bytes.
        const RECT rect{5, 3, 29, 17};  // inclusive: 25 x 15 pixels, odd left edge
        ASSERT_EQ(MakeSubPictImageFromPict(original.get(), &rect, piece.get()), kIdravaOk);
        EXPECT_EQ(piece->width, 25);
        EXPECT_EQ(piece->height, 15);
        EXPECT_EQ(piece->xDpi, original->xDpi);

        ASSERT_EQ(MICopyCPictToCPict(original.get(), page.get()), kIdravaOk);
        Image blank;
        // The blank takes the depth of the piece as well as its size, because pasting refuses an
        // image of another depth.
        blank->width = piece->width;
        blank->height = piece->height;
        blank->bitsPerPixel = piece->bitsPerPixel;
        ASSERT_EQ(CreateNewImageToCPictInfo(blank.get()), kIdravaOk);
        ASSERT_EQ(CreateBlendImage(page.get(), &rect, blank.get(), 0, 0), kIdravaOk);
        // Proves that the blank really changed the page; without this the last comparison would
        // also pass if pasting did nothing.
        EXPECT_NE(differences(original.info, page.info), "");
        const POINT corner{rect.left, rect.top};
        // A corner point is enough to place the piece, as its size comes from the image itself.
        ASSERT_EQ(CreateBlendImage(page.get(), &corner, piece.get(), 0, 0), kIdravaOk);
        EXPECT_EQ(differences(original.info, page.info), "");
    }
}

TEST(IdravaCutOutAndBlend, ClipsToTheImageAndRefusesWhatIsOutside) {
    Image original, piece;
    makeSample(Kind::kBilevel, 20, 10, original);
    // Columns 15 to 40 and rows 5 to 40 are cut down to 15 to 19 and 5 to 9, the part inside the
    // 20 x 10 image, which leaves 5 x 5 pixels.
    const RECT overhang{15, 5, 40, 40};
    ASSERT_EQ(MakeSubPictImageFromPict(original.get(), &overhang, piece.get()), kIdravaOk);
    EXPECT_EQ(piece->width, 5);
    EXPECT_EQ(piece->height, 5);
    // Its rows overlap the image but its columns start at 25, past the last column 19, so clipping
    // leaves nothing. That is an error and not an empty image.
    const RECT outside{25, 0, 30, 5};
    EXPECT_EQ(MakeSubPictImageFromPict(original.get(), &outside, piece.get()), kIdravaBadParameter);
    EXPECT_EQ(piece->width, 5);  // the target is untouched on failure
    // The 5 x 5 piece would cover -100 to -96 on both axes and miss the image entirely. Unlike the
    // cut-out, a paste with no overlap succeeds.
    const POINT farAway{-100, -100};
    EXPECT_EQ(CreateBlendImage(original.get(), &farAway, piece.get(), 0, 0), kIdravaOk);
    Image gray;
    makeSample(Kind::kGray8, 4, 4, gray);
    // The depth is refused even at a place where no pixel would be written: the same point gave
    // success with the 1-bit piece.
    EXPECT_EQ(CreateBlendImage(original.get(), &farAway, gray.get(), 0, 0), kIdravaBadDepth);
}

// Takes four known pixels through gray and 1-bit, and compares the two-step route to 1-bit with
// the direct one.
TEST(IdravaDepthConversion, GrayBinaryAndColourAgree) {
    Image colour, gray, binary, back;
    colour->width = 4;
    colour->height = 1;
    colour->bitsPerPixel = 24;
    ASSERT_EQ(CreateNewImageToCPictInfo(colour.get()), kIdravaOk);
    // Values are red, green, blue from the high byte to the low one. Black and white fix the ends
    // of the range, red tests a single weight, and 0x202020 is a dark gray of 32.
    const std::uint32_t pixels[] = {0x000000, 0xFFFFFF, 0xFF0000 /* red */, 0x202020};
    for (int x = 0; x < 4; ++x) idrava::setPixel(colour->bits, x, 24, pixels[x]);

    ASSERT_EQ(Convert24BitColorImageTo8BitGrayscaleImage(colour.get(), gray.get()), kIdravaOk);
    // The gray result has no palette; its bytes are the shades themselves.
    EXPECT_EQ(gray->paletteCount, 0);
    EXPECT_EQ(gray->bits[0], 0);
    EXPECT_EQ(gray->bits[1], 255);
    EXPECT_EQ(gray->bits[2], 76);  // 0.299 x 255
    // Gray 0 and 32 must come out black and 255 white. Red, at 76, is not checked by itself here;
    // the comparison below still requires both routes to agree on it.
    ASSERT_EQ(MakeBinDataFromGrayscaleData(gray.get(), binary.get(), 0, 0), kIdravaOk);
    EXPECT_EQ(binary->bitsPerPixel, 1);
    EXPECT_TRUE(blackAt(binary.info, 0, 0));
    EXPECT_FALSE(blackAt(binary.info, 1, 0));
    EXPECT_TRUE(blackAt(binary.info, 3, 0));

    // Goes from 24 bits to 1 bit in one call and must match the result made by way of gray, pixel
    // for pixel.
    ASSERT_EQ(ConvertBinaryImageFromPict(colour.get(), back.get(), 0, 0, 1, 2), kIdravaOk);
    EXPECT_EQ(differences(binary.info, back.info), "");

    Image palette;
    ASSERT_EQ(Convert24BitColorImageTo8BitColorImage(colour.get(), palette.get()), kIdravaOk);
    EXPECT_EQ(palette->bitsPerPixel, 8);
    EXPECT_EQ(palette->paletteCount, 252);
    // Six levels from 0 to 255 are 51 apart, so the nearest one is at most 25.5 away, which rounds
    // to 26.
    EXPECT_LE(largestChannelDifference(colour.info, palette.info), 26);  // half a step of 6 levels
    // The source here is already 8-bit; this conversion takes 24-bit images and reports the depth
    // instead of passing the image through.
    EXPECT_EQ(Convert24BitColorImageTo8BitGrayscaleImage(gray.get(), back.get()), kIdravaBadDepth);
}

TEST(IdravaDepthConversion, EveryColourPixelBecomesItsLuminance) {
    // Colour and gray pixels mixed in each row: the gray ones are taken as
    // they are, the others weighed; both must give the rounded luminance.
    Image colour, gray;
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits, as the generator needs.
    std::uint32_t seed = 3;
    makeImageOf(colour, 37, 11, 24, [&](int x, int) {
        seed = seed * 1664525u + 1013904223u;
        // Columns 0, 3, 6 and so on repeat the top byte in all three channels, for example 0x7F
        // gives 0x7F7F7F. The others take the upper 24 bits, since the low bits of such a
        // generator repeat after short periods.
        return x % 3 == 0 ? (seed >> 24) * 0x010101u : seed >> 8;
    });
    ASSERT_EQ(Convert24BitColorImageTo8BitGrayscaleImage(colour.get(), gray.get()), kIdravaOk);
    // Mismatches are counted and checked once at the end, so a broken conversion gives one message
    // instead of hundreds.
    int wrong = 0;
    for (int y = 0; y < colour->height; ++y)
        for (int x = 0; x < colour->width; ++x) {
            const std::uint32_t v = idrava::pixelAt(idrava::rowOf(colour.info, y), x, 24);
            const unsigned red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
            // Rounds in whole numbers by adding 500 before dividing by 1000. Pure red gives (299 x
            // 255 + 500) / 1000 = 76. The weights add up to 1000, so a gray pixel v gives (1000v +
            // 500) / 1000 = v, which is why both ways of converting must agree.
            wrong += idrava::rowOf(gray.info, y)[x] != (299 * red + 587 * green + 114 * blue + 500) / 1000;
        }
    EXPECT_EQ(wrong, 0);
}

// Converts each palette kind to gray and to 24-bit colour, then uses the colour result, once shown
// to be exact, to work out the expected gray.
TEST(IdravaDepthConversion, PaletteImagesBecomeGrayAndColour) {
    for (Kind kind : {Kind::kPalette4, Kind::kPalette8}) {
        SCOPED_TRACE(kindName(kind));
        Image source, gray, colour, eight;
        // Nine pixels at 4 bits end in the middle of a byte, so the last half-used byte of a row
        // is covered too.
        makeSample(kind, 9, 3, source);
        // Each palette depth has its own gray conversion, whereas the 24-bit conversion below
        // takes both, in spite of its name.
        auto toGray = kind == Kind::kPalette4 ? Convert4BitColorImageTo8BitGrayscaleImage
                                              : Convert8BitColorImageTo8BitGrayscaleImage;
        ASSERT_EQ(toGray(source.get(), gray.get()), kIdravaOk);
        ASSERT_EQ(Convert8BitImageTo24BitImage(source.get(), colour.get()), kIdravaOk);
        EXPECT_EQ(largestChannelDifference(source.info, colour.info), 0);
        // The colour image was just found equal to the source, so its first pixel stands for the
        // palette colour that the gray value must be derived from.
        const auto c = idrava::colourOf(colour.info, idrava::pixelAt(colour->bits, 0, 24));
        EXPECT_EQ(gray->bits[0], idrava::luminance(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        if (kind == Kind::kPalette4) {
            ASSERT_EQ(Convert4BitColorImageTo8BitColorImage(source.get(), eight.get()), kIdravaOk);
            // Widening from 4 to 8 bits must not move any colour, so no tolerance is given.
            EXPECT_EQ(largestChannelDifference(source.info, eight.info), 0);
        }
    }
}

// Runs each scaling function on one page and checks size, depth and resolution, then the two
// refusals for factors that cannot work.
TEST(IdravaScaling, SizesFollowTheFactorsAndResolutionsTheSize) {
    Image page, out;
    // The resolutions equal the size in pixels, 200 and 100, so the expected resolution of each
    // result is the same number as its width or height.
    makeSample(Kind::kBilevel, 200, 100, page, 200, 100);
    // The functions take different arguments. Lambdas without captures convert to one plain
    // function pointer type, which lets a single table hold them all.
    struct Row {
        const char* name;
        int (*scale)(const CPICT_INFO*, CPICT_INFO*);
        int width, height, bitsPerPixel;
    } rows[] = {
        {"shrink 1-bit smooth", [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeShrinkImageFromPict(s, t, 0.5, 1); }, 100, 50, 1},
        {"shrink 1-bit to gray", [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeShrink8BitPictFrom1BitPict(s, t, 0.25); }, 50, 25, 8},
        {"aliasing 1/8", [](const CPICT_INFO* s, CPICT_INFO* t) { return MIMakeAliasingShrink1BitPict(s, t, 0.125, 0.125, 0.01); }, 25, 13, 1},
        {"expand", [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.5, 1, 144); }, 300, 150, 1},
        {"y only", [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeXYExpandImageFromPict(s, t, 1.0, 2.0, 2, 144); }, 200, 200, 1},
        {"x and y", [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeXYScalingImageFromPict(s, t, 0.5, 3.0, 0, 1, 0); }, 100, 300, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The target is reused from row to row, going from 1 bit to 8 and back, so each function
        // has to set the size, depth and resolution anew. At 1/8 the height is 100 x 0.125 = 12.5,
        // which becomes 13.
        ASSERT_EQ(row.scale(page.get(), out.get()), kIdravaOk);
        EXPECT_EQ(out->width, row.width);
        EXPECT_EQ(out->height, row.height);
        EXPECT_EQ(out->bitsPerPixel, row.bitsPerPixel);
        // The old resolution times new width over old width: halving 200 pixels at 200 dpi gives
        // 100 pixels at 100 dpi, so the printed size stays the same.
        EXPECT_EQ(out->xDpi, std::lround(200.0 * row.width / 200));
        EXPECT_EQ(out->yDpi, std::lround(100.0 * row.height / 100));
    }
    // A factor of zero would leave no pixels and is refused as a parameter. A factor of 1000 asks
    // for 200000 x 100000 pixels, 2.5 billion bytes even at 1 bit each, and has an error of its
    // own.
    EXPECT_EQ(MakeShrinkImageFromPict(page.get(), out.get(), 0, 1), kIdravaBadParameter);
    EXPECT_EQ(MakeShrinkImageFromPict(page.get(), out.get(), 1000, 1), kIdravaTooLarge);
}

TEST(IdravaScaling, ReductionsKeepInkAsAsked) {
    // One black pixel in each 8 x 8 cell: the aliasing shrink keeps it, a
    // majority shrink drops it, and the gray shrink shows 1/64 of black.
    Image page, out;
    makeWhitePage(page, 64, 64);
    // The ink sits off the corner of its cell, at column 3 and row 5, so a reduction that merely
    // picked the first pixel of each cell would miss it.
    for (int y = 0; y < 64; y += 8)
        for (int x = 0; x < 64; x += 8) setBlack(page.info, x + 3, y + 5);
    // The ink covers 1/64 of a cell, about 0.016, which is more than the 0.01 passed here. Pixel
    // 4, 6 of the result stands for source columns 32 to 39 and rows 48 to 55, with the dot at 35,
    // 53.
    ASSERT_EQ(MIMakeAliasingShrink1BitPict(page.get(), out.get(), 0.125, 0.125, 0.01), kIdravaOk);
    EXPECT_TRUE(blackAt(out.info, 4, 6));
    ASSERT_EQ(MakeShrinkImageFromPict(page.get(), out.get(), 0.125, 1), kIdravaOk);
    EXPECT_FALSE(blackAt(out.info, 4, 6));
    ASSERT_EQ(MakeShrink8BitPictFrom1BitPict(page.get(), out.get(), 0.125), kIdravaOk);
    EXPECT_EQ(out->bits[0], 251);  // 255 x 63/64
}

TEST(IdravaScaling, SmoothEnlargementInterpolatesEachChannelAndRoundsHalvesUp) {
    // Two pixels doubled: the new pixels lie a quarter and three quarters
    // of the way, the outer ones on the old pixels. Gray 0 and 2 give a half
    // and one and a half, which round up; colour channels are interpolated
    // each on its own (blue 0 to 255, green 255 to 0, red 10 to 10).
    struct Row {
        const char* name;
        int bitsPerPixel;
        std::uint32_t left, right;
        // The new pixels sample at -0.25, 0.25, 0.75 and 1.25, with the ends held to 0 and 1. From
        // 0 to 255 this gives 0, 63.75, 191.25 and 255, so 64 and 191 after rounding, or 0x40 and
        // 0xBF in the colour row.
        std::uint32_t expected[4];
    } rows[] = {
        {"gray halves", 8, 0, 2, {0, 1, 2, 2}},
        {"gray quarters", 8, 0, 255, {0, 64, 191, 255}},
        {"colour", 24, 0x0AFF00, 0x0A00FF, {0x0AFF00, 0x0ABF40, 0x0A40BF, 0x0A00FF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image page, out;
        page->width = 2;
        page->height = 1;
        page->bitsPerPixel = row.bitsPerPixel;
        ASSERT_EQ(CreateNewImageToCPictInfo(page.get()), kIdravaOk);
        idrava::setPixel(idrava::rowOf(page.info, 0), 0, row.bitsPerPixel, row.left);
        idrava::setPixel(idrava::rowOf(page.info, 0), 1, row.bitsPerPixel, row.right);
        // A factor above 1 enlarges, in spite of the function's name.
        ASSERT_EQ(MakeShrinkImageFromPict(page.get(), out.get(), 2.0, 1), kIdravaOk);
        // The size is asserted before the pixels are read, so a result that is too small ends the
        // test instead of being read past its end.
        ASSERT_EQ(out->width, 4);
        ASSERT_EQ(out->height, 2);
        // The source has a single row, so both result rows interpolate between that row and itself
        // and must be equal.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(idrava::pixelAt(idrava::rowOf(out.info, y), x, row.bitsPerPixel), row.expected[x]) << x << "," << y;
    }
}

// Works out each result pixel separately in floating point and demands exact equality, so a
// shortcut in the scaling may not be off by even one level.
TEST(IdravaScaling, SmoothEnlargementAgreesWithInterpolationPixelByPixel) {
    // The row and column tables and the wide arithmetic of the byte scaling
    // must give each pixel exactly what interpolating it on its own gives:
    // a noisy gray and colour page at factors that fall between pixels, and
    // a gray page stored in colour (scaled by one channel).
    struct Case {
        const char* name;
        int bitsPerPixel;
        double xFactor, yFactor;
        bool grayInColour;
    } cases[] = {
        {"colour doubled", 24, 2.0, 2.0, false},
        {"colour by 2.9", 24, 2.9, 2.9, false},
        {"colour by 1.37 and 3.1", 24, 1.37, 3.1, false},
        {"gray by 2.9", 8, 2.9, 2.9, false},
        {"gray in colour by 2.9", 24, 2.9, 2.9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image page, out;
        std::uint32_t seed = 99;
        // The noise need not fit the depth exactly: the expected values below are read back from
        // the page, not taken from the generator.
        makeImageOf(page, 41, 17, c.bitsPerPixel, [&](int, int) {
            seed = seed * 1664525u + 1013904223u;
            // Equal channels make the page gray though it is stored in 24 bits, the condition for
            // scaling a single channel.
            return c.grayInColour ? (seed >> 24) * 0x010101u : seed >> 8;
        });
        ASSERT_EQ(MakeXYExpandImageFromPict(page.get(), out.get(), c.xFactor, c.yFactor, kScaleBilinear, 0), kIdravaOk);
        // The step comes from the real output size, not from the factor. 41 pixels by 2.9 are
        // 118.9, rounded to 119, so the step is 41 / 119 and not 1 / 2.9; using the factor would
        // drift along the row.
        const double xStep = static_cast<double>(page->width) / out->width;
        const double yStep = static_cast<double>(page->height) / out->height;
        const int channels = c.bitsPerPixel / 8;
        int wrong = 0;
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x) {
                // Maps the centre of the result pixel to the source and takes off half a pixel, as
                // source values sit at pixel centres. Doubled, column 0 gives 0.5 x 0.5 - 0.5 =
                // -0.25, which is held to 0 so that the edge pixel repeats.
                const double sx = std::clamp((x + 0.5) * xStep - 0.5, 0.0, page->width - 1.0);
                const double sy = std::clamp((y + 0.5) * yStep - 0.5, 0.0, page->height - 1.0);
                const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
                // At the last column or row the neighbour is the pixel itself, which keeps the
                // reads inside the page; its weight is zero there.
                const int x1 = std::min(x0 + 1, page->width - 1), y1 = std::min(y0 + 1, page->height - 1);
                const double fx = sx - x0, fy = sy - y0;
                // Picks one channel, channel 0 being the lowest byte: blue in a 24-bit pixel, the
                // shade itself in a gray one.
                auto at = [&](int px, int py, int channel) {
                    const std::uint32_t v = idrava::pixelAt(idrava::rowOf(page.info, py), px, c.bitsPerPixel);
                    return static_cast<double>((v >> (8 * channel)) & 0xFF);
                };
                std::uint32_t expected = 0;
                for (int channel = 0; channel < channels; ++channel) {
                    // Interpolates along both source rows first and then between them, staying in
                    // floating point so that rounding happens once, at the end. Rounding after
                    // each direction could shift a value by one.
                    const double v = (at(x0, y0, channel) * (1 - fx) + at(x1, y0, channel) * fx) * (1 - fy) +
                                     (at(x0, y1, channel) * (1 - fx) + at(x1, y1, channel) * fx) * fy;
                    // lround takes halves away from zero, which is upwards here as no value is
                    // negative.
                    expected |= static_cast<std::uint32_t>(std::lround(v)) << (8 * channel);
                }
                wrong += idrava::pixelAt(idrava::rowOf(out.info, y), x, c.bitsPerPixel) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(IdravaScaling, ScaledGrayPageGivesTheEnlargementOfAGrayPageInColour) {
    // A gray page stored in colour, enlarged into a caller's block: handed its
    // gray page already enlarged, the block must hold the very bytes of the
    // enlargement worked out anew; a colour page with unequal channels, or a
    // gray page of another size, is enlarged as before.
    struct Case {
        const char* name;
        bool grayInColour;
        // The page is always enlarged by 1.6. With 1.5 the gray page would be about 80 columns
        // wide instead of 85, so its pixels do not fit and must not be used.
        double grayFactor;
    } cases[] = {
        {"gray in colour", true, 1.6},
        {"true colour", false, 1.6},
        {"gray page of another size", true, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr double kFactor = 1.6;
        Image page, gray, scaledGray, expected;
        std::uint32_t seed = 7;
        makeImageOf(page, 53, 29, 24, [&](int, int) {
            seed = seed * 1664525u + 1013904223u;
            return c.grayInColour ? (seed >> 24) * 0x010101u : seed >> 8;
        });
        ASSERT_EQ(Convert24BitColorImageTo8BitGrayscaleImage(page.get(), gray.get()), kIdravaOk);
        // The gray page is scaled in the same smooth mode as the colour page below; with another
        // mode its pixels would differ from the expected ones.
        ASSERT_EQ(MakeXYScalingImageFromPict(gray.get(), scaledGray.get(), c.grayFactor, c.grayFactor, 0, kScaleBilinear, 0),
                  kIdravaOk);
        // The reference is made without any help from the gray page, and it also supplies the row
        // length and height for the block below.
        ASSERT_EQ(MakeShrinkImageFromPict(page.get(), expected.get(), kFactor, 1), kIdravaOk);
        // The function is given no block size, so the block must be large enough beforehand. One
        // factor is widened first, so the product is worked out in size_t and not in int.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(expected->bytesPerRow) * expected->height);
        Image made;
        // The gray page is an offer and not a demand: if the size or the channels do not match,
        // the call must still succeed and give the ordinary enlargement.
        ASSERT_EQ(idrava::shrinkImageInto(page.get(), kFactor, 1, pixels.data(), made.get(), scaledGray.get()), kIdravaOk);
        // Gives made a heap block of its own, as the vector releases its memory itself and the two
        // must not share it.
        made->bits = static_cast<std::uint8_t*>(std::malloc(pixels.size()));
        std::copy(pixels.begin(), pixels.end(), made->bits);
        EXPECT_EQ(differences(made.info, expected.info), "");
    }
}

// Recomputes the source pixel of each result pixel and compares values, at factors where several
// result rows fall on one source row.
TEST(IdravaScaling, NearestEnlargementTakesEachPixelFromItsSourcePixel) {
    // Rows that share a source row are copied, not sampled again: they must
    // still hold that source row's pixels.
    const struct {
        const char* name;
        int bitsPerPixel;
        double xFactor, yFactor;
    } cases[] = {{"gray by 2.9", 8, 2.9, 2.9}, {"colour by 1.37 and 3.1", 24, 1.37, 3.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image page, out;
        // One column adds 37 and one row adds 101 before the multiplication, so a sample taken one
        // pixel off gives another value.
        makeImageOf(page, 23, 19, c.bitsPerPixel, [](int x, int y) { return (x * 37 + y * 101) * 0x010307u; });
        ASSERT_EQ(MakeXYExpandImageFromPict(page.get(), out.get(), c.xFactor, c.yFactor, kScaleNearest, 0), kIdravaOk);
        const double xStep = static_cast<double>(page->width) / out->width;
        const double yStep = static_cast<double>(page->height) / out->height;
        int wrong = 0;
        for (int y = 0; y < out->height; ++y)
            for (int x = 0; x < out->width; ++x) {
                // Without the half pixel taken off, as in smooth scaling, truncation yields the
                // pixel that contains the sample point: at a step of 0.5, columns 0 to 3 give
                // 0.25, 0.75, 1.25 and 1.75, so 0, 0, 1, 1. The upper limit guards the last column
                // against rounding.
                const int sx = std::min(static_cast<int>((x + 0.5) * xStep), page->width - 1);
                const int sy = std::min(static_cast<int>((y + 0.5) * yStep), page->height - 1);
                wrong += idrava::pixelAt(idrava::rowOf(out.info, y), x, c.bitsPerPixel) !=
                         idrava::pixelAt(idrava::rowOf(page.info, sy), sx, c.bitsPerPixel);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(IdravaScaling, BilevelScalingAgreesWithGrayScalingThresholded) {
    // The 1-bit enlargement and reductions go their own faster ways; they
    // must give what the gray page's scaling gives, thresholded: enlarged
    // black where the interpolated gray is below the threshold, reduced
    // white where no source pixel of the cell is black. Scattered ink and a
    // solid block, over factors that fall between pixels.
    Image page, gray;
    makeWhitePage(page, 157, 93);
    // The pattern scatters single pixels, while the block covers columns 61 to 89 and rows 31 to
    // 69, so both mixed and solid neighbourhoods are met.
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if ((x * 7 + y * 13) % 11 == 0 || (x > 60 && x < 90 && y > 30 && y < 70)) setBlack(page.info, x, y);
    Image colour;  // black 0, white 255 in every channel, so in gray
    ASSERT_EQ(Convert8BitImageTo24BitImage(page.get(), colour.get()), kIdravaOk);
    ASSERT_EQ(Convert24BitColorImageTo8BitGrayscaleImage(colour.get(), gray.get()), kIdravaOk);
    // A pixel whose neighbours are partly black has the gray 255 x (1 - black share), which is
    // below 144 once the share passes about 0.44. The direct 1-bit enlargement must draw its line
    // at the same place.
    constexpr int kThreshold = 144;
    for (const double factor : {1.37, 1.88, 2.0, 3.1}) {
        SCOPED_TRACE(factor);
        Image bits, levels, thresholded;
        ASSERT_EQ(MakeExpandImageFromPict(page.get(), bits.get(), factor, 1, kThreshold), kIdravaOk);
        // The gray page is enlarged to 8 bits and thresholded in the next step, the slow route
        // that the 1-bit one is held against.
        ASSERT_EQ(MakeExpandImageFromPict(gray.get(), levels.get(), factor, 1, kThreshold), kIdravaOk);
        ASSERT_EQ(MakeBinDataFromGrayscaleData(levels.get(), thresholded.get(), kThreshold, 0), kIdravaOk);
        EXPECT_EQ(differences(bits.info, thresholded.info), "");
    }
    // Both reductions see the same cells. One black pixel in a cell of 8 x 8 leaves a gray of
    // about 251, so a shade below 255 means ink, and the 1-bit result must be black at exactly
    // those pixels.
    for (const double factor : {0.125, 0.3}) {
        SCOPED_TRACE(factor);
        Image aliased, shades;
        ASSERT_EQ(MIMakeAliasingShrink1BitPict(page.get(), aliased.get(), factor, factor, 0.01), kIdravaOk);
        ASSERT_EQ(MakeShrink8BitPictFrom1BitPict(page.get(), shades.get(), factor), kIdravaOk);
        // Equal widths are needed before the loops, which read the shades at the columns of the
        // 1-bit result.
        ASSERT_EQ(aliased->width, shades->width);
        for (int y = 0; y < aliased->height; ++y)
            for (int x = 0; x < aliased->width; ++x)
                EXPECT_EQ(blackAt(aliased.info, x, y), idrava::rowOf(shades.info, y)[x] < 255) << x << "," << y;
    }
}

// Turns a page by 30 degrees and back on growing canvases, then compares the middle of the result
// with the page.
TEST(IdravaFreeRotation, ExtendedCanvasHoldsTheWholeImageAndTurnsBack) {
    Image page, turned, back;
    makeLinedPage(page, 300, 200);
    ASSERT_EQ(MIExtendRotation(page.get(), turned.get(), 30, kScaleNearest), kIdravaOk);
    // 300 x cos 30 + 200 x sin 30 is 259.8 + 100 = 359.8, so 360 columns. The angle is written in
    // radians, and the tiny amount taken off keeps a rounding error from pushing a whole number up
    // to the next one.
    EXPECT_EQ(turned->width, static_cast<int>(std::ceil(300 * std::cos(0.5236) + 200 * std::sin(0.5236) - 1e-6)));
    ASSERT_EQ(MIExtendRotation(turned.get(), back.get(), -30, kScaleNearest), kIdravaOk);
    // The second turn enlarges the canvas again, so the page now lies in the centre. Edges are
    // inclusive, hence 299 and 199 for a cut-out of 300 x 200.
    const RECT middle{(back->width - 300) / 2, (back->height - 200) / 2, (back->width - 300) / 2 + 299,
                      (back->height - 200) / 2 + 199};
    Image centre;
    ASSERT_EQ(MakeSubPictImageFromPict(back.get(), &middle, centre.get()), kIdravaOk);
    // Nearest sampling twice may move a stroke edge by a pixel; turning the
    // wrong way or off-centre would lose most of the lines.
    int black = 0, keptBlack = 0, white = 0, keptWhite = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            // Black and white are counted apart: the page is mostly white, and a single share of
            // equal pixels would stay high even if all lines were lost.
            const bool wasBlack = blackAt(page.info, x, y);
            (wasBlack ? black : white) += 1;
            (wasBlack ? keptBlack : keptWhite) += wasBlack == blackAt(centre.info, x, y);
        }
    // The lines are 3 pixels thick, so an edge moved by one pixel costs a good part of a stroke,
    // and 80 percent is asked. The white area is far larger, 53520 pixels against 6480, and loses
    // a much smaller share.
    EXPECT_GT(keptBlack, black * 8 / 10);
    EXPECT_GT(keptWhite, white * 97 / 100);
}

TEST(IdravaFreeRotation, RegionAndHalvesTurnOnlyTheirPart) {
    Image page, halves;
    makeLinedPage(page, 200, 100);
    // With both angles zero the result must be the page itself, with no shift and no change of
    // size.
    ASSERT_EQ(MIExtendSkewHalf(page.get(), 0, 0, halves.get(), kScaleNearest), kIdravaOk);
    EXPECT_EQ(differences(page.info, halves.info), "");
    Image copy;
    ASSERT_EQ(MICopyCPictToCPict(page.get(), copy.get()), kIdravaOk);
    // The right half, columns 100 to 199; the cut-out below takes columns 0 to 99, so the two meet
    // without sharing a pixel.
    const RECT region{100, 0, 199, 99};
    ASSERT_EQ(MISimpleRotationByRegion(copy.get(), &region, 10), kIdravaOk);
    const RECT left{0, 0, 99, 99};
    Image a, b;
    ASSERT_EQ(MakeSubPictImageFromPict(page.get(), &left, a.get()), kIdravaOk);
    ASSERT_EQ(MakeSubPictImageFromPict(copy.get(), &left, b.get()), kIdravaOk);
    // The part beside the region must be untouched, while the page as a whole must differ; without
    // the second check a rotation that did nothing would pass.
    EXPECT_EQ(differences(a.info, b.info), "");
    EXPECT_NE(differences(page.info, copy.info), "");
}

TEST(IdravaSkewMeasurement, FindsTheAngleThatStraightensThePage) {
    // Both directions, a small fraction, a straight page and a strong tilt; a measurement with the
    // wrong sign fails at all but zero.
    for (double skew : {-4.0, -0.5, 0.0, 2.0, 7.5}) {
        SCOPED_TRACE(skew);
        Image page, tilted;
        makeLinedPage(page, 600, 400);
        ASSERT_EQ(MIExtendRotation(page.get(), tilted.get(), skew, kScaleNearest), kIdravaOk);
        // Starts far outside the expected angles, so a call that leaves the result unwritten is
        // noticed.
        double measured = 99;
        ASSERT_EQ(MIAutoSkewWhole(tilted.get(), &measured), kIdravaOk);
        // The measurement is the turn that corrects the page, not the tilt it has: a page turned
        // by 2 degrees must give about -2.
        EXPECT_NEAR(measured, -skew, 0.15);
        // Roughly the left half at full height. The lines cross it at the same angle, so the
        // region must give the same answer as the whole page.
        const RECT region{0, 0, tilted->width / 2, tilted->height - 1};
        ASSERT_EQ(MIAutoSkewRegion(tilted.get(), &region, &measured), kIdravaOk);
        EXPECT_NEAR(measured, -skew, 0.15);
    }
    Image blank;
    blank->width = blank->height = 50;
    blank->bitsPerPixel = 8;
    ASSERT_EQ(CreateNewImageToCPictInfo(blank.get()), kIdravaOk);
    // A white page has no ink to measure.
    std::fill(blank->bits, blank->bits + blank->bytesPerRow * 50, 255);
    double measured = 99;
    // The 99 above must be replaced by 0, so a caller that turns by the result leaves a blank page
    // straight.
    EXPECT_EQ(MIAutoSkewWhole(blank.get(), &measured), 0);
    EXPECT_EQ(measured, 0);
}

// Checks what is removed and what stays in a 1-bit page and a gray one, and that palette images
// are refused.
TEST(IdravaNoiseReduction, RemovesIsolatedDotsAndKeepsStrokes) {
    Image page;
    // On this page the lines fill rows 20 to 22 and 40 to 42, columns 10 to 89. The dots added
    // below lie well away from them, and the pixel 30, 21 checked later is inside a line.
    makeLinedPage(page, 100, 50);
    setBlack(page.info, 5, 5);    // isolated dot
    setBlack(page.info, 50, 10);  // a two-pixel speck survives: it is not isolated
    setBlack(page.info, 51, 10);
    ASSERT_EQ(MIAutoNoiseReduction(page.get()), kIdravaOk);
    EXPECT_FALSE(blackAt(page.info, 5, 5));
    EXPECT_TRUE(blackAt(page.info, 50, 10));
    EXPECT_TRUE(blackAt(page.info, 30, 21));

    Image gray;
    makeSample(Kind::kGray8, 9, 9, gray);
    // Replaces the sample's pixels with an even shade, so that the black pixel set next is the one
    // thing that stands out and its repaired value can be known: the 200 around it.
    std::fill(gray->bits, gray->bits + gray->bytesPerRow * 9, 200);
    idrava::rowOf(gray.info, 4)[4] = 0;
    ASSERT_EQ(MIAutoNoiseReduction(gray.get()), kIdravaOk);
    EXPECT_EQ(idrava::rowOf(gray.info, 4)[4], 200);
    Image palette;
    makeSample(Kind::kPalette8, 9, 9, palette);
    // Palette bytes are indexes, not shades, so nearness in value says nothing about nearness in
    // colour. The image is refused although it has 8 bits, like the gray one.
    EXPECT_EQ(MIAutoNoiseReduction(palette.get()), kIdravaBadDepth);
}

namespace {

// Every byte of an image's rows, padding included.
std::vector<std::uint8_t> rowBytes(const CPICT_INFO& image) {
    // The two pointers in braces are taken as a range to copy, since a pointer cannot be a byte
    // element of the vector.
    return {image.bits, image.bits + static_cast<std::size_t>(image.bytesPerRow) * image.height};
}

// Bytes of the rows past the last pixel (padding and the unused bits of a
// last, partly used byte) that are not zero.
int strayBitsPastRowEnds(const CPICT_INFO& image) {
    // The bits of a row that belong to pixels. For 29 pixels at 1 bit that is 29: three full bytes
    // and 5 bits of a fourth.
    const int pixelBits = image.width * image.bitsPerPixel;
    int stray = 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = idrava::rowOf(image, y);
        // Pixels fill a byte from its high end, so the unused bits are the low ones. With 5 bits
        // used the mask is 0xFF >> 5 = 0x07.
        if (pixelBits % 8 != 0) stray += (row[pixelBits / 8] & (0xFFu >> (pixelBits % 8))) != 0;
        // Rounding up skips the partly used byte, already counted above: (29 + 7) / 8 = 4, so
        // padding starts at byte 4.
        for (int i = (pixelBits + 7) / 8; i < image.bytesPerRow; ++i) stray += row[i] != 0;
    }
    return stray;
}

}  // namespace

TEST(IdravaNewImages, ScaledAndConvertedImagesHoldNoStaleBytes) {
    // These operations write into images that are not cleared first. Made a
    // second time into the memory of the first result, spoilt, each must
    // give the first result byte for byte, with nothing past the rows'
    // pixels: odd widths leave padding and partly used last bytes.
    struct Case {
        const char* name;
        Kind kind;
        int (*operation)(const CPICT_INFO*, CPICT_INFO*);
    } cases[] = {
        {"colour enlarged smoothly", Kind::kColour24,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.88, kScaleBilinear, 0); }},
        {"gray enlarged smoothly", Kind::kGray8,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.88, kScaleBilinear, 0); }},
        {"1-bit enlarged smoothly", Kind::kBilevel,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.88, kScaleBilinear, 128); }},
        {"palette enlarged", Kind::kPalette8,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.88, kScaleBilinear, 0); }},
        {"4-bit enlarged", Kind::kPalette4,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeExpandImageFromPict(s, t, 1.88, kScaleBilinear, 0); }},
        {"colour reduced", Kind::kColour24,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeShrinkImageFromPict(s, t, 0.45, 1); }},
        {"1-bit reduced to gray", Kind::kBilevel,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeShrink8BitPictFrom1BitPict(s, t, 0.45); }},
        {"1-bit reduced", Kind::kBilevel,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MIMakeAliasingShrink1BitPict(s, t, 0.45, 0.45, 0.25); }},
        {"colour to gray", Kind::kColour24, Convert24BitColorImageTo8BitGrayscaleImage},
        {"colour to palette", Kind::kColour24, Convert24BitColorImageTo8BitColorImage},
        {"palette to gray", Kind::kPalette8, Convert8BitColorImageTo8BitGrayscaleImage},
        {"4-bit to 8-bit", Kind::kPalette4, Convert4BitColorImageTo8BitColorImage},
        {"1-bit to colour", Kind::kBilevel, Convert8BitImageTo24BitImage},
        {"gray to 1-bit", Kind::kGray8,
         [](const CPICT_INFO* s, CPICT_INFO* t) { return MakeBinDataFromGrayscaleData(s, t, 0, 0); }},
        {"1-bit copied", Kind::kBilevel, MICopyCPictToCPict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image page, first, second;
        // At a width of 29 the rows need 29 bits, 116 bits or 87 bytes at 1, 4 and 24 bits per
        // pixel, so the first two end inside a byte.
        makeSample(c.kind, 29, 13, page);
        ASSERT_EQ(c.operation(page.get(), first.get()), kIdravaOk);
        EXPECT_EQ(strayBitsPastRowEnds(first.info), 0);
        // Copied out before the memory is spoilt and given back, as the first result no longer
        // exists when the two are compared.
        const std::vector<std::uint8_t> expected = rowBytes(first.info);
        // The pattern must be written before the image is cleared. An allocator often hands a
        // block just released to the next request of the same size, and then any byte the
        // operation leaves out keeps 0xA5. With another block the comparison still holds, but
        // tests less.
        std::fill(first->bits, first->bits + expected.size(), std::uint8_t{0xA5});
        ClearCPictInfo(first.get());
        ASSERT_EQ(c.operation(page.get(), second.get()), kIdravaOk);
        // Compares whole rows with their padding, which a comparison of pixels would pass over.
        EXPECT_EQ(rowBytes(second.info), expected);
    }
}

TEST(IdravaScaling, ScalingIntoACallersPixelsWritesEveryByte) {
    // The caller's pixels are not cleared: whatever they held, the scaled
    // rows must be those of MakeShrinkImageFromPict, padding included.
    struct Case {
        const char* name;
        Kind kind;
        double factor;
    } cases[] = {
        {"colour enlarged", Kind::kColour24, 1.88}, {"gray enlarged", Kind::kGray8, 1.88},
        {"1-bit enlarged", Kind::kBilevel, 1.88},   {"palette enlarged", Kind::kPalette8, 1.88},
        {"colour reduced", Kind::kColour24, 0.45},  {"1-bit reduced", Kind::kBilevel, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image page, expected, made;
        makeSample(c.kind, 29, 13, page);
        ASSERT_EQ(MakeShrinkImageFromPict(page.get(), expected.get(), c.factor, 1), kIdravaOk);
        // Filled with a nonzero pattern, so a byte that is never written differs from the expected
        // one, even where that is zero padding.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(expected->bytesPerRow) * expected->height, 0xA5);
        // No gray page is offered here, so the scaling has to produce all the pixels itself.
        ASSERT_EQ(idrava::shrinkImageInto(page.get(), c.factor, 1, pixels.data(), made.get(), nullptr), kIdravaOk);
        // The vector owns these pixels, so made lets go of them before it ends.
        made->bits = nullptr;
        EXPECT_EQ(pixels, rowBytes(expected.info));
    }
}
