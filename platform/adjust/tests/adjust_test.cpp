// Histograms, remap tables, brightness and contrast on small pictures with
// known pixels: gray, palette and colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "adjust.h"
#include "idrava_image.h"

namespace {

struct Rgb {
    int red, green, blue;
};

struct Picture {
    CPICT_INFO info{};
    Picture(const std::vector<Rgb>& pixels, int depth, const std::vector<Rgb>& palette = {}) {
        InitCPictInfo(&info);
        info.width = static_cast<int>(pixels.size());
        info.height = 1;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        if (!palette.empty()) {
            info.palette = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 3 * palette.size()));
            info.paletteCount = static_cast<std::int16_t>(palette.size());
            for (std::size_t i = 0; i < palette.size(); ++i) {
                info.palette[3 * i] = static_cast<std::uint16_t>(palette[i].red * 257);
                info.palette[3 * i + 1] = static_cast<std::uint16_t>(palette[i].green * 257);
                info.palette[3 * i + 2] = static_cast<std::uint16_t>(palette[i].blue * 257);
            }
        }
        for (int x = 0; x < info.width; ++x) {
            const Rgb& p = pixels[x];
            if (depth == 24) {
                info.bits[3 * x] = static_cast<std::uint8_t>(p.blue);
                info.bits[3 * x + 1] = static_cast<std::uint8_t>(p.green);
                info.bits[3 * x + 2] = static_cast<std::uint8_t>(p.red);
            } else {
                info.bits[x] = static_cast<std::uint8_t>(p.red);  // gray level or palette index
            }
        }
    }
    ~Picture() { ClearCPictInfo(&info); }
    Rgb at(int x) const {
        if (info.bitsPerPixel == 24) return {info.bits[3 * x + 2], info.bits[3 * x + 1], info.bits[3 * x]};
        return {info.bits[x], info.bits[x], info.bits[x]};
    }
};

struct Count {
    int level;
    unsigned count;
};

