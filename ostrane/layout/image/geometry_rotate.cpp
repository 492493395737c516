// Rotation of a 1-bit image by any angle, and the nearest-neighbour zoom.
#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <numbers>
#include <vector>

#include "layout/image/bitimage.h"
#include "layout/image/bitimage_rows.h"
#include "layout/image/geometry.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Rows of a new canvas are padded to whole 32-bit words, as the image
// library's rows are.
constexpr int kRowAlignBytes = 4;

int alignedBytes(int bytes) { return (bytes + kRowAlignBytes - 1) / kRowAlignBytes * kRowAlignBytes; }

// Pixels a mapped span is widened by on each side before it is evaluated:
// the rounding of the mapped coordinates moves a pixel by at most one.
constexpr double kSpanSlack = 2.0;

// The x' range of one result row whose mapped source point can lie inside
// 0 <= x < limitX, 0 <= y < limitY, where x = x0 + t*cos and y = y0 + t*sin
// for t = x' - cx'. Empty when from > to.
struct Span {
    int from, to;
};

Span insideSpan(double x0, double y0, double c, double s, double limitX, double limitY, double cxNew, int width) {
    double lo = -1e18;
    double hi = 1e18;
    auto clip = [&](double origin, double step, double limit) {
        if (std::abs(step) < 1e-12) {
            if (origin < -kSpanSlack || origin > limit + kSpanSlack) hi = lo - 1;  // the whole row is outside
            return;
        }
        double a = (-kSpanSlack - origin) / step;
        double b = (limit + kSpanSlack - origin) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    clip(x0, c, limitX);
    clip(y0, s, limitY);
    if (lo > hi) return {1, 0};
    const double first = std::floor(lo + cxNew);
    const double last = std::ceil(hi + cxNew);
    return {static_cast<int>(std::max(0.0, first)), static_cast<int>(std::min<double>(width - 1, last))};
}

// Rotation into a new image; each result pixel is black when at least
// `quorum` of its sample points (offsets in result pixels) map onto black
// source pixels.
template <std::size_t N>
int rotateSampled(CPICT_INFO* rotated, const CPICT_INFO* source, double degrees, int resize,
                  const std::array<std::pair<double, double>, N>& samples, int quorum) {
    if (source->bits == nullptr) {
        *rotated = *source;
        return kSuccess;
    }
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int sourceBytes = source->bytesPerRow;
    const int sourceWidth = 8 * sourceBytes;
    const int sourceHeight = source->height;
    int bytesPerRow = sourceBytes;
    int height = sourceHeight;
    if (resize == 1) {
        const double w = sourceWidth * std::abs(c) + sourceHeight * std::abs(s);
        bytesPerRow = alignedBytes(static_cast<int>((w + 0.5) / 8 + 0.5));
        height = static_cast<int>(sourceWidth * std::abs(s) + sourceHeight * std::abs(c) + 0.5);
    }
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytesPerRow) * height);
    if (bits == nullptr) return kOutOfMemory;
    CPICT_INFO out = describeImage(*source, bits, 8 * bytesPerRow, bytesPerRow, height, 1);

    // The sample offsets carried into the source's coordinates.
    std::array<std::pair<double, double>, N> offsets{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto [dx, dy] = samples[i];
        offsets[i] = {dx * c - dy * s, dx * s + dy * c};
    }
    auto blackAt = [&](double x, double y) {
        const double fx = x + 0.5;
        const double fy = y + 0.5;
        if (fx < 0 || fy < 0) return false;
        const int sx = static_cast<int>(fx);
        const int sy = static_cast<int>(fy);
        return sx < sourceWidth && sy < sourceHeight && bitrows::pixel(source, sx, sy);
    };
    const double cx = 8 * (sourceBytes / 2);
    const double cy = sourceHeight / 2;
    const double cxNew = 8 * (bytesPerRow / 2);
    const double cyNew = height / 2;
    const int width = 8 * bytesPerRow;
    for (int yNew = 0; yNew < height; ++yNew) {
        // Pixel (x', y') samples the source at the point the rotation about
        // the centres carries it to; x' = cx' (t = 0) maps to (x0, y0) and
        // each step of x' adds (cos, sin).
        const double dy = yNew - cyNew;
        const double x0 = cx - dy * s;
        const double y0 = cy + dy * c;
        const Span span = insideSpan(x0, y0, c, s, sourceWidth, sourceHeight, cxNew, width);
        if (span.from > span.to) continue;
        std::uint8_t* row = bitrows::row(&out, yNew);
        double x = x0 + (span.from - cxNew) * c;
        double y = y0 + (span.from - cxNew) * s;
        for (int xNew = span.from; xNew <= span.to; ++xNew, x += c, y += s) {
            int votes = 0;
            for (const auto& [ox, oy] : offsets) votes += blackAt(x + ox, y + oy) ? 1 : 0;
            if (votes >= quorum) row[xNew >> 3] |= static_cast<std::uint8_t>(0x80u >> (xNew & 7));
        }
    }
    *rotated = out;
    return kSuccess;
}

