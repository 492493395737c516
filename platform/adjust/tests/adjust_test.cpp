// Histograms, remap tables, brightness and contrast on small pictures with
// known pixels: gray, palette and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "adjust.h"
#include "idrava_image.h"

namespace {

// A colour as plain ints, so that expected values and differences can be written without casts
// from bytes. In 8-bit pictures the red member alone carries the gray level or palette index, and
// the other two are ignored.
struct Rgb {
    int red, green, blue;
};

// Builds a picture of a single row, one pixel per list element, so a pixel's offset in bits
// depends on x alone and no row stride is needed. Without a palette argument the 8-bit form stands
// for a gray picture.
struct Picture {
    CPICT_INFO info{};
    Picture(const std::vector<Rgb>& pixels, int depth, const std::vector<Rgb>& palette = {}) {
        InitCPictInfo(&info);
        // Size and depth have to be set before CreateNewImageToCPictInfo, since the pixel buffer
        // written below is made from them.
        info.width = static_cast<int>(pixels.size());
        info.height = 1;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        // GoogleTest's ASSERT macros contain a return with a value and cannot be used in a
        // constructor, so the check is an EXPECT.
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        if (!palette.empty()) {
            info.palette = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 3 * palette.size()));
            info.paletteCount = static_cast<std::int16_t>(palette.size());
            for (std::size_t i = 0; i < palette.size(); ++i) {
                // Palette components are 16 bits wide. Multiplying by 257 repeats the level in
                // both bytes, so 255 becomes 65535 and 100 becomes 0x6464, and a shift right by 8
                // gives the level back.
                info.palette[3 * i] = static_cast<std::uint16_t>(palette[i].red * 257);
                info.palette[3 * i + 1] = static_cast<std::uint16_t>(palette[i].green * 257);
                info.palette[3 * i + 2] = static_cast<std::uint16_t>(palette[i].blue * 257);
            }
        }
        for (int x = 0; x < info.width; ++x) {
            const Rgb& p = pixels[x];
            if (depth == 24) {
                // A 24-bit pixel lies in memory as blue, green, red; at() undoes the same order.
                info.bits[3 * x] = static_cast<std::uint8_t>(p.blue);
                info.bits[3 * x + 1] = static_cast<std::uint8_t>(p.green);
                info.bits[3 * x + 2] = static_cast<std::uint8_t>(p.red);
            } else {
                info.bits[x] = static_cast<std::uint8_t>(p.red);  // gray level or palette index
            }
        }
    }
    ~Picture() { ClearCPictInfo(&info); }
    // For an 8-bit picture this returns the stored byte three times. With a palette that byte is
    // the index and not the colour, so the palette tests read info.palette themselves.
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
    // The lightness levels come from the luminance weights: pure red gives 0.299 x 255 = 76.2,
    // counted at 76, and pure blue 0.114 x 255 = 29.1, counted at 29. In the palette case two
    // pixels point at the red entry, hence two counts at 255.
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
        // The expected counts of a case add up to its number of pixels. Once the total matches as
        // well, the levels that are not listed must be zero, without a check for each of them.
        unsigned total = 0;
        for (unsigned n : counts) total += n;
        EXPECT_EQ(total, c.pixels.size());
        for (const Count& e : c.expected) EXPECT_EQ(counts[e.level], e.count) << e.level;
    }
}

