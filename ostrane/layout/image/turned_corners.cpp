#include "layout/image/turned_corners.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cpict_info.h"
#include "image_buffer.h"  // for idrava::rowOf, idrava::pixelAt, idrava::setPixel

namespace ostrane {

namespace {

using idrava::pixelAt;
using idrava::rowOf;
using idrava::setPixel;

// Legs shorter than this are the page's own dark edge, not a turn's corner, px.
constexpr int kMinLegPixels = 4;
// The row and column the legs are measured on, counted from the canvas edge, px.
constexpr int kEdgeInsetPixels = 2;
// A triangle's run at a sample row may differ from the straight edge by this
// share of the leg (its edge is a resampled line) or this many pixels, whichever is more.
constexpr double kEdgeTolerance = 0.05;
constexpr int kEdgeTolerancePixels = 3;
// The slanting side is blended into the page over a few pixels when the
// turn was resampled: the white reaches this far past it, px.
constexpr double kCornerMarginPixels = 3.0;

// Pixel (u, v) counted from corner c: u along its row, v along its column.
struct CornerFrame {
    int corner;
    int width;
    int height;
    int x(int u) const { return (corner == 1 || corner == 2) ? width - 1 - u : u; }
    int y(int v) const { return corner >= 2 ? height - 1 - v : v; }
};

bool black(const CPICT_INFO& image, const CornerFrame& f, int u, int v) {
    return pixelAt(rowOf(image, f.y(v)), f.x(u), 1) != 0;
}

int runAlongRow(const CPICT_INFO& image, const CornerFrame& f, int v) {
    int u = 0;
    while (u < f.width && black(image, f, u, v)) ++u;
    return u;
}

int runAlongColumn(const CPICT_INFO& image, const CornerFrame& f, int u) {
    int v = 0;
    while (v < f.height && black(image, f, u, v)) ++v;
    return v;
}

// The legs are measured along the slanting side inside the page, not on its
// outermost row and column: where the turned page's corner falls short of the
// canvas edge by a pixel, the black of two corners meets along it.
CornerTriangle findCorner(const CPICT_INFO& image, int corner) {
    const CornerFrame f{corner, image.width, image.height};
    // The legs are measured inside the inset: a page no larger has no room for them.
    if (f.width <= kEdgeInsetPixels || f.height <= kEdgeInsetPixels) return {};
    const int down = runAlongColumn(image, f, kEdgeInsetPixels);
    const int first = runAlongRow(image, f, kEdgeInsetPixels);
    if (down < kMinLegPixels + kEdgeInsetPixels || first < kMinLegPixels || first == f.width || down == f.height)
        return {};
    // The slanting side through the runs of the first row and of the row halfway down.
    const int middleRow = kEdgeInsetPixels + (down - kEdgeInsetPixels) / 2;
    const int middle = runAlongRow(image, f, middleRow);
    if (middle >= first || middleRow == kEdgeInsetPixels) return {};
    const double slope = static_cast<double>(first - middle) / (middleRow - kEdgeInsetPixels);  // px across a row down
    const double across = first + slope * kEdgeInsetPixels;
    const double legDown = across / slope;
    // The runs of other rows shorten along the same side, as a triangle's do.
    for (const double share : {0.25, 0.75}) {
        const int v = static_cast<int>(share * legDown);
        // A side so gentle that its leg runs past the page is no corner's.
        if (v >= f.height) return {};
        const double expected = across - slope * v;
        const double tolerance = std::max<double>(kEdgeTolerancePixels, kEdgeTolerance * across);
        if (std::abs(runAlongRow(image, f, v) - expected) > tolerance) return {};
    }
    return {static_cast<int>(std::lround(across)), static_cast<int>(std::lround(legDown))};
}

std::uint32_t whiteOf(const CPICT_INFO& image) {
    switch (image.bitsPerPixel) {
    case 1: return 0;
    case 24: return 0xFFFFFFu;
    default: break;
    }
    if (image.palette == nullptr || image.paletteCount <= 0) return image.bitsPerPixel == 4 ? 0x0Fu : 0xFFu;
    int lightest = 0;
    long best = -1;
    for (int i = 0; i < image.paletteCount; ++i) {
        const std::uint16_t* entry = image.palette + 3 * i;
        const long sum = static_cast<long>(entry[0]) + entry[1] + entry[2];
        if (sum > best) {
            best = sum;
            lightest = i;
        }
    }
    return static_cast<std::uint32_t>(lightest);
}

}  // namespace

TurnedCorners findTurnedCorners(const CPICT_INFO* binary) {
    TurnedCorners corners{};
    if (binary == nullptr || binary->bits == nullptr || binary->bitsPerPixel != 1) return corners;
    corners.width = binary->width;
    corners.height = binary->height;
    for (int c = 0; c < 4; ++c) corners.triangles[c] = findCorner(*binary, c);
    return corners;
}

bool anyTurnedCorner(const TurnedCorners& corners) {
    return std::any_of(corners.triangles.begin(), corners.triangles.end(),
                       [](const CornerTriangle& t) { return t.across > 0; });
}

void whitenTurnedCorners(CPICT_INFO* image, const TurnedCorners& corners) {
    if (image == nullptr || image->bits == nullptr || !anyTurnedCorner(corners)) return;
    const std::uint32_t white = whiteOf(*image);
    const double scaleAcross = static_cast<double>(image->width) / corners.width;
    const double scaleDown = static_cast<double>(image->height) / corners.height;
    for (int c = 0; c < 4; ++c) {
        const CornerTriangle& t = corners.triangles[c];
        if (t.across == 0) continue;
        const CornerFrame f{c, image->width, image->height};
        // u / across + v / down <= 1 + margin * |gradient|: within the margin past the slanting side.
        const double a = t.across * scaleAcross;
        const double b = t.down * scaleDown;
        const double reach = 1.0 + kCornerMarginPixels * std::sqrt(1.0 / (a * a) + 1.0 / (b * b));
        const int lastRow = std::min(f.height - 1, static_cast<int>(b * reach));
        for (int v = 0; v <= lastRow; ++v) {
            const int lastColumn = std::min(f.width - 1, static_cast<int>(a * (reach - v / b)));
            std::uint8_t* row = rowOf(*image, f.y(v));
            for (int u = 0; u <= lastColumn; ++u) setPixel(row, f.x(u), image->bitsPerPixel, white);
        }
    }
}

}  // namespace ostrane
