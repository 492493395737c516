/*
 * Finds a photographed page's corners on a reduced luminance copy and straightens a quadrilateral
 * into a new image, both through the camera geometry functions. The four x and y values written by
 * the search can go straight into the correction, and no state is kept between calls.
 */
#include "quorvane.h"

#include <algorithm>
#include <cmath>

#include "camera_geometry.h"

namespace {

using namespace quorvane;

// The corner search works on a copy reduced to this longer side: enough to
// place a corner within a few pixels of a camera page, fast on any size.
constexpr int kSearchSide = 1000;
constexpr double kDefaultPageShare = 0.2;

}  // namespace

extern "C" std::int16_t searchTransformCoordinatesSmart(const CPICT_INFO* picture, int* x, int* y,
                                                        double minPageShare, int /*reserved*/) {
    if (picture == nullptr || x == nullptr || y == nullptr) return -1;
    const Luminance luminance = reducedLuminance(*picture, kSearchSide);
    // Returns before x and y are written, so after -1 they hold no corners.
    if (luminance.values.empty()) return -1;
    const auto page = findPage(luminance, minPageShare > 0.0 ? minPageShare : kDefaultPageShare);
    if (!page) {
        const int w = picture->width, h = picture->height;
        // Right and bottom are one past the last pixel: a 300 x 200 picture gives corner 2 as
        // (300, 200).
        const int xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
        std::copy_n(xs, 4, x);
        std::copy_n(ys, 4, y);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        // The corners are already in full-size pixels, so luminance.scale must not be applied
        // again.
        x[i] = static_cast<int>(std::lround(page->corners[i].x));
        y[i] = static_cast<int>(std::lround(page->corners[i].y));
    }
    return 1;
}

extern "C" std::int16_t perspectiveDistortionCorrectionAndCrop(const CPICT_INFO* source, CPICT_INFO* target,
                                                               const int* x, const int* y, int inset,
                                                               int /*reserved*/) {
    if (source == nullptr || target == nullptr || x == nullptr || y == nullptr) return 0;
    // With k = 0 the radial factor 1 + k r^2 is 1, so only perspective is corrected.
    const RadialModel noLens = RadialModel::forImage(source->width, source->height, 0.0);
    return static_cast<std::int16_t>(straightenQuad(*source, quadOf(x, y), noLens, std::max(0, inset), *target));
}
