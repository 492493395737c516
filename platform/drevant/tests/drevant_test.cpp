// The blur estimate and the restoration on a synthetic page: strokes of ink
// on paper, blurred by a spatial convolution written here (independent of the
// library's frequency model).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "drevant.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Ink strokes like characters: short bars across and down, 2 to 4 pixels thick.
std::vector<double> sharpPage() {
    std::vector<double> page(kWidth * kHeight, 230.0);
    // The seed is fixed and the raw generator output is reduced by %, not by a library
    // distribution, so the page is the same with every standard library.
    std::mt19937 random(7);
    // The grid keeps the strokes on the page: the last one across starts at most at 360 + 9 and is
    // at most 27 long, ending at column 395 of 400; down, it ends at row 260 + 9 + 26 = 295 of
    // 300.
    for (int row = 20; row + 30 < kHeight; row += 40) {
        for (int x = 20; x + 30 < kWidth; x += 34) {
            for (int bar = 0; bar < 3; ++bar) {
                const bool across = random() % 2 == 0;
                const int thick = 2 + static_cast<int>(random() % 3);
                const int length = 12 + static_cast<int>(random() % 16);
                const int ox = x + static_cast<int>(random() % 10);
                const int oy = row + static_cast<int>(random() % 10);
                for (int i = 0; i < length; ++i)
                    for (int t = 0; t < thick; ++t)
                        page[(across ? oy + t : oy + i) * kWidth + (across ? ox + i : ox + t)] = 20.0;
            }
        }
    }
    return page;
}

// Blurs by a kernel given as weighted offsets, edges continued.
std::vector<double> convolve(const std::vector<double>& page, const std::vector<std::array<double, 3>>& kernel) {
    std::vector<double> out(page.size(), 0.0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (const auto& [dx, dy, w] : kernel) {
                // The offsets are whole numbers held as doubles, so the cast loses nothing. They
                // are added, not subtracted as in a strict convolution; both kernels below are
                // symmetric about the origin, so the result is the same.
                const int sx = std::clamp(x + static_cast<int>(dx), 0, kWidth - 1);
                const int sy = std::clamp(y + static_cast<int>(dy), 0, kHeight - 1);
                out[y * kWidth + x] += w * page[sy * kWidth + sx];
            }
    return out;
}

// A straight motion, drawn in eighth-pixel steps spread bilinearly.
std::vector<std::array<double, 3>> shakeKernel(double length, double degrees) {
    std::vector<std::array<double, 3>> kernel;
    // At least two steps, so that the division by steps - 1 below is never by zero. A length of 7
    // gives 58 samples.
    const int steps = static_cast<int>(8 * length) + 2;
    const double c = std::cos(degrees * std::numbers::pi / 180);
    // Negated because rows count downwards while the angle runs counter-clockwise from the x axis.
    const double s = -std::sin(degrees * std::numbers::pi / 180);
    for (int i = 0; i < steps; ++i) {
        // Runs from -length / 2 to length / 2: a motion centred on the origin blurs the page
        // without shifting it against the sharp one, which inkError compares pixel by pixel.
        const double t = (static_cast<double>(i) / (steps - 1) - 0.5) * length;
        const double x = t * c;
        const double y = t * s;
        // floor, not truncation, keeps the fractions within 0..1 for negative positions too: -1.25
        // gives cell -2 and fraction 0.75. The four weights of a sample add up to 1 / steps, so
        // the whole kernel sums to 1 and plain paper keeps its level.
        const double x0 = std::floor(x);
        const double y0 = std::floor(y);
        const double fx = x - x0;
        const double fy = y - y0;
        kernel.push_back({x0, y0, (1 - fx) * (1 - fy) / steps});
        kernel.push_back({x0 + 1, y0, fx * (1 - fy) / steps});
        kernel.push_back({x0, y0 + 1, (1 - fx) * fy / steps});
        kernel.push_back({x0 + 1, y0 + 1, fx * fy / steps});
    }
    return kernel;
}

// Takes whole pixels whose centres lie within the radius, with equal weights summing to 1: radius
// 2 gives 13 pixels of 1/13 each, radius 3 gives 29.
std::vector<std::array<double, 3>> diskKernel(double radius) {
    std::vector<std::array<double, 3>> kernel;
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= radius * radius) kernel.push_back({double(x), double(y), 1.0});
    for (auto& k : kernel) k[2] /= static_cast<double>(kernel.size());
    return kernel;
}

// Writes each gray value to all three colour bytes, rounded and clamped, in the unpadded row
// layout the library expects.
std::vector<std::uint8_t> rowsOf(const std::vector<double>& page) {
    std::vector<std::uint8_t> rows(page.size() * 3);
    for (std::size_t i = 0; i < page.size(); ++i)
        rows[3 * i] = rows[3 * i + 1] = rows[3 * i + 2] =
            static_cast<std::uint8_t>(std::clamp(std::lround(page[i]), 0L, 255L));
    return rows;
}

// Share of pixels on the other side of mid-gray than on the sharp page: what
// a binarisation before recognition gets wrong.
double inkError(const std::vector<std::uint8_t>& rows, const std::vector<double>& sharp) {
    // Halfway between the ink (20) and the paper (230) of sharpPage. The green byte stands for the
    // pixel.
    constexpr int kMidGray = 125;
    int wrong = 0;
    for (std::size_t i = 0; i < sharp.size(); ++i) wrong += (rows[3 * i + 1] < kMidGray) != (sharp[i] < kMidGray);
    return wrong / static_cast<double>(sharp.size());
}