TEST(Adjust, RemapChangesOnlyItsPlane) {
    // Inversion moves every level, because 255 - i never equals i for a whole number. A component
    // that keeps its value was therefore really left out of the remap.
    adjust::RemapTable invert{};
    for (int i = 0; i < 256; ++i) invert[i] = static_cast<std::uint8_t>(255 - i);
    struct Case {
        int plane;
        Rgb expected;
    };
    for (const Case& c : {Case{adjust::kGreen, {10, 235, 30}}, Case{adjust::kRed, {245, 20, 30}},
                          Case{adjust::kAllPlanes, {245, 235, 225}}}) {
        // A fresh picture for each case keeps the remaps from piling up: a second inversion of the
        // same plane would bring the old level back.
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
    // Entry 0 had red 255, which inverts to 0. Element 4 is the green of entry 1 (3 x 1 + 1),
    // where 100 becomes 155.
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
    // Brightness 200 adds 0.2 x 255 = 51, so 200 becomes 251 and 255 stops at the upper limit.
    // Contrast 500 scales distances from 128 by 1.5: 100 becomes 128 - 42 = 86, 200 becomes 128 +
    // 108 = 236, and 0 would land at -64 and stops at 0.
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
            // Equal components let one list of expected levels serve both depths, and the gray
            // picture takes its level from red.
            for (int v : levels) pixels.push_back({v, v, v});
            Picture picture(pixels, depth);
            ASSERT_TRUE(c.contrast ? adjust::applyContrast(picture.info, c.value)
                                   : adjust::applyBrightness(picture.info, c.value));
            // Green is compared pixel by pixel, so a failure names the level concerned; red and
            // blue are compared as one total over the row.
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

// Three entries pin down the line each table describes: its two ends and a point where truncation
// shows. For v = 128, entry 128 is 128 + 127 x 128 / 255 = 191.7, cut to 191; for v = -100 it is
// 155 x 128 / 255 = 77.8, cut to 77. The value 400 is limited to 255 and gives that table.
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
    // The hue cases can be followed by hand: (200, 100, 50) has its hue at 20 degrees, and half a
    // turn brings it to 200, a third of the way from cyan to blue. Red then takes the lowest level
    // 50, blue the highest 200, and green falls to 200 - 150 / 3 = 150.
    const Case cases[] = {
        // luminance of (200, 100, 50) is 124.2: each component's distance to it halves or doubles
        {"half the saturation", false, -500, {200, 100, 50}, {162, 112, 87}},
        {"no saturation is the pixel's gray", false, -1000, {200, 100, 50}, {124, 124, 124}},
        {"double saturation, clamped", false, 1000, {200, 100, 50}, {255, 76, 0}},
        {"gray has no saturation to change", false, 1000, {90, 90, 90}, {90, 90, 90}},
        // levels exactly at a half (52.5, 129.5; 6.5) go where the
        // floating-point formula puts them, on either side
        {"halves kept as they were, half the saturation", false, -500, {2, 156, 95}, {52, 130, 99}},
        {"a half kept as it was, saturation and a half", false, 500, {28, 234, 55}, {0, 255, 6}},
        {"red turned a third is green", true, 120, {255, 0, 0}, {0, 255, 0}},
        {"red turned back a third is blue", true, -120, {255, 0, 0}, {0, 0, 255}},
        {"a half turn gives the complement", true, 180, {200, 100, 50}, {50, 150, 200}},
        {"a whole turn gives the colour back", true, 360, {200, 100, 50}, {200, 100, 50}},
        {"gray has no hue", true, 90, {90, 90, 90}, {90, 90, 90}},
        // components exactly at a half (4.5; 3.5) go where the
        // floating-point formula puts them
        {"a half kept as it was, turned by 30", true, 30, {0, 5, 3}, {0, 5, 5}},
        {"a half kept as it was, turned by 7", true, 7, {0, 0, 30}, {3, 0, 30}},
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
    // Red turned by 120 degrees is green, so the entry's first component drops to 0 and its second
    // rises to 255 while the pixel still holds index 0.
    ASSERT_TRUE(adjust::applyHue(indexed.info, 120));
    EXPECT_EQ(indexed.info.bits[0], 0);
    EXPECT_EQ(indexed.info.palette[0] >> 8, 0);
    EXPECT_EQ(indexed.info.palette[1] >> 8, 255);
}

// A 5 x 5 gray square of 100 with one pixel in its middle.
struct Square : Picture {
    // Five pixels to satisfy the base constructor; the image made from them is replaced at once.
    static std::vector<Rgb> row() { return std::vector<Rgb>(5, Rgb{100, 100, 100}); }
    // The base class can build just one row, so its image is cleared and a 5 x 5 one is made in
    // the same info. The base destructor then clears this second image.
    Square(int depth, int middle) : Picture(row(), depth) {
        ClearCPictInfo(&info);
        InitCPictInfo(&info);
        info.width = 5;
        info.height = 5;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        const int components = depth / 8;
        // The inner loop runs over bytes, not pixels: x / components is the pixel's column, so the
        // middle level goes into all components of pixel (2, 2). Rows are addressed through
        // bytesPerRow because it may exceed the bytes the pixels need.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5 * components; ++x)
                info.bits[y * info.bytesPerRow + x] = static_cast<std::uint8_t>(x / components == 2 && y == 2 ? middle : 100);
    }
    // Adds up the components of all 25 pixels and leaves out padding bytes, so a 24-bit square
    // gives three times the sum of the gray one.
    long sum() const {
        long total = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5 * info.bitsPerPixel / 8; ++x) total += info.bits[y * info.bytesPerRow + x];
        return total;
    }
    // Reads the first component of the middle pixel. One is enough because the square is filled
    // with equal components, and sum() covers the others.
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
    // A speck of 10 gives the nine pixels around and including it a mean of (8 x 100 + 10) / 9 =
    // 90. Full sharpening lifts the ring to 100 + 10 = 110 and sends the speck to 10 - 80, which
    // stops at 0. The outer 16 pixels don't have the speck in their neighbourhood and stay at 100,
    // whatever the edge handling.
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
            // The table gives sums for one component; depth / 8 is the number of components.
            EXPECT_EQ(square.sum(), c.graySum * depth / 8);
        }
    }
}

