// The tile transform against sums written here: the half spectrum against a
// direct discrete Fourier transform in double precision, and filtering by a
// real even transfer function against the same blur done in space.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "fft.h"

namespace {

using drevant::Complex;
using drevant::TileTransform;

constexpr int kSize = 256;

std::vector<float> randomTile(unsigned seed) {
    std::vector<float> tile(static_cast<std::size_t>(kSize) * kSize);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> level(0.0f, 255.0f);
    for (float& v : tile) v = level(random);
    return tile;
}

void load(TileTransform& transform, const std::vector<float>& tile) {
    std::copy(tile.begin(), tile.end(), transform.tile());
}

// The 2-D transform done as two passes of direct sums (rows, then columns).
std::vector<std::complex<double>> directTransform(const std::vector<float>& tile) {
    const auto pass = [](std::vector<std::complex<double>>& a, bool rows) {
        std::vector<std::complex<double>> out(a.size());
        for (int line = 0; line < kSize; ++line)
            for (int k = 0; k < kSize; ++k) {
                std::complex<double> sum = 0;
                for (int j = 0; j < kSize; ++j) {
                    const std::size_t at = rows ? static_cast<std::size_t>(line) * kSize + j
                                                : static_cast<std::size_t>(j) * kSize + line;
                    sum += a[at] * std::polar(1.0, -2 * std::numbers::pi * j * k / kSize);
                }
                const std::size_t at = rows ? static_cast<std::size_t>(line) * kSize + k
                                            : static_cast<std::size_t>(k) * kSize + line;
                out[at] = sum;
            }
        a = out;
    };
    std::vector<std::complex<double>> a(tile.begin(), tile.end());
    pass(a, true);
    pass(a, false);
    return a;
}

TEST(TileTransformTest, HalfSpectrumMatchesTheDirectTransform) {
    const std::vector<float> tile = randomTile(3);
    TileTransform transform(kSize);
    ASSERT_EQ(transform.spectrumWidth(), kSize / 2 + 1);
    load(transform, tile);
    transform.forward();
    const std::vector<std::complex<double>> direct = directTransform(tile);
    // Single precision over a sum of 65536 values of up to 255.
    const double tolerance = 1e-5 * 255.0 * kSize * kSize;
    double worst = 0;
    for (int v = 0; v < kSize; ++v)
        for (int u = 0; u < transform.spectrumWidth(); ++u) {
            const Complex got = transform.spectrum()[static_cast<std::size_t>(v) * transform.spectrumWidth() + u];
            const std::complex<double> want = direct[static_cast<std::size_t>(v) * kSize + u];
            worst = std::max(worst, std::abs(std::complex<double>(got) - want));
        }
    EXPECT_LT(worst, tolerance);
    // The tile is kept for the caller.
    EXPECT_TRUE(std::equal(tile.begin(), tile.end(), transform.tile()));
}

TEST(TileTransformTest, InverseGivesTheTileBack) {
    const std::vector<float> tile = randomTile(5);
    TileTransform transform(kSize);
    load(transform, tile);
    transform.forward();
    transform.inverse();
    for (std::size_t i = 0; i < tile.size(); ++i) ASSERT_NEAR(transform.tile()[i], tile[i], 1e-3) << i;
}

// The deconvolution multiplies the half spectrum by a real even filter. A
// filter of (1 + cos 2 pi fx)(1 + cos 2 pi fy) / 4 is the blur by the kernel
// [1 2 1] x [1 2 1] / 16, wrapping round the tile's edges: each column of the
// half spectrum must be a horizontal frequency and each row a vertical one,
// negative ones in the upper half.
TEST(TileTransformTest, EvenFilterBlursAsTheKernelInSpace) {
    const std::vector<float> tile = randomTile(11);
    TileTransform transform(kSize);
    load(transform, tile);
    transform.forward();
    const auto response = [](int i) { return 0.5 * (1 + std::cos(2 * std::numbers::pi * i / kSize)); };
    for (int v = 0; v < kSize; ++v)
        for (int u = 0; u < transform.spectrumWidth(); ++u)
            transform.spectrum()[static_cast<std::size_t>(v) * transform.spectrumWidth() + u] *=
                static_cast<float>(response(u) * response(v));
    transform.inverse();
    const double weights[3] = {0.25, 0.5, 0.25};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double blurred = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    blurred += weights[dx + 1] * weights[dy + 1] *
                               tile[static_cast<std::size_t>((y + dy + kSize) % kSize) * kSize +
                                    static_cast<std::size_t>((x + dx + kSize) % kSize)];
            ASSERT_NEAR(transform.tile()[static_cast<std::size_t>(y) * kSize + x], blurred, 1e-3) << x << "," << y;
        }
}

}  // namespace
