/*
 * Turns a rectangle of a gray or colour image into black and white, judging each pixel against its
 * own surroundings. The first pass stores the rectangle's luminance and builds running totals of
 * it and of its squares. The second pass takes each window's mean and deviation from four table
 * lookups, so the cost per pixel does not grow with the window. The totals must be complete before
 * the second pass, because a window also reaches rows below its pixel.
 */
#include "bezzolt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr int kBadParameter = -130;
constexpr int kBadDepth = -131;
constexpr int kOutOfMemory = -111;

// Sauvola's sensitivity and the dynamic range of the standard deviation.
constexpr double kSauvolaK = 0.2;
constexpr double kSauvolaRange = 128.0;
// Window side: a twelfth of an inch, at least this many pixels (and the
// resolution assumed when the descriptor has none).
constexpr int kMinWindow = 15;
constexpr int kAssumedDpi = 300;

const std::uint8_t* rowOf(const CPICT_INFO* image, int y) {
    return image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
}

// Luminance (0 black .. 255 white) of pixel x of a row of a 24-bit (blue,
// green, red) or 8-bit (gray, or palette indices) image.
int luminanceAt(const CPICT_INFO* image, const std::uint8_t* row, int x) {
    if (image->bitsPerPixel == 24) {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        // The weights add up to 1000 and the 500 rounds to nearest, so the result fits a byte:
        // pure green gives (587 * 255 + 500) / 1000 = 150.
        return (114 * p[0] + 587 * p[1] + 299 * p[2] + 500) / 1000;
    }
    if (!image->palette || image->paletteCount <= 0) return row[x];
    // An index past the palette's end takes the last entry instead of reading beyond it.
    const int index = std::min<int>(row[x], image->paletteCount - 1);
    const std::uint16_t* entry = image->palette + 3 * index;
    return (299 * (entry[0] >> 8) + 587 * (entry[1] >> 8) + 114 * (entry[2] >> 8) + 500) / 1000;
}

int windowSide(const CPICT_INFO* image) {
    const int dpi = image->xDpi > 0 ? image->xDpi : kAssumedDpi;
    // Setting the lowest bit makes the side odd, so the window centres on its pixel: 200 dpi gives
    // 16, then 17.
    return std::max(kMinWindow, dpi / 12) | 1;
}

}  // namespace

extern "C" int ColorImageLocalBinarization(const CPICT_INFO* source, const RECT* rect, CPICT_INFO* page) {
    if (!source || !source->bits || !rect || !page || !page->bits || page->bitsPerPixel != 1) return kBadParameter;
    if (source->bitsPerPixel != 24 && source->bitsPerPixel != 8) return kBadDepth;
    // The corners may come in either order; clipping keeps both images' accesses in bounds.
    const int left = std::max<int>(0, std::min(rect->left, rect->right));
    const int top = std::max<int>(0, std::min(rect->top, rect->bottom));
    const int right = std::min({std::max(rect->left, rect->right), source->width - 1, 8 * page->bytesPerRow - 1});
    const int bottom = std::min({std::max(rect->top, rect->bottom), source->height - 1, page->height - 1});
    if (left > right || top > bottom) return kBadParameter;
    const int w = right - left + 1;
    const int h = bottom - top + 1;

    // Integral images of the luminance and its square, one row and column of
    // zeros in front.
    std::vector<std::uint8_t> lum;
    // Doubles hold these whole-number totals exactly, where 32-bit squares would overflow after
    // some 66,000 white pixels.
    std::vector<double> sum, squares;
    // Allocation comes before any write, so running short of memory leaves the page untouched.
    try {
        lum.resize(static_cast<std::size_t>(w) * h);
        sum.assign(static_cast<std::size_t>(w + 1) * (h + 1), 0.0);
        squares.assign(sum.size(), 0.0);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    auto at = [w](std::vector<double>& table, int x, int y) -> double& {
        return table[static_cast<std::size_t>(y) * (w + 1) + x];
    };
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rowOf(source, top + y);
        double rowSum = 0.0, rowSquares = 0.0;
        for (int x = 0; x < w; ++x) {
            const int v = luminanceAt(source, row, left + x);
            lum[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v);
            rowSum += v;
            rowSquares += static_cast<double>(v) * v;
            at(sum, x + 1, y + 1) = at(sum, x + 1, y) + rowSum;
            at(squares, x + 1, y + 1) = at(squares, x + 1, y) + rowSquares;
        }
    }

    const int half = windowSide(source) / 2;
    for (int y = 0; y < h; ++y) {
        // Windows are half-open and shrink at the rectangle's edges; n counts only the pixels
        // really covered.
        const int y0 = std::max(0, y - half), y1 = std::min(h, y + half + 1);
        std::uint8_t* out = page->bits + static_cast<std::ptrdiff_t>(top + y) * page->bytesPerRow;
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - half), x1 = std::min(w, x + half + 1);
            const double n = static_cast<double>(x1 - x0) * (y1 - y0);
            // The two subtracted strips share the corner above and left of the window, so it is
            // added back once.
            const double s1 = at(sum, x1, y1) - at(sum, x0, y1) - at(sum, x1, y0) + at(sum, x0, y0);
            const double s2 = at(squares, x1, y1) - at(squares, x0, y1) - at(squares, x1, y0) + at(squares, x0, y0);
            const double mean = s1 / n;
            // Rounding can push the variance of a flat window slightly below zero, which would
            // make the root NaN.
            const double deviation = std::sqrt(std::max(0.0, s2 / n - mean * mean));
            // With mean 200, deviation 0 gives 160 and deviation 64 gives 180, so faint texture
            // stays white.
            const double threshold = mean * (1.0 + kSauvolaK * (deviation / kSauvolaRange - 1.0));
            const int column = left + x;
            // The leftmost pixel is the top bit: column 10 is bit 0x20 of byte 1.
            const auto bit = static_cast<std::uint8_t>(0x80u >> (column & 7));
            if (lum[static_cast<std::size_t>(y) * w + x] < threshold)
                out[column >> 3] |= bit;
            else
                out[column >> 3] &= static_cast<std::uint8_t>(~bit);
        }
    }
    return 1;
}
