// Perspective, barrel and automatic distortion correction of photographed
// pages, on the camera model of the perspective library.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "bezzolt.h"
#include "camera_geometry.h"

namespace {

using namespace quorvane;

// A straightened picture grows at most this much each way.
constexpr double kMaxGrowth = 2.0;
// Radial coefficient a strength step of the barrel correction undoes.
constexpr double kRadialPerStrength = 0.02;
constexpr double kMaxStrength = 10.0;
// The page search reduces the picture to this longer side.
constexpr int kSearchSide = 1000;
// The page must cover this share of the photograph to count as found.
constexpr double kMinPageShare = 0.2;
// The straightened page is cut this share of its shorter side inside the
// found edges, so that no rim of the surround is read as a ruled line.
constexpr double kPageInsetShare = 0.004;

}  // namespace

extern "C" std::int16_t perspectiveDistortionCorrection(const CPICT_INFO* source, CPICT_INFO* target, const int* x,
                                                        const int* y) {
    if (source == nullptr || target == nullptr || x == nullptr || y == nullptr) return 0;
    const Quad seen = quadOf(x, y);
    int width = 0, height = 0;
    straightenedSize(seen, &width, &height);
    const Quad rectangle{{{0, 0}, {double(width), 0}, {double(width), double(height)}, {0, double(height)}}};
    const auto forward = fitHomography(seen, rectangle);
    if (!forward) return 0;
    // The straightened picture's extent: where its own corners land.
    const double w = source->width, h = source->height;
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    for (Point corner : {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}) {
        const double denominator = forward->m[6] * corner.x + forward->m[7] * corner.y + forward->m[8];
        if (denominator <= 0.0) return 0;  // the picture reaches the horizon
        const Point p = forward->map(corner);
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    if (right - left > kMaxGrowth * w || bottom - top > kMaxGrowth * h) return 0;
    Quad shifted = rectangle;
    for (Point& p : shifted) p = {p.x - left, p.y - top};
    const auto back = fitHomography(shifted, seen);
    if (!back) return 0;
    const RadialModel noLens = RadialModel::forImage(source->width, source->height, 0.0);
    return static_cast<std::int16_t>(warpInto(*source, {*back, noLens}, static_cast<int>(std::ceil(right - left)),
                                              static_cast<int>(std::ceil(bottom - top)), *target));
}

extern "C" std::int16_t BarrelDistortionCorrection(const CPICT_INFO* source, CPICT_INFO* target, double strength,
                                                   const int region[4]) {
    if (source == nullptr || target == nullptr || region == nullptr) return 0;
    if (!(std::abs(strength) <= kMaxStrength)) return 0;
    const int regionWidth = region[2] - region[0], regionHeight = region[3] - region[1];
    if (regionWidth <= 0 || regionHeight <= 0) return 0;
    RadialModel lens = RadialModel::forImage(regionWidth, regionHeight, -kRadialPerStrength * strength);
    lens.centre = {region[0] + regionWidth / 2.0, region[1] + regionHeight / 2.0};
    return static_cast<std::int16_t>(warpInto(*source, {Homography{}, lens}, source->width, source->height, *target));
}

extern "C" int AutoDistortionCorrection(CPICT_INFO* image) {
    if (image == nullptr || image->bits == nullptr || (image->bitsPerPixel != 8 && image->bitsPerPixel != 24))
        return kStraightenBadImage;
    const Luminance luminance = reducedLuminance(*image, kSearchSide);
    const auto page = findPage(luminance, kMinPageShare);
    if (!page) return 0;
    const RadialModel lens =
        RadialModel::forImage(image->width, image->height, estimateRadial(*page, image->width, image->height));
    int width = 0, height = 0;
    straightenedSize(page->corners, &width, &height);
    const int inset = static_cast<int>(std::lround(kPageInsetShare * std::min(width, height)));
    CPICT_INFO straightened{};
    const StraightenResult result = straightenQuad(*image, page->corners, lens, inset, straightened);
    if (result != kStraightened) return result == kDegenerateQuad ? 0 : result;
    // The descriptor keeps its caller's fields (file name, save settings);
    // only the pixels and the geometry change.
    std::free(image->bits);
    std::free(image->palette);
    image->bits = straightened.bits;
    image->palette = straightened.palette;
    image->width = straightened.width;
    image->height = straightened.height;
    image->bytesPerRow = straightened.bytesPerRow;
    image->paletteCount = straightened.paletteCount;
    return 1;
}
