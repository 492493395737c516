#include "blur_model.h"

#include <cmath>
#include <numbers>

namespace drevant {

namespace {

constexpr double kPi = std::numbers::pi;

// sin(pi x) / (pi x), given sin(pi x).
double sinc(double x, double sinPiX) { return std::abs(x) < 1e-9 ? 1.0 : sinPiX / (kPi * x); }

// 2 J1(x) / x: the transfer function of a uniform disk.
double jinc(double x) { return std::abs(x) < 1e-9 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x; }

// Signed frequency (cycles per pixel) of index i on a grid of n.
double frequency(int i, int n) { return (i <= n / 2 ? i : i - n) / static_cast<double>(n); }

}  // namespace

std::vector<float> wienerFilter(const Blur& blur, int size, double k) {
    const int columns = size / 2 + 1;
    std::vector<float> filter(static_cast<std::size_t>(size) * columns);
    const double theta = blur.shakeAngle * kPi / 180.0;
    // The screen's y grows downwards: a motion counter-clockwise from the x
    // axis moves up.
    const double cx = std::cos(theta);
    const double cy = -std::sin(theta);
    // The disk's transfer function depends only on the radius of the
    // frequency: tabulated once per distinct radius along the diagonal.
    const int tableSize = 4 * size;
    std::vector<double> disk(static_cast<std::size_t>(tableSize) + 2);
    const double maxRho = std::sqrt(0.5);
    for (int i = 0; i < static_cast<int>(disk.size()); ++i)
        disk[static_cast<std::size_t>(i)] = jinc(2 * kPi * blur.defocusRadius * maxRho * i / tableSize);
    // The motion's sinc takes sin(a + b), a from the column and b from the
    // row: by the sum of angles from sines and cosines tabulated once per
    // column and per row, instead of a sine for every frequency.
    const double length = blur.shakeLength;
    std::vector<double> sinU(static_cast<std::size_t>(columns)), cosU(sinU.size());
    std::vector<double> sinV(static_cast<std::size_t>(size)), cosV(sinV.size());
    for (int u = 0; u < columns; ++u) {
        const double a = kPi * length * frequency(u, size) * cx;
        sinU[static_cast<std::size_t>(u)] = std::sin(a);
        cosU[static_cast<std::size_t>(u)] = std::cos(a);
    }
    for (int v = 0; v < size; ++v) {
        const double b = kPi * length * frequency(v, size) * cy;
        sinV[static_cast<std::size_t>(v)] = std::sin(b);
        cosV[static_cast<std::size_t>(v)] = std::cos(b);
    }
    for (int v = 0; v < size; ++v) {
        const double fy = frequency(v, size);
        const auto row = static_cast<std::size_t>(v);
        for (int u = 0; u < columns; ++u) {
            const double fx = frequency(u, size);
            const auto column = static_cast<std::size_t>(u);
            double h = 1.0;
            if (length > 0)
                h *= sinc(length * (fx * cx + fy * cy), sinU[column] * cosV[row] + cosU[column] * sinV[row]);
            if (blur.defocusRadius > 0) {
                const double position = std::sqrt(fx * fx + fy * fy) / maxRho * tableSize;
                const int i = static_cast<int>(position);
                const double t = position - i;
                h *= disk[static_cast<std::size_t>(i)] * (1 - t) + disk[static_cast<std::size_t>(i) + 1] * t;
            }
            filter[static_cast<std::size_t>(v) * columns + u] = static_cast<float>(h / (h * h + k));
        }
    }
    return filter;
}

}  // namespace drevant
