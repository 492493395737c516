#include "fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace drevant {

namespace {

void fft1d(Complex* a, int n, int stride, bool inverse) {
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i * stride], a[j * stride]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        const double angle = 2 * std::numbers::pi / len * (inverse ? 1 : -1);
        const Complex step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (int i = 0; i < n; i += len) {
            Complex w(1, 0);
            for (int k = 0; k < len / 2; ++k) {
                const Complex u = a[(i + k) * stride];
                const Complex v = a[(i + k + len / 2) * stride] * w;
                a[(i + k) * stride] = u + v;
                a[(i + k + len / 2) * stride] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

void fft2d(std::vector<Complex>& data, int size, bool inverse) {
    for (int y = 0; y < size; ++y) fft1d(&data[static_cast<std::size_t>(y) * size], size, 1, inverse);
    for (int x = 0; x < size; ++x) fft1d(&data[static_cast<std::size_t>(x)], size, size, inverse);
    if (inverse) {
        const float scale = 1.0f / (static_cast<float>(size) * size);
        for (Complex& c : data) c *= scale;
    }
}

}  // namespace drevant
