// The automatic tone correction on small gray and colour pictures whose
// histograms are known: which way each kind of page goes, told by the
// darkest and lightest levels and the plane sums afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "document/auto_tone.h"
#include "idrava_image.h"

namespace varnel::document {
namespace {

constexpr int kSide = 100;  // 10,000 pixels: the 1 % cut is 100 pixels

struct Picture {
    CPICT_INFO info{};
    // levels(i) gives pixel i's red, green and blue (gray: red only).
    Picture(int depth, const std::function<void(int, int*)>& levels) {
        InitCPictInfo(&info);
        info.width = info.height = kSide;
        info.bitsPerPixel = static_cast<std::int16_t>(depth);
        EXPECT_EQ(CreateNewImageToCPictInfo(&info), 1);
        for (int i = 0; i < kSide * kSide; ++i) {
            int rgb[3] = {0, 0, 0};
            levels(i, rgb);
            std::uint8_t* row = info.bits + static_cast<std::size_t>(i / kSide) * info.bytesPerRow;
            const int x = i % kSide;
            if (depth == 24) {
                row[3 * x] = static_cast<std::uint8_t>(rgb[2]);
                row[3 * x + 1] = static_cast<std::uint8_t>(rgb[1]);
                row[3 * x + 2] = static_cast<std::uint8_t>(rgb[0]);
            } else {
                row[x] = static_cast<std::uint8_t>(rgb[0]);
            }
        }
    }
    ~Picture() { ClearCPictInfo(&info); }
    // Darkest and lightest level of a component (0 red or gray, 1 green, 2 blue).
    std::pair<int, int> range(int component) const {
        int lo = 255, hi = 0;
        const int step = info.bitsPerPixel / 8;
        const int offset = step == 3 ? 2 - component : 0;
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) {
                const int v = info.bits[static_cast<std::size_t>(y) * info.bytesPerRow + x * step + offset];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return {lo, hi};
    }
};

void gray(int level, int* rgb) { rgb[0] = rgb[1] = rgb[2] = level; }

TEST(AutoTone, EachKindOfPageGoesItsWay) {
    struct Case {
        const char* name;
        int depth;
        std::function<void(int, int*)> levels;
        ToneResult result;
        int lo, hi;  // darkest and lightest level of every component afterwards
    };
    const Case cases[] = {
        // Levels 0..255 evenly: the cuts span more than 226, the mean (127)
        // is dark: shifted to 20..255.
        {"wide and dark", 8, [](int i, int* rgb) { gray(i % 256, rgb); }, ToneResult::kCorrected, 20, 255},
        // The same with a fifth of the page white: the mean is light, shifted to 0..235.
        {"wide and light", 8, [](int i, int* rgb) { gray(i % 5 == 0 ? 255 : i % 256, rgb); }, ToneResult::kCorrected,
         0, 235},
        // Levels 60..180: the cuts 61 and 179 move to 51 and 189, which are
        // stretched to 0 and 255: 60 becomes 16, 180 becomes 238.
        {"narrow gray", 8, [](int i, int* rgb) { gray(60 + i % 121, rgb); }, ToneResult::kCorrected, 16, 238},
        {"narrow gray in colour", 24, [](int i, int* rgb) { gray(60 + i % 121, rgb); }, ToneResult::kCorrected, 16,
         238},
        // Two heavy peaks 170 levels apart: the dark one is drawn up by 85
        // before the stretch between 95 and 220, so its darkest level ends at
        // 20 rather than 12.
        {"two peaks", 8, [](int i, int* rgb) { gray(i % 2 == 0 ? 20 + i % 11 : 200 + i % 11, rgb); },
         ToneResult::kCorrected, 20, 234},
        // Four levels are a drawing: left alone.
        {"drawing", 8, [](int i, int* rgb) { gray(60 * (i % 4), rgb); }, ToneResult::kUnchanged, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture(c.depth, c.levels);
        EXPECT_EQ(AutoTone(picture.info), c.result);
        for (int component = 0; component < (c.depth == 24 ? 3 : 1); ++component) {
            const auto [lo, hi] = picture.range(component);
            EXPECT_EQ(lo, c.lo) << component;
            EXPECT_EQ(hi, c.hi) << component;
        }
    }
}

// A red cast: the red plane lies far above the others, so each plane is
// stretched on its own: red between 120 and 230 (130..220 become 23..231),
// green and blue between 20 and 120 (30..120 become 25..255, a dark plane's
// light end staying where it is).
TEST(AutoTone, AColourCastIsStretchedPlaneByPlane) {
    Picture picture(24, [](int i, int* rgb) {
        rgb[0] = 130 + i % 91;
        rgb[1] = rgb[2] = 30 + i % 91;
    });
    ASSERT_EQ(AutoTone(picture.info), ToneResult::kCorrected);
    const std::pair<int, int> expected[3] = {{23, 231}, {25, 255}, {25, 255}};
    for (int component = 0; component < 3; ++component) EXPECT_EQ(picture.range(component), expected[component]) << component;
}

TEST(AutoTone, RefusesABinaryPage) {
    CPICT_INFO binary{};
    InitCPictInfo(&binary);
    binary.width = binary.height = 16;
    binary.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&binary), 1);
    EXPECT_EQ(AutoTone(binary), ToneResult::kRefused);
    ClearCPictInfo(&binary);
}

}  // namespace
}  // namespace varnel::document