// The adjustments as their definitions state them, pixel by pixel and
// plainly (each level rounded with std::lround, the hue angle with
// std::fmod, the 3 x 3 neighbourhood read with clamped coordinates, the
// median by sorting), against which the row-wise and vectorised ones must
// give the very same levels.
namespace plain {

// Rounds first and clamps afterwards. std::lround takes an exact half away from zero, but a result
// such as 52.5 can come out of the double arithmetic slightly below the half and then rounds down,
// so the order of operations in the callers matters to the last level.
int level(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// The picture without its row padding and in int, so that sums and differences of levels cannot
// wrap as bytes would.
struct Levels {
    int width, height, components;
    std::vector<int> values;  // row after row, components interleaved
    // Coordinates outside the picture are moved to the nearest edge pixel, which repeats the
    // border outwards. In a 1 x 1 picture all nine reads of a neighbourhood return the same level,
    // so neither filter changes it.
    int at(int x, int y, int c) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[(static_cast<std::size_t>(y) * width + x) * components + c];
    }
};

Levels sharpened(const Levels& in, int value) {
    const double amount = std::clamp(value, -1000, 1000) / 1000.0;
    // Results go to a copy while neighbourhoods are read from the untouched input. Filtering in
    // place would let already changed pixels flow into the means of those after them.
    Levels out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < in.components; ++c) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) sum += in.at(x + dx, y + dy, c);
                // The mean is taken as sum / 9.0, in floating point and not rounded by itself, so
                // rounding happens once, in level().
                const double own = in.at(x, y, c);
                out.values[(static_cast<std::size_t>(y) * in.width + x) * in.components + c] =
                    level(own + amount * (own - sum / 9.0));
            }
    return out;
}

Levels despeckled(const Levels& in, int noiseLevel) {
    // The integer division is part of the definition: level 11 gives 256 / 11 = 23 and level 2
    // gives 2560 / 11 = 232. The level is not clamped here, so callers have to pass 1..11.
    const int threshold = 256 * (12 - noiseLevel) / 11;
    Levels out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < in.components; ++c) {
                std::vector<int> around;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) around.push_back(in.at(x + dx, y + dy, c));
                std::sort(around.begin(), around.end());
                // Element 4 of the nine sorted levels is the median. The comparison is strict, so
                // a pixel that differs by exactly the threshold keeps its level.
                const int own = in.at(x, y, c);
                out.values[(static_cast<std::size_t>(y) * in.width + x) * in.components + c] =
                    std::abs(own - around[4]) > threshold ? around[4] : own;
            }
    return out;
}

// Saturation and hue of one colour, red, green and blue.
std::array<int, 3> saturated(std::array<int, 3> rgb, int value) {
    const double factor = 1.0 + std::clamp(value, -1000, 1000) / 1000.0;
    // The gray is kept unrounded and is computed before the loop, because the loop overwrites the
    // components it is made from. For (200, 100, 50) it is 124.2, and half the saturation puts red
    // at 124.2 + 37.9 = 162.1.
    const double gray = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    for (int& c : rgb) c = level(gray + (c - gray) * factor);
    return rgb;
}

