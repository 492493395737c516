// Skew measurement by projection profiles: the angle at which the ink,
// projected along that angle onto the vertical, gives the sharpest profile
// (the largest sum of squared row counts) is the angle of the text lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSkewDegrees = 15.0;   // search range either way
constexpr double kCoarseStepDegrees = 1.0;
constexpr double kFineStepDegrees = 0.1;
constexpr int kMinInkPixels = 50;          // fewer dark pixels: nothing to measure
constexpr std::size_t kMaxSamples = 200000;  // dark pixels used, spread evenly over the image
constexpr int kDarkBelow = 128;            // gray level below which a pixel is ink

struct Ink {
    std::vector<float> x, y;
};

// Calls visit(x, y) for each ink pixel of the rectangle, relative to its corner.
template <typename Visit>
void forEachInkPixel(const CPICT_INFO& image, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, Visit visit) {
    for (std::int32_t y = top; y <= bottom; ++y) {
        const std::uint8_t* row = rowOf(image, y);
        for (std::int32_t x = left; x <= right; ++x)
            if (grayOf(image, pixelAt(row, x, image.bitsPerPixel)) < kDarkBelow) visit(x - left, y - top);
    }
}

// Every k-th ink pixel, k chosen by a first counting pass so that at most
// kMaxSamples are kept without gathering them all first.
Ink collectInk(const CPICT_INFO& image, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    std::size_t count = 0;
    forEachInkPixel(image, left, top, right, bottom, [&count](std::int32_t, std::int32_t) { ++count; });
    const std::size_t stride = count / kMaxSamples + 1;
    Ink ink;
    ink.x.reserve(count / stride + 1);
    ink.y.reserve(count / stride + 1);
    std::size_t seen = 0;
    forEachInkPixel(image, left, top, right, bottom, [&](std::int32_t x, std::int32_t y) {
        if (seen++ % stride) return;
        ink.x.push_back(static_cast<float>(x));
        ink.y.push_back(static_cast<float>(y));
    });
    return ink;
}

double profileSharpness(const Ink& ink, double degrees, double width, double height) {
    const double t = std::tan(degrees * kPi / 180);
    const double offset = std::fabs(t) * width;
    std::vector<std::int32_t> bins(static_cast<std::size_t>(height + 2 * offset) + 2, 0);
    for (std::size_t i = 0; i < ink.x.size(); ++i) {
        const auto bin = static_cast<std::size_t>(ink.y[i] - ink.x[i] * t + offset);
        if (bin < bins.size()) ++bins[bin];
    }
    double sharpness = 0;
    for (const std::int32_t count : bins) sharpness += static_cast<double>(count) * count;
    return sharpness;
}

double bestAngle(const Ink& ink, double from, double to, double step, double width, double height) {
    double best = 0, bestScore = -1;
    for (double a = from; a <= to + step / 2; a += step) {
        const double score = profileSharpness(ink, a, width, height);
        // Ties go to the smaller tilt so that a page without lines stays put.
        if (score > bestScore || (score == bestScore && std::fabs(a) < std::fabs(best))) {
            bestScore = score;
            best = a;
        }
    }
    return best;
}

int measure(const CPICT_INFO* info, const RECT& region, double* degrees) {
    if (!degrees) return kIdravaBadParameter;
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    const std::int32_t left = std::max<std::int32_t>(region.left, 0);
    const std::int32_t top = std::max<std::int32_t>(region.top, 0);
    const std::int32_t right = std::min<std::int32_t>(region.right, info->width - 1);
    const std::int32_t bottom = std::min<std::int32_t>(region.bottom, info->height - 1);
    if (left > right || top > bottom) return kIdravaBadParameter;
    const Ink ink = collectInk(*info, left, top, right, bottom);
    *degrees = 0;
    if (ink.x.size() < kMinInkPixels) return 0;
    const double width = right - left + 1.0, height = bottom - top + 1.0;
    const double coarse = bestAngle(ink, -kMaxSkewDegrees, kMaxSkewDegrees, kCoarseStepDegrees, width, height);
    const double fine = bestAngle(ink, coarse - kCoarseStepDegrees, coarse + kCoarseStepDegrees, kFineStepDegrees, width, height);
    // Lines that fall to the right (clockwise tilt) are straightened by turning back.
    *degrees = -std::round(fine * 10) / 10;
    return kIdravaOk;
}

}  // namespace

int MIAutoSkewWhole(const CPICT_INFO* info, double* degrees) {
    if (!info) return kIdravaBadParameter;
    return measure(info, RECT{0, 0, info->width - 1, info->height - 1}, degrees);
}

int MIAutoSkewRegion(const CPICT_INFO* info, const RECT* region, double* degrees) {
    if (!region) return kIdravaBadParameter;
    return measure(info, *region, degrees);
}
