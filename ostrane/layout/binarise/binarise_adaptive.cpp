// Adaptive binarisation: every pixel is compared with the mean brightness of
// square windows around it in eight directions, the window sums coming from
// running sums (so the cost does not depend on the window size).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "layout/binarise/binarise.h"
#include "records/status.h"  // for kOutOfMemory
#include "layout/binarise/binarise_otsu.h"
#include "morvash.h"  // for MALLOC, FREE

namespace ostrane {

namespace {

// Largest window half-size in pixels: keeps the window sums of 8-bit pixels
// within 32 bits ((2r + 1)^2 x 255 < 2^31).
constexpr int kMaxHalfSize = 1000;
// Share of the page's Otsu class-mean difference taken as contrast limit when
// none is given.
constexpr double kDerivedContrastDivisor = 5.0;
// Diagonal offset per unit of half-size: the diagonal point about r away.
constexpr double kDiagonalFactor = 0.707;

// Rows of 32-bit sums from the allocator in a ring: row y lives in slot
// y mod slots, so only the last `slots` rows are kept.
class SumRing {
public:
    SumRing(int columns, int slots)
        : columns_(columns), slots_(slots),
          bytes_(sizeof(std::int32_t) * static_cast<std::size_t>(columns) * slots),
          sums_(static_cast<std::int32_t*>(MALLOC(bytes_))) {}
    ~SumRing() { FREE(sums_, bytes_); }
    SumRing(const SumRing&) = delete;
    SumRing& operator=(const SumRing&) = delete;

    bool ok() const { return sums_ != nullptr; }
    std::int32_t* row(int y) { return sums_ + static_cast<std::ptrdiff_t>(y % slots_) * columns_; }
    const std::int32_t* row(int y) const { return sums_ + static_cast<std::ptrdiff_t>(y % slots_) * columns_; }

private:
    int columns_;
    int slots_;
    std::size_t bytes_;
    std::int32_t* sums_;
};

struct AdaptiveFrame {
    const CPICT_INFO* gray;
    int columns;  // working width: the gray rows' full length in bytes
    int rows;
    int pageMean;

    int grayPixelOr(int x, int y, int outside) const {
        if (x < 0 || y < 0 || x >= columns || y >= rows) return outside;
        return gray->bits[static_cast<std::ptrdiff_t>(y) * gray->bytesPerRow + x];
    }
};

int pageMeanOf(const CPICT_INFO* gray, int columns, int rows) {
    double sum = 0.0;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = gray->bits + static_cast<std::ptrdiff_t>(y) * gray->bytesPerRow;
        for (int x = 0; x < columns; ++x) sum += row[x];
    }
    return std::clamp(static_cast<int>(sum / (static_cast<double>(columns) * rows) + 0.5), 0, 255);
}

// The window sums s(x, y) = sum of P over the (2r + 1)^2 window around (x, y),
// pixels outside the image being the page mean. They come from running sums
// (two additions per pixel and direction, whatever r is): the horizontal
// sums h of rows y - r - 1 .. y + r and the window sums of rows y - r .. y + r
// are kept while the scan moves down the page.
class WindowSums {
public:
    WindowSums(const AdaptiveFrame& f, int r)
        : f_(f), r_(r), outsideRow_((2 * r + 1) * f.pageMean), h_(f.columns, 2 * r + 2), s_(f.columns, 2 * r + 1) {}

    bool ok() const { return h_.ok() && s_.ok(); }

    // Makes the window sums of the rows up to `last` available.
    void produceThrough(int last) {
        while (nextS_ <= std::min(last, f_.rows - 1)) produceWindowRow(nextS_++);
    }

    // s(x, y) for a row within r of the last row asked for, or `outside`
    // beyond the image.
    std::int64_t sumAtOr(int x, int y, std::int64_t outside) const {
        if (x < 0 || y < 0 || x >= f_.columns || y >= f_.rows) return outside;
        return s_.row(y)[x];
    }

private:
    // h(x, y) = sum of P(x + d, y) for d = -r..r.
    void produceHorizontalRow(int y) {
        std::int32_t* h = h_.row(y);
        std::int32_t sum = 0;
        for (int d = -r_; d <= r_; ++d) sum += f_.grayPixelOr(d, y, f_.pageMean);
        h[0] = sum;
        for (int x = 1; x < f_.columns; ++x) {
            sum += f_.grayPixelOr(x + r_, y, f_.pageMean) - f_.grayPixelOr(x - r_ - 1, y, f_.pageMean);
            h[x] = sum;
        }
    }