// Finds the hue from the largest and smallest component, adds the turn, and rebuilds the colour
// from the same two extremes. That keeps saturation and value, as both depend on the extremes
// alone.
std::array<int, 3> turned(std::array<int, 3> rgb, int degrees) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
    // A gray has no hue, and going on would divide by a span of zero.
    if (span <= 0) return rgb;
    // The hue is in sixths of the wheel: red sits at 0, green at 2, blue at 4. It is negative when
    // red is highest and blue exceeds green, which is why 360 is added after the conversion to
    // degrees.
    double hue = r == high ? (g - b) / span : g == high ? 2.0 + (b - r) / span : 4.0 + (r - g) / span;
    // std::fmod keeps the sign of its first argument, so the second round brings negative angles
    // into 0..360: -170 becomes 190, and 725 becomes 5.
    const double turn = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    hue = std::fmod(hue * 60.0 + turn + 360.0, 360.0) / 60.0;
    const int sector = static_cast<int>(hue) % 6;
    // Within a sector one component stays high, one stays low, and the third moves between them by
    // the fractional part of the hue.
    const double rising = low + span * (hue - sector), falling = high - span * (hue - sector);
    // One row per sector, in the order red, green, blue. In sector 0, from red to yellow, red is
    // high, green rises and blue is low; in sector 1 green is high and red falls.
    const double wheel[6][3] = {{high, rising, low}, {falling, high, low}, {low, high, rising},
                                {low, falling, high}, {rising, low, high}, {high, low, falling}};
    return {level(wheel[sector][0]), level(wheel[sector][1]), level(wheel[sector][2])};
}

}  // namespace plain

// A picture of random levels with padded rows, and its levels as
// plain::Levels (red, green, blue per pixel; gray: one).
struct RandomPicture {
    CPICT_INFO info{};
    // The seed fixes the contents: two pictures of the same size, depth and seed start out equal,
    // which the test of composed remaps relies on.
    RandomPicture(int width, int height, int depth, unsigned seed) {
        InitCPictInfo(&info);
        info.width = width;
        info.height = height;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> levels(0, 255);
        // The fill runs to bytesPerRow and so covers the padding too. With random bytes there, a
        // filter that writes past a row's last pixel shows up in padding().
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < info.bytesPerRow; ++x)
                info.bits[y * info.bytesPerRow + x] = static_cast<std::uint8_t>(levels(random));
    }
    ~RandomPicture() { ClearCPictInfo(&info); }
    // The destructor clears the image that info refers to; a member-wise copy would have the same
    // buffer cleared twice.
    RandomPicture(const RandomPicture&) = delete;
    RandomPicture& operator=(const RandomPicture&) = delete;
    // Counts the components downwards to turn the stored blue, green, red into red, green, blue.
    // For a palette picture the values are the indices, not colours.
    plain::Levels levels() const {
        const int components = info.bitsPerPixel / 8;
        plain::Levels l{info.width, info.height, components, {}};
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                for (int c = components - 1; c >= 0; --c)
                    l.values.push_back(info.bits[y * info.bytesPerRow + x * components + c]);
        return l;
    }
    // The padding bytes after each row's pixels, which no adjustment may change.
    std::vector<std::uint8_t> padding() const {
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < info.height; ++y)
            for (int x = info.width * info.bitsPerPixel / 8; x < info.bytesPerRow; ++x)
                bytes.push_back(info.bits[y * info.bytesPerRow + x]);
        return bytes;
    }
};