TEST(Adjust, HistogramsOfEachPlane) {
    struct Case {
        const char* name;
        int depth;
        std::vector<Rgb> pixels;
        std::vector<Rgb> palette;
        int plane;
        std::vector<Count> expected;
    };
    const Case cases[] = {
        {"colour, red plane", 24, {{255, 0, 0}, {0, 0, 255}}, {}, adjust::kRed, {{255, 1}, {0, 1}}},
        {"colour, lightness", 24, {{255, 0, 0}, {0, 0, 255}}, {}, adjust::kAllPlanes, {{76, 1}, {29, 1}}},
        {"colour, blue plane", 24, {{255, 0, 0}, {0, 0, 255}, {0, 0, 255}}, {}, adjust::kBlue, {{255, 2}, {0, 1}}},
        {"gray, any plane", 8, {{10, 0, 0}, {10, 0, 0}, {200, 0, 0}}, {}, adjust::kGreen, {{10, 2}, {200, 1}}},
        {"palette, by colour", 8, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{255, 0, 0}, {0, 0, 0}}, adjust::kRed,
         {{255, 2}, {0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.pixels, c.depth, c.palette);
        adjust::Histogram counts{};
        ASSERT_TRUE(adjust::computeHistogram(picture.info, c.plane, counts));
        unsigned total = 0;
        for (unsigned n : counts) total += n;
        EXPECT_EQ(total, c.pixels.size());
        for (const Count& e : c.expected) EXPECT_EQ(counts[e.level], e.count) << e.level;
    }
}

TEST(Adjust, RemapChangesOnlyItsPlane) {
    adjust::RemapTable invert{};
    for (int i = 0; i < 256; ++i) invert[i] = static_cast<std::uint8_t>(255 - i);
    struct Case {
        int plane;
        Rgb expected;
    };
    for (const Case& c : {Case{adjust::kGreen, {10, 235, 30}}, Case{adjust::kRed, {245, 20, 30}},
                          Case{adjust::kAllPlanes, {245, 235, 225}}}) {
        Picture picture({{10, 20, 30}}, 24);
        ASSERT_TRUE(adjust::applyRemap(picture.info, c.plane, invert));
        const Rgb got = picture.at(0);
        EXPECT_EQ(got.red, c.expected.red) << c.plane;
        EXPECT_EQ(got.green, c.expected.green) << c.plane;
        EXPECT_EQ(got.blue, c.expected.blue) << c.plane;
    }
    // A gray picture has one component: only the lightness remap changes it.
    Picture gray({{40, 0, 0}}, 8);
    ASSERT_TRUE(adjust::applyRemap(gray.info, adjust::kBlue, invert));
    EXPECT_EQ(gray.at(0).red, 40);
    ASSERT_TRUE(adjust::applyRemap(gray.info, adjust::kAllPlanes, invert));
    EXPECT_EQ(gray.at(0).red, 215);
    // A palette picture keeps its indices; its colours change.
    Picture indexed({{0, 0, 0}, {1, 0, 0}}, 8, {{255, 0, 0}, {0, 100, 0}});
    ASSERT_TRUE(adjust::applyRemap(indexed.info, adjust::kAllPlanes, invert));
    EXPECT_EQ(indexed.info.bits[0], 0);
    EXPECT_EQ(indexed.info.bits[1], 1);
    EXPECT_EQ(indexed.info.palette[0] >> 8, 0);
    EXPECT_EQ(indexed.info.palette[4] >> 8, 155);
}

TEST(Adjust, BrightnessAndContrastOnGrayAndColour) {
    const std::vector<int> levels = {0, 100, 128, 200, 255};
    struct Case {
        const char* name;
        bool contrast;
        int value;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"brighter by a fifth", false, 200, {51, 151, 179, 251, 255}},
        {"darkest", false, -1000, {0, 0, 0, 0, 0}},
        {"no change", false, 0, {0, 100, 128, 200, 255}},
        {"half again the contrast", true, 500, {0, 86, 128, 236, 255}},
        {"no contrast", true, -1000, {128, 128, 128, 128, 128}},
        {"beyond the range is the range's end", true, -5000, {128, 128, 128, 128, 128}},
    };
    for (int depth : {8, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << depth << " bits");
            std::vector<Rgb> pixels;
            for (int v : levels) pixels.push_back({v, v, v});
            Picture picture(pixels, depth);
            ASSERT_TRUE(c.contrast ? adjust::applyContrast(picture.info, c.value)
                                   : adjust::applyBrightness(picture.info, c.value));
            long sum = 0, expectedSum = 0;
            for (std::size_t i = 0; i < levels.size(); ++i) {
                EXPECT_EQ(picture.at(static_cast<int>(i)).green, c.expected[i]) << i;
                sum += picture.at(static_cast<int>(i)).red + picture.at(static_cast<int>(i)).blue;
                expectedSum += 2 * c.expected[i];
            }
            EXPECT_EQ(sum, expectedSum);
        }
    }
}

TEST(Adjust, ChannelTables) {
    struct Case {
        int v;
        int entry0, entry128, entry255;
    };
    for (const Case& c : {Case{255, 255, 255, 255}, Case{-255, 0, 0, 0}, Case{128, 128, 191, 255},
                          Case{0, 0, 128, 255}, Case{-100, 0, 77, 155}, Case{400, 255, 255, 255}}) {
        const adjust::RemapTable table = adjust::channelTable(c.v);
        EXPECT_EQ(table[0], c.entry0) << c.v;
        EXPECT_EQ(table[128], c.entry128) << c.v;
        EXPECT_EQ(table[255], c.entry255) << c.v;
    }
}

