// The hand corrections on small pictures with known pixels: the colour
// values in their order, the shake dialog's slider values, and the shake
// restoration's refusals, its stop and its effect on a blurred stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "adjust.h"
#include "document/manual_corrections.h"
#include "idrava_image.h"

namespace varnel::document {
namespace {

// Owns the pixels of one picture: the constructor allocates and fills them and the destructor
// frees them, so a copy of its info is only usable while the Picture lives.
struct Picture {
    CPICT_INFO info{};
    // level(x, y) gives the red, green and blue of a pixel (gray: red only).
    Picture(int width, int height, int depth, const std::function<void(int, int, int*)>& level) {
        InitCPictInfo(&info);
        info.width = width;
        info.height = height;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        // Size and depth must be set before this call, because the row length and pixel memory
        // used below come from it. A gtest ASSERT cannot stand in a constructor, hence EXPECT.
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int rgb[3] = {0, 0, 0};
                level(x, y, rgb);
                // Rows may be padded, so bytesPerRow leads to the next one. At 24 bits pixel 5
                // starts at byte 5 x 24 / 8 = 15. At 1 bit eight pixels share a byte that is
                // written whole, which suits the all-zero picture made here.
                std::uint8_t* p = info.bits + static_cast<std::size_t>(y) * info.bytesPerRow + x * depth / 8;
                if (depth == 24) {
                    p[0] = static_cast<std::uint8_t>(rgb[2]);
                    p[1] = static_cast<std::uint8_t>(rgb[1]);
                    p[2] = static_cast<std::uint8_t>(rgb[0]);
                } else {
                    p[0] = static_cast<std::uint8_t>(rgb[0]);
                }
            }
    }
    ~Picture() { ClearCPictInfo(&info); }
    // For 24-bit pictures only: pixels are 3 bytes apart and stored blue first, so red (0) is read
    // from byte 2 and blue (2) from byte 0.
    int at(int x, int y, int component) const {  // 0 red, 1 green, 2 blue
        const std::uint8_t* p = info.bits + static_cast<std::size_t>(y) * info.bytesPerRow + x * 3;
        return p[2 - component];
    }
    // Sum of the squared differences between horizontal neighbours: the
    // sharper the strokes, the larger.
    double edgeEnergy() const {
        double sum = 0;
        for (int y = 0; y < info.height; ++y)
            for (int x = 1; x < info.width; ++x) {
                const double d = at(x, y, 1) - at(x - 1, y, 1);
                sum += d * d;
            }
        return sum;
    }
};

TEST(ColourAdjustments, ValuesApplyInTheirOrder) {
    struct Case {
        const char* name;
        ColourAdjustments values;
        int red, green, blue;  // of the pixel (100, 150, 200) afterwards
    };
    // With brightness applied before a contrast of zero, the pixel would end at 128 and not 179,
    // so that case fixes the order. Green 150 gives 127 x 150 / 255 = 74.7, hence 128 + 74 = 202.
    // Half a turn of hue makes each component lowest plus highest minus itself: 300 - 100 = 200.
    const Case cases[] = {
        {"neutral values change nothing", {}, 100, 150, 200},
        // red 255: every red entry is 255
        {"red at its strongest", {.red = 255}, 255, 150, 200},
        {"blue at its weakest", {.blue = -255}, 100, 150, 0},
        // v = 128: entry i = 128 + 127 i / 255, truncated: 100 -> 177
        {"green strengthened by 128", {.green = 128}, 100, 202, 200},
        // brightness after contrast: (150 - 128) x 0 + 128 = 128, then + 51
        {"no contrast, then brighter by a fifth", {.contrast = -1000, .brightness = 200}, 179, 179, 179},
        // saturation before contrast: gray 141 first, then 128 + 2 x 13 for every component
        {"saturation removed before the contrast doubles", {.contrast = 1000, .saturation = -1000}, 154, 154, 154},
        {"a hue of 180 turns the colour to its complement", {.hue = 180}, 200, 150, 100},
        {"noise level 11 leaves a flat picture", {.noise = 11}, 100, 150, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(4, 4, 24, [](int, int, int* rgb) {
            rgb[0] = 100;
            rgb[1] = 150;
            rgb[2] = 200;
        });
        ASSERT_TRUE(ApplyColourAdjustments(picture.info, c.values));
        EXPECT_EQ(picture.at(1, 1, 0), c.red);
        EXPECT_EQ(picture.at(1, 1, 1), c.green);
        EXPECT_EQ(picture.at(1, 1, 2), c.blue);
    }
    // One bit per pixel is refused. The brightness is not neutral, so the refusal cannot come from
    // having nothing to do.
    Picture binary(8, 1, 1, [](int, int, int*) {});
    EXPECT_FALSE(ApplyColourAdjustments(binary.info, {.brightness = 100}));
}

// The per-level maps are composed into fewer passes: the result is the
// levels the nine single adjustments give one after another in their order.
TEST(ColourAdjustments, FewerPassesGiveTheSingleAdjustmentsResult) {
    struct Case {
        const char* name;
        ColourAdjustments values;
    };
    // In the first case contrast and brightness come before sharpness and hue, the channels after
    // them, so the maps cannot all be merged into one pass. The cases with a single value check
    // that the steps left out add nothing.
    const Case cases[] = {
        {"all nine", {.contrast = 200, .brightness = 100, .saturation = 300, .sharpness = 500, .hue = 30, .red = 40,
                      .green = -40, .blue = 20, .noise = 6}},
        {"brightness alone", {.brightness = -150}},
        {"contrast alone", {.contrast = 700}},
        {"channels around a blur", {.sharpness = -400, .red = -60, .blue = 255}},
        {"one channel after the hue", {.hue = -90, .green = 90, .noise = 11}},
    };
    // Red and green differ between horizontal neighbours, (0, 0) being 0, 0, 40 and (1, 0) being
    // 37, 5, 40, so a blur done in the wrong place shows. A gray picture stores only the red
    // value.
    const auto levels = [](int x, int y, int* rgb) {
        rgb[0] = (x * 37 + y * 11) % 256;
        rgb[1] = (x * 5 + y * 53) % 256;
        rgb[2] = (x * y * 7 + 40) % 256;
    };
    for (int depth : {8, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << depth << " bits");
            Picture together(23, 9, depth, levels), apart(23, 9, depth, levels);
            ASSERT_TRUE(ApplyColourAdjustments(together.info, c.values));
            const ColourAdjustments& v = c.values;
            // Each step stores its result as bytes, so its rounding feeds the next one and
            // swapping two steps can change pixels. Keep this sequence equal to the order in which
            // ApplyColourAdjustments works.
            if (v.saturation != 0) ASSERT_TRUE(adjust::applySaturation(apart.info, v.saturation));
            if (v.contrast != 0) ASSERT_TRUE(adjust::applyContrast(apart.info, v.contrast));
            if (v.brightness != 0) ASSERT_TRUE(adjust::applyBrightness(apart.info, v.brightness));
            if (v.sharpness != 0) ASSERT_TRUE(adjust::applySharpness(apart.info, v.sharpness));
            if (v.hue != 0) ASSERT_TRUE(adjust::applyHue(apart.info, v.hue));
            const std::pair<int, int> channels[] = {
                {adjust::kRed, v.red}, {adjust::kGreen, v.green}, {adjust::kBlue, v.blue}};
            for (const auto& [plane, value] : channels)
                if (value != 0) ASSERT_TRUE(adjust::applyRemap(apart.info, plane, adjust::channelTable(value)));
            // Called without a check for zero, so the default noise level must be accepted too and
            // give what the combined call gives.
            ASSERT_TRUE(adjust::applyNoiseRemoval(apart.info, v.noise));
            const std::size_t bytes = static_cast<std::size_t>(together.info.bytesPerRow) * together.info.height;
            EXPECT_TRUE(std::equal(together.info.bits, together.info.bits + bytes, apart.info.bits));
        }
    }
}

TEST(ShakeSliders, LibraryValuesAroundTheAnalysis) {
    struct Case {
        const char* name;
        int width, height;
        ShakeValues analysed;
        int shake, direction, defocus;
        ShakeValues expected;
    };
    // Shake and defocus sliders are neutral at 10, and each step is worth the longer side / 3200
    // pixels: 3 + 12.5 = 15.5 at the top, 3 - 12.5 = -9.5 raised to 0 at the bottom, 4 - 2 x 1 = 2
    // for defocus 8 on a side of 3200. The direction slider gives the angle itself, not an offset.
    // 270 loses half a turn, since a line looks the same both ways, but 180 is not folded to 0.
    const Case cases[] = {
        {"neutral sliders keep the analysis", 4000, 3000, {3, 45, 2}, 10, 45, 10, {3, 45, 2}},
        // 4000 / 3200 = 1.25 pixels per step, ten steps
        {"shake slider at its top", 4000, 3000, {3, 45, 2}, 20, 45, 10, {15.5, 45, 2}},
        {"shake slider at its bottom, raised to 0", 4000, 3000, {3, 45, 2}, 0, 45, 10, {0, 45, 2}},
        {"defocus by the longer side (height)", 1600, 3200, {0, 0, 4}, 10, 0, 8, {0, 0, 2}},
        {"direction 270 is the line at 90", 4000, 3000, {3, 45, 2}, 10, 270, 10, {3, 90, 2}},
        {"direction 180 stays", 4000, 3000, {3, 45, 2}, 10, 180, 10, {3, 180, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShakeValues got = ShakeFromSliders(c.width, c.height, c.analysed, c.shake, c.direction, c.defocus);
        EXPECT_DOUBLE_EQ(got.shake, c.expected.shake);
        EXPECT_DOUBLE_EQ(got.direction, c.expected.direction);
        EXPECT_DOUBLE_EQ(got.defocus, c.expected.defocus);
    }
}

TEST(ShakeRestoration, RefusesWhatItCannotTake) {
    const auto none = [](int, int, int*) {};
    const ShakeProgress noProgress;
    // Starts non-zero so that none() afterwards proves that the refused analysis cleared the
    // values.
    ShakeValues values{1, 1, 1};
    Picture gray(100, 100, 8, none);
    EXPECT_EQ(AnalyseShake(gray.info, values, noProgress), ShakeResult::kNotColour);
    EXPECT_TRUE(values.none());
    Picture narrow(19, 200, 24, none);
    EXPECT_EQ(AnalyseShake(narrow.info, values, noProgress), ShakeResult::kTooSmall);
    EXPECT_EQ(RestoreShake(narrow.info, {2, 0, 0}, 3, noProgress), ShakeResult::kTooSmall);
}

// Vertical black bars 4 pixels wide on white, blurred sideways by a motion
// of 5 pixels: a box average along the rows.
Picture shakenBars() {
    return Picture(128, 128, 24, [](int x, int, int* rgb) {
        int sum = 0;
        // Adding 128, a multiple of 16, keeps the remainder non-negative at the left edge without
        // moving the bars. At x = 0 the samples lie at -2 to 2, two white and three black: 510 / 5
        // = 102. The blur is wider than a bar, so the darkest level is 51, not 0.
        for (int d = -2; d <= 2; ++d) sum += ((x + d + 128) % 16) < 4 ? 0 : 255;
        rgb[0] = rgb[1] = rgb[2] = sum / 5;
    });
}

TEST(ShakeRestoration, SharpensAShakenPictureUnlessStopped) {
    Picture picture = shakenBars();
    const double blurred = picture.edgeEnergy();
    // Stopped at the first report: the picture stays as it was.
    EXPECT_EQ(RestoreShake(picture.info, {5, 0, 0}, 5, [](int) { return true; }), ShakeResult::kStopped);
    EXPECT_DOUBLE_EQ(picture.edgeEnergy(), blurred);
    int reports = 0;
    // Returning false lets the work go on, true stops it. The stopped run left the pixels alone,
    // so this one starts from the same blur: 5 pixels at direction 0, just as shakenBars() drew
    // it.
    ASSERT_EQ(RestoreShake(picture.info, {5, 0, 0}, 5, [&](int) { return ++reports, false; }), ShakeResult::kDone);
    EXPECT_GT(reports, 0);
    EXPECT_GT(picture.edgeEnergy(), blurred * 1.5) << "the bars' edges are steeper";
}

// The library takes rows without padding: a picture whose rows are padded
// (130 pixels are 390 bytes, stored in 392) is analysed and restored as the
// same pixels in packed rows, and its padding bytes stay as they were.
TEST(ShakeRestoration, PaddedRowsGiveWhatPackedRowsGive) {
    // With the 128 pixels of shakenBars() a row would be 384 bytes, already a multiple of four,
    // and there would be no padding to check.
    constexpr int kSide = 130;
    constexpr std::uint8_t kPadding = 0x5A;
    const auto bars = [](int x, int, int* rgb) {
        int sum = 0;
        // With n white samples the level is 30 + 40n, and n runs from 1 to 5, so the shifts by 10
        // stay between 60 and 240 and no byte wraps.
        for (int d = -2; d <= 2; ++d) sum += ((x + d + 128) % 16) < 4 ? 30 : 230;
        rgb[0] = sum / 5;
        rgb[1] = sum / 5 - 10;
        rgb[2] = sum / 5 + 10;
    };
    Picture padded(kSide, kSide, 24, bars);
    ASSERT_GT(padded.info.bytesPerRow, kSide * 3);
    for (int y = 0; y < kSide; ++y)
        std::fill(padded.info.bits + static_cast<std::size_t>(y) * padded.info.bytesPerRow + kSide * 3,
                  padded.info.bits + static_cast<std::size_t>(y + 1) * padded.info.bytesPerRow, kPadding);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        std::copy_n(padded.info.bits + static_cast<std::size_t>(y) * padded.info.bytesPerRow, kSide * 3,
                    rows.begin() + static_cast<std::ptrdiff_t>(y) * kSide * 3);
    // Keeps the size and depth but points into rows, so bits and bytesPerRow must change together.
    // The vector owns these bytes; packed must not go to ClearCPictInfo.
    CPICT_INFO packed = padded.info;
    packed.bits = rows.data();
    packed.bytesPerRow = kSide * 3;

    const ShakeProgress noProgress;
    ShakeValues fromPadded, fromPacked;
    ASSERT_EQ(AnalyseShake(padded.info, fromPadded, noProgress), ShakeResult::kDone);
    ASSERT_EQ(AnalyseShake(packed, fromPacked, noProgress), ShakeResult::kDone);
    EXPECT_GT(fromPadded.shake, 0) << "the sideways blur is found";
    EXPECT_EQ(fromPadded.shake, fromPacked.shake);
    EXPECT_EQ(fromPadded.direction, fromPacked.direction);
    EXPECT_EQ(fromPadded.defocus, fromPacked.defocus);

    // Both analyses have to come first, because the restoration overwrites the blurred pixels in
    // place.
    ASSERT_EQ(RestoreShake(padded.info, {5, 0, 0}, 5, noProgress), ShakeResult::kDone);
    ASSERT_EQ(RestoreShake(packed, {5, 0, 0}, 5, noProgress), ShakeResult::kDone);
    for (int y = 0; y < kSide; ++y) {
        const std::uint8_t* row = padded.info.bits + static_cast<std::size_t>(y) * padded.info.bytesPerRow;
        ASSERT_TRUE(std::equal(row, row + kSide * 3, rows.begin() + static_cast<std::ptrdiff_t>(y) * kSide * 3)) << y;
        const auto isPadding = [](std::uint8_t b) { return b == kPadding; };
        ASSERT_TRUE(std::all_of(row + kSide * 3, row + padded.info.bytesPerRow, isPadding)) << y;
    }
}

}  // namespace
}  // namespace varnel::document