// Lifts a change of a single colour to a whole picture. The levels are passed by value and serve
// as the working copy.
plain::Levels eachColour(plain::Levels l, const std::function<std::array<int, 3>(std::array<int, 3>)>& change) {
    // A gray picture comes back as it is, which is what saturation and hue are expected to do with
    // it.
    if (l.components != 3) return l;
    for (std::size_t i = 0; i < l.values.size(); i += 3) {
        const std::array<int, 3> changed = change({l.values[i], l.values[i + 1], l.values[i + 2]});
        std::copy(changed.begin(), changed.end(), l.values.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return l;
}

// Runs each adjustment beside its counterpart in plain on the same random picture and asks for
// equal levels, with no tolerance. A change in rounding or in the order of floating-point
// operations can therefore fail here.
TEST(Adjust, RowWiseFiltersAndColourChangesGiveThePlainResults) {
    struct Case {
        const char* name;
        std::function<bool(CPICT_INFO&)> apply;
        std::function<plain::Levels(const plain::Levels&)> expected;
    };
    // These helpers put the value into both functions of a case, so the two sides cannot be given
    // different settings. The value is captured by copy because the case outlives the call that
    // makes it.
    const auto sharpness = [](int v) {
        return Case{"sharpness", [v](CPICT_INFO& p) { return adjust::applySharpness(p, v); },
                    [v](const plain::Levels& l) { return plain::sharpened(l, v); }};
    };
    const auto noise = [](int n) {
        return Case{"noise", [n](CPICT_INFO& p) { return adjust::applyNoiseRemoval(p, n); },
                    [n](const plain::Levels& l) { return plain::despeckled(l, n); }};
    };
    const auto saturation = [](int v) {
        return Case{"saturation", [v](CPICT_INFO& p) { return adjust::applySaturation(p, v); },
                    [v](const plain::Levels& l) {
                        return eachColour(l, [v](std::array<int, 3> c) { return plain::saturated(c, v); });
                    }};
    };
    const auto hue = [](int v) {
        return Case{"hue", [v](CPICT_INFO& p) { return adjust::applyHue(p, v); },
                    [v](const plain::Levels& l) {
                        return eachColour(l, [v](std::array<int, 3> c) { return plain::turned(c, v); });
                    }};
    };
    // The hue list includes a negative angle and one beyond two full turns, to cover the reduction
    // to 0..360.
    const Case cases[] = {sharpness(-1000), sharpness(-333), sharpness(500), sharpness(1000), noise(2), noise(6),
                          noise(11), saturation(-1000), saturation(-500), saturation(300), saturation(1000),
                          hue(-170), hue(30), hue(180), hue(359), hue(725)};
    struct Size {
        int width, height;
    };
    // Single pixels, rows and columns: every value is an edge value.
    const Size sizes[] = {{1, 1}, {1, 6}, {7, 1}, {2, 2}, {13, 9}, {41, 5}};
    // The seed goes up with each combination, so each has its own pattern; the trace prints it,
    // and a failing picture can be built again from size, depth and seed.
    unsigned seed = 1;
    for (int depth : {8, 24})
        for (const Size& size : sizes)
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << depth << " bits, " << size.width << " x "
                                                << size.height << ", seed " << seed);
                RandomPicture picture(size.width, size.height, depth, seed++);
                // Expected levels and padding are taken before the call, as the adjustment changes
                // the picture in place.
                const plain::Levels expected = c.expected(picture.levels());
                const std::vector<std::uint8_t> padding = picture.padding();
                ASSERT_TRUE(c.apply(picture.info));
                EXPECT_EQ(picture.levels().values, expected.values);
                EXPECT_EQ(picture.padding(), padding);
            }
}