TEST(Adjust, SaturationAndHueOfOneColour) {
    struct Case {
        const char* name;
        bool hue;
        int value;
        Rgb pixel;
        Rgb expected;
    };
    const Case cases[] = {
        // luminance of (200, 100, 50) is 124.2: each component's distance to it halves or doubles
        {"half the saturation", false, -500, {200, 100, 50}, {162, 112, 87}},
        {"no saturation is the pixel's gray", false, -1000, {200, 100, 50}, {124, 124, 124}},
        {"double saturation, clamped", false, 1000, {200, 100, 50}, {255, 76, 0}},
        {"gray has no saturation to change", false, 1000, {90, 90, 90}, {90, 90, 90}},
        {"red turned a third is green", true, 120, {255, 0, 0}, {0, 255, 0}},
        {"red turned back a third is blue", true, -120, {255, 0, 0}, {0, 0, 255}},
        {"a half turn gives the complement", true, 180, {200, 100, 50}, {50, 150, 200}},
        {"a whole turn gives the colour back", true, 360, {200, 100, 50}, {200, 100, 50}},
        {"gray has no hue", true, 90, {90, 90, 90}, {90, 90, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture({c.pixel}, 24);
        ASSERT_TRUE(c.hue ? adjust::applyHue(picture.info, c.value) : adjust::applySaturation(picture.info, c.value));
        const Rgb got = picture.at(0);
        EXPECT_EQ(got.red, c.expected.red);
        EXPECT_EQ(got.green, c.expected.green);
        EXPECT_EQ(got.blue, c.expected.blue);
    }
    // A palette picture changes its entries, not its indices.
    Picture indexed({{0, 0, 0}}, 8, {{255, 0, 0}});
    ASSERT_TRUE(adjust::applyHue(indexed.info, 120));
    EXPECT_EQ(indexed.info.bits[0], 0);
    EXPECT_EQ(indexed.info.palette[0] >> 8, 0);
    EXPECT_EQ(indexed.info.palette[1] >> 8, 255);
}

// A 5 x 5 gray square of 100 with one pixel in its middle.
struct Square : Picture {
    static std::vector<Rgb> row() { return std::vector<Rgb>(5, Rgb{100, 100, 100}); }
    Square(int depth, int middle) : Picture(row(), depth) {
        ClearCPictInfo(&info);
        InitCPictInfo(&info);
        info.width = 5;
        info.height = 5;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        const int components = depth / 8;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5 * components; ++x)
                info.bits[y * info.bytesPerRow + x] = static_cast<std::uint8_t>(x / components == 2 && y == 2 ? middle : 100);
    }
    long sum() const {
        long total = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5 * info.bitsPerPixel / 8; ++x) total += info.bits[y * info.bytesPerRow + x];
        return total;
    }
    int middle() const { return info.bits[2 * info.bytesPerRow + 2 * info.bitsPerPixel / 8]; }
};

TEST(Adjust, SharpnessAndNoiseRemovalAroundOneSpeck) {
    struct Case {
        const char* name;
        bool noise;
        int value;
        int speck;
        int middle;     // the speck's pixel afterwards
        long graySum;   // the 25 levels afterwards (a component's)
    };
    const Case cases[] = {
        // the 3 x 3 mean around the speck of 10 is 90: +1000 doubles its difference
        {"sharpened at full strength: its ring rises to 110", false, 1000, 10, 0, 8 * 110 + 16 * 100},
        {"blurred at full strength: 3 x 3 box", false, -1000, 10, 90, 9 * 90 + 16 * 100},
        {"no sharpness change", false, 0, 10, 10, 2410},
        {"level 1 removes nothing", true, 1, 0, 0, 2400},
        {"level 2 keeps a speck 100 off (threshold 232)", true, 2, 0, 0, 2400},
        {"level 8 removes it (threshold 93)", true, 8, 0, 100, 2500},
        {"level 11 removes a faint speck (threshold 23)", true, 11, 70, 100, 2500},
        {"level 11 keeps a fainter one", true, 11, 80, 80, 2480},
    };
    for (int depth : {8, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << depth << " bits");
            Square square(depth, c.speck);
            ASSERT_TRUE(c.noise ? adjust::applyNoiseRemoval(square.info, c.value)
                                : adjust::applySharpness(square.info, c.value));
            EXPECT_EQ(square.middle(), c.middle);
            EXPECT_EQ(square.sum(), c.graySum * depth / 8);
        }
    }
}

TEST(Adjust, RefusesWhatItCannotAdjust) {
    Picture binary({{0, 0, 0}}, 1);
    adjust::Histogram counts{};
    EXPECT_FALSE(adjust::computeHistogram(binary.info, 0, counts));
    EXPECT_FALSE(adjust::applyBrightness(binary.info, 10));
    Picture gray({{0, 0, 0}}, 8);
    EXPECT_FALSE(adjust::computeHistogram(gray.info, 4, counts));
    EXPECT_FALSE(adjust::applyRemap(gray.info, -1, adjust::channelTable(0)));
}

}  // namespace