// One sample at the pixel's own point.
constexpr std::array<std::pair<double, double>, 1> kNearestSample = {{{0.0, 0.0}}};
// Four samples a quarter pixel from the point: strokes keep smooth edges
// where a single sample would leave steps along them.
constexpr std::array<std::pair<double, double>, 4> kQuarterSamples = {
    {{-0.25, -0.25}, {0.25, -0.25}, {-0.25, 0.25}, {0.25, 0.25}}};
constexpr int kQuarterQuorum = 2;

}  // namespace

int rotateImageNearest(CPICT_INFO* rotated, const CPICT_INFO* source, double degrees, int resize) {
    return rotateSampled(rotated, source, degrees, resize, kNearestSample, 1);
}

int rotateImageSmooth(CPICT_INFO* rotated, const CPICT_INFO* source, double degrees, int resize) {
    return rotateSampled(rotated, source, degrees, resize, kQuarterSamples, kQuarterQuorum);
}

int rotateImageByAngle(CPICT_INFO* image, double degrees, int resize) {
    CPICT_INFO rotated{};
    if (rotateImageSmooth(&rotated, image, degrees, resize) != kSuccess) return kOutOfMemory;
    if (rotated.bits == image->bits) return kSuccess;  // nothing to rotate
    // The palette stays with the descriptor; only the bits are exchanged.
    releaseImageBuffer(image->bits);
    rotated.palette = image->palette;
    rotated.paletteCount = image->paletteCount;
    *image = rotated;
    return kSuccess;
}

int zoomImageByRound(CPICT_INFO* zoomed, const CPICT_INFO* source, double sx, double sy) {
    if (source->bits == nullptr) {
        *zoomed = *source;
        return kSuccess;
    }
    const double f = source->width * sx + 0.5;
    const int bytesPerRow = alignedBytes(static_cast<int>(f) / 8 + 1);
    const int height = static_cast<int>(source->height * sy + 0.5);
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytesPerRow) * std::max(height, 0));
    if (bits == nullptr) return kOutOfMemory;
    CPICT_INFO out = describeImage(*source, bits, 8 * bytesPerRow, bytesPerRow, height, 1);

    // Source column of every result column, up to the first that falls off the source.
    std::vector<int> columns;
    const int columnLimit = std::min(static_cast<int>(f), out.width);
    for (int x = 0; x < columnLimit; ++x) {
        const int from = static_cast<int>(x / sx + 0.5);
        if (from >= source->width) break;
        columns.push_back(from);
    }
    for (int y = 0; y < height; ++y) {
        const int from = static_cast<int>(y / sy + 0.5);
        if (from >= source->height) break;
        std::uint8_t* row = bitrows::row(&out, y);
        for (int x = 0; x < static_cast<int>(columns.size()); x += 8) {
            std::uint8_t byte = 0;
            const int end = std::min<int>(x + 8, static_cast<int>(columns.size()));
            for (int k = x; k < end; ++k)
                if (bitrows::pixel(source, columns[k], from)) byte |= static_cast<std::uint8_t>(0x80u >> (k - x));
            row[x >> 3] = byte;
        }
    }
    *zoomed = out;
    return kSuccess;
}

}  // namespace ostrane