// A palette picture is filtered in the lightness of its entries, and each
// pixel takes the entry nearest the filtered lightness (the first of two as
// near); an index beyond the palette stands for its last entry.
TEST(Adjust, PalettePicturesFilteredInTheirLightness) {
    constexpr int kEntries = 16;
    // 17 x 15 = 255, so the sixteen grays run evenly from black to white.
    constexpr int kStep = 17;  // entry i is the gray 17 i
    std::vector<Rgb> palette;
    for (int i = 0; i < kEntries; ++i) palette.push_back({kStep * i, kStep * i, kStep * i});
    // The strict comparison keeps the lower index on a tie. With an odd step a whole lightness is
    // never equally far from two entries: 25 is 8 from entry 1 and 9 from entry 2, and takes entry
    // 1.
    const auto nearestEntry = [](int lightness) {
        int best = 0;
        for (int i = 1; i < kEntries; ++i)
            if (std::abs(kStep * i - lightness) < std::abs(kStep * best - lightness)) best = i;
        return best;
    };
    struct Case {
        const char* name;
        std::function<bool(CPICT_INFO&)> apply;
        std::function<plain::Levels(const plain::Levels&)> expected;
    };
    const Case cases[] = {
        {"sharpened", [](CPICT_INFO& p) { return adjust::applySharpness(p, 700); },
         [](const plain::Levels& l) { return plain::sharpened(l, 700); }},
        {"blurred", [](CPICT_INFO& p) { return adjust::applySharpness(p, -1000); },
         [](const plain::Levels& l) { return plain::sharpened(l, -1000); }},
        {"despeckled", [](CPICT_INFO& p) { return adjust::applyNoiseRemoval(p, 9); },
         [](const plain::Levels& l) { return plain::despeckled(l, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomPicture picture(11, 6, 8, 3);
        picture.info.palette = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 3 * kEntries));
        picture.info.paletteCount = kEntries;
        // Three equal components make the entry's luminance the gray itself, so the expected
        // lightness needs no weighting.
        for (int i = 0; i < kEntries; ++i)
            for (int k = 0; k < 3; ++k)
                picture.info.palette[3 * i + k] = static_cast<std::uint16_t>(palette[i].red * 257);
        // Indices up to a few beyond the palette.
        for (int i = 0; i < picture.info.bytesPerRow * picture.info.height; ++i)
            picture.info.bits[i] = static_cast<std::uint8_t>(picture.info.bits[i] % (kEntries + 4));
        plain::Levels lightness = picture.levels();
        // levels() has returned indices here; this turns them into lightness, with an index past
        // the end taken as the last entry, so 18 counts as 15 and gives 255.
        for (int& index : lightness.values) index = kStep * std::min(index, kEntries - 1);
        std::vector<int> expected;
        for (int level : c.expected(lightness).values) expected.push_back(nearestEntry(level));
        ASSERT_TRUE(c.apply(picture.info));
        // The comparison is of indices. Expected ones lie in 0..15, so a pixel whose index was
        // beyond the palette must come back with a valid one.
        EXPECT_EQ(picture.levels().values, expected);
    }
}

TEST(Adjust, ComposedAndChannelRemapsAreTheRemapsOneAfterAnother) {
    struct Case {
        const char* name;
        int contrast, brightness, red, green, blue;
    };
    // A setting of 0 makes a table that changes nothing, so a case can single out the steps it is
    // about. In the second case level 0 falls to -128, is clamped to 0 and ends near 128 after the
    // brightness; without the clamp in between it would end near 0.
    const Case cases[] = {
        {"contrast then brightness", 300, -200, 0, 0, 0},
        {"strong contrast clamps before the brightness", 1000, 500, 0, 0, 0},
        {"three channels", 0, 0, 40, -40, 20},
        {"one channel", 0, 0, 0, 0, -255},
    };
    for (int depth : {8, 24}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << depth << " bits");
            // Both start from the same seed and are equal. One gets two passes with combined
            // tables, the other the five single remaps in the same order, as clamping makes the
            // order count.
            RandomPicture together(9, 4, depth, 7), apart(9, 4, depth, 7);
            ASSERT_TRUE(adjust::applyRemap(together.info, adjust::kAllPlanes,
                                           adjust::composeTables(adjust::contrastTable(c.contrast),
                                                                 adjust::brightnessTable(c.brightness))));
            ASSERT_TRUE(adjust::applyChannelRemaps(together.info, adjust::channelTable(c.red),
                                                   adjust::channelTable(c.green), adjust::channelTable(c.blue)));
            ASSERT_TRUE(adjust::applyContrast(apart.info, c.contrast));
            ASSERT_TRUE(adjust::applyBrightness(apart.info, c.brightness));
            ASSERT_TRUE(adjust::applyRemap(apart.info, adjust::kRed, adjust::channelTable(c.red)));
            ASSERT_TRUE(adjust::applyRemap(apart.info, adjust::kGreen, adjust::channelTable(c.green)));
            ASSERT_TRUE(adjust::applyRemap(apart.info, adjust::kBlue, adjust::channelTable(c.blue)));
            EXPECT_EQ(together.levels().values, apart.levels().values);
        }
    }
    // A palette entry that is no whole level times 257 keeps its channels
    // that no table changes.
    Picture indexed({{0, 0, 0}}, 8, {{10, 20, 30}});
    // 0x1234 has unequal bytes, so reducing it to a level and multiplying by 257 again would give
    // 0x1212. The check further down thus tells an untouched channel from one rewritten with its
    // own level.
    indexed.info.palette[1] = 0x1234;
    ASSERT_TRUE(adjust::applyChannelRemaps(indexed.info, adjust::channelTable(255), adjust::channelTable(0),
                                           adjust::channelTable(0)));
    EXPECT_EQ(indexed.info.palette[0], 255 * 257);
    EXPECT_EQ(indexed.info.palette[1], 0x1234);
    Picture binary({{0, 0, 0}}, 1);
    EXPECT_FALSE(adjust::applyChannelRemaps(binary.info, adjust::channelTable(1), adjust::channelTable(0),
                                            adjust::channelTable(0)));
}

// Covers the refusals by depth, through the histogram and a remap, and by plane just outside the
// range on both sides, 4 and -1.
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