// Directions repeat every 180 degrees, so 179 and 1 are 2 apart: the difference of 178 is folded
// to 180 - 178.
double angleGap(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

// Shake length and disk radius in pixels, angle in degrees; a zero length or radius leaves that
// blur out.
struct BlurCase {
    const char* name;
    double shake, angle, radius;
};

class DrevantBlurTest : public ::testing::TestWithParam<BlurCase> {};

// Blurs the sharp page by the case's kernels, estimates the blur from the bytes alone, then
// restores with the estimated values rather than the true ones, so an error in the estimate counts
// against the restoration too.
TEST_P(DrevantBlurTest, EstimatesTheBlurAndRestoresThePage) {
    const BlurCase& c = GetParam();
    const std::vector<double> sharp = sharpPage();
    std::vector<double> blurred = sharp;
    // Both blurs work on doubles and rowsOf rounds once at the end, so the combined case carries
    // no rounding from between them.
    if (c.shake > 0) blurred = convolve(blurred, shakeKernel(c.shake, c.angle));
    if (c.radius > 0) blurred = convolve(blurred, diskKernel(c.radius));
    const std::vector<std::uint8_t> rows = rowsOf(blurred);

    // Starts from values no valid estimate has, so an output left unwritten fails the checks
    // below.
    double length = -1, angle = -1, radius = -1;
    ASSERT_EQ(DrevantGetPSF(rows.data(), kWidth, kHeight, &length, &angle, &radius, nullptr, nullptr), kDrevantOk);
    if (c.shake > 0) {
        EXPECT_NEAR(length, c.shake, 2.0);
        EXPECT_LE(angleGap(angle, c.angle), 15.0) << angle;
    }
    if (c.radius > 0) {
        EXPECT_NEAR(radius, c.radius, 1.5);
    }

    std::vector<std::uint8_t> restored(rows.size());
    ASSERT_EQ(DrevantGetImage(rows.data(), restored.data(), kWidth, kHeight, length, angle, radius, 3.0, 0.3, nullptr,
                              nullptr),
              kDrevantOk);
    // The limit is relative to the blurred page, so it suits light and heavy blurs alike: with 4%
    // of the pixels wrong before, fewer than 2% may be wrong after.
    EXPECT_LT(inkError(restored, sharp), 0.5 * inkError(rows, sharp));
}

INSTANTIATE_TEST_SUITE_P(Blurs, DrevantBlurTest,
                         ::testing::Values(BlurCase{"shake_diagonal", 7, 45, 0}, BlurCase{"shake_steep", 9, 60, 0},
                                           BlurCase{"defocus", 0, 0, 3}, BlurCase{"both", 5, 135, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrevantTest, SharpPageHasNoBlurToRestore) {
    const std::vector<std::uint8_t> rows = rowsOf(sharpPage());
    double length = -1, angle = -1, radius = -1;
    EXPECT_EQ(DrevantGetPSF(rows.data(), kWidth, kHeight, &length, &angle, &radius, nullptr, nullptr), kDrevantNoBlur);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(radius, 0);
    // Nothing to undo: the image comes back as it was.
    std::vector<std::uint8_t> out(rows.size());
    // With all three blur values 0 the bytes must come back exactly, although the noise level and
    // detail are those of a real restoration.
    ASSERT_EQ(DrevantGetImage(rows.data(), out.data(), kWidth, kHeight, 0, 0, 0, 3.0, 0.3, nullptr, nullptr), kDrevantOk);
    EXPECT_EQ(out, rows);
}

TEST(DrevantTest, RefusesBadArgumentsAndStopsWhenAsked) {
    std::vector<std::uint8_t> rows(3 * 64 * 64, 200);
    double l = 0, a = 0, r = 0;
    EXPECT_EQ(DrevantGetPSF(nullptr, 64, 64, &l, &a, &r, nullptr, nullptr), kDrevantBadArgument);
    EXPECT_EQ(DrevantGetPSF(rows.data(), 0, 64, &l, &a, &r, nullptr, nullptr), kDrevantBadArgument);
    std::vector<std::uint8_t> out(rows.size());
    // A detail of 0 would put a zero in the divisor of the noise-to-signal ratio, so it is refused
    // even though a shake is given.
    EXPECT_EQ(DrevantGetImage(rows.data(), out.data(), 64, 64, 3, 0, 0, 3.0, 0.0, nullptr, nullptr),
              kDrevantBadArgument);
    std::vector<int> reported;
    // A lambda without captures converts to the plain function pointer the library takes, so the
    // list of percentages travels through context.
    auto stopAtHalf = [](void* context, int percent) {
        static_cast<std::vector<int>*>(context)->push_back(percent);
        return percent >= 50 ? 1 : 0;
    };
    EXPECT_EQ(DrevantGetImage(rows.data(), out.data(), 64, 64, 5, 0, 0, 3.0, 0.3, stopAtHalf, &reported),
              kDrevantStopped);
    reported.clear();
    EXPECT_EQ(DrevantGetPSF(rows.data(), 64, 64, &l, &a, &r, stopAtHalf, &reported), kDrevantStopped);
    ASSERT_FALSE(reported.empty());
    // The callback asks to stop only from 50 on, so the last value recorded must be at least that;
    // a lower one would mean progress was still reported after the stop.
    EXPECT_GE(reported.back(), 50);
}

}  // namespace