    // h(x, y), or (2r + 1) x mean for a row outside the image.
    std::int32_t horizontalAt(int x, int y) const {
        return (y < 0 || y >= f_.rows) ? outsideRow_ : h_.row(y)[x];
    }

    // s(x, y) = s(x, y - 1) + h(x, y + r) - h(x, y - r - 1); row 0 summed directly.
    void produceWindowRow(int y) {
        while (nextH_ <= std::min(y + r_, f_.rows - 1)) produceHorizontalRow(nextH_++);
        std::int32_t* s = s_.row(y);
        if (y == 0) {
            for (int x = 0; x < f_.columns; ++x) {
                std::int32_t sum = 0;
                for (int d = -r_; d <= r_; ++d) sum += horizontalAt(x, d);
                s[x] = sum;
            }
            return;
        }
        const std::int32_t* above = s_.row(y - 1);  // the same slot when r = 0
        for (int x = 0; x < f_.columns; ++x) s[x] = above[x] + horizontalAt(x, y + r_) - horizontalAt(x, y - r_ - 1);
    }

    const AdaptiveFrame& f_;
    int r_;
    std::int32_t outsideRow_;
    SumRing h_;
    SumRing s_;
    int nextH_ = 0;  // first horizontal-sum row not yet produced
    int nextS_ = 0;  // first window-sum row not yet produced
};

int derivedContrast(const CPICT_INFO* gray) {
    int threshold = 0;
    double separability = 0.0, lowerMean = 0.0, upperMean = 0.0, lowerWeight = 0.0, upperWeight = 0.0;
    if (otsuStatisticsOfImage(&threshold, gray, &separability, &lowerMean, &upperMean, &lowerWeight, &upperWeight) !=
        1)
        return 0;
    return static_cast<int>((upperMean - lowerMean) / kDerivedContrastDivisor);
}

}  // namespace

int binarizeGrayAdaptive(const CPICT_INFO* gray, CPICT_INFO* binary, int halfSize, int contrast) {
    if (!gray->bits || gray->height <= 0 || gray->bytesPerRow <= 0 || gray->storageFlag != 0) return 1;
    const int r = std::clamp(halfSize, 0, kMaxHalfSize);
    const AdaptiveFrame f{gray, gray->bytesPerRow, gray->height, pageMeanOf(gray, gray->bytesPerRow, gray->height)};

    if (prepareBinaryOutput(gray, binary) != 1) return kOutOfMemory;
    // Only black pixels are written: bits the descriptor brought start white.
    std::memset(binary->bits, 0, static_cast<std::size_t>(binary->bytesPerRow) * binary->height);
    WindowSums windows(f, r);
    if (!windows.ok()) return kOutOfMemory;

    const int a = contrast == 0 ? derivedContrast(gray) : contrast;
    const int g = static_cast<int>(kDiagonalFactor * r + 0.5);
    const std::int64_t area = static_cast<std::int64_t>(2 * r + 1) * (2 * r + 1);
    const std::int64_t outsideSum = area * f.pageMean;

    for (int y = 0; y < f.rows; ++y) {
        windows.produceThrough(y + r);
        std::uint8_t* out = binary->bits + static_cast<std::ptrdiff_t>(y) * binary->bytesPerRow;
        for (int x = 0; x < gray->width; ++x) {
            const std::int64_t p = f.grayPixelOr(x, y, f.pageMean);
            // The window around (qx, qy) is brighter than P by more than a;
            // a window beyond the image has the page mean.
            auto darkerThanWindow = [&](int qx, int qy) {
                return windows.sumAtOr(qx, qy, outsideSum) - p * area > a * area;
            };
            const bool alongAxis = (darkerThanWindow(x + r, y) && darkerThanWindow(x - r, y)) ||
                                   (darkerThanWindow(x, y - r) && darkerThanWindow(x, y + r));
            if (!alongAxis) continue;
            const bool alongDiagonal = (darkerThanWindow(x - g, y - g) && darkerThanWindow(x + g, y + g)) ||
                                       (darkerThanWindow(x + g, y - g) && darkerThanWindow(x - g, y + g));
            if (alongDiagonal) out[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        }
    }
    return 1;
}

}  // namespace ostrane
