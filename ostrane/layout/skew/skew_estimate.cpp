// The slope thresholds and the estimator both skew methods end in.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "layout/skew/skew.h"

namespace ostrane {

namespace {

// Defaults at 250 dpi: 1 largest component both ways (px), 2 smallest
// component (width + height, px), 3 unused, 4 small-contour size (px),
// 5 shortest kept contour (points), 6 and 7 unused.
constexpr std::array<int, 7> kSlopeDefaults = {90, 14, 1, 100, 200, 200, 30};
// Threshold 2 never falls below this many pixels.
constexpr int kMinLetterSize = 25;

std::array<int, 7> defaults = kSlopeDefaults;
std::array<int, 7> working = kSlopeDefaults;

// Projections pile up in one bin per pixel; a plateau of peaks within one
// point of the best, at most this wide (degrees), gives the angle.
constexpr double kMaxPlateauDegrees = 0.6;
// The best bin must hold at least this many points.
constexpr int kMinPeakPoints = 6;
constexpr double kRightAngle = 90.0;

}  // namespace

void writeSlopeThresholdDefaults() { defaults = kSlopeDefaults; }

int normalizeSlopeThresholds(double s, int resolution) {
    const double k = resolution * 4.0 / 100.0 / s / 10.0;
    working[0] = static_cast<int>(s * k * defaults[0]);
    working[1] = std::max(static_cast<int>(s * k * defaults[1]), kMinLetterSize);
    working[2] = defaults[2];
    for (int i = 3; i < 7; ++i) working[i] = static_cast<int>(k * defaults[i]);
    return working[6];
}

int slopeThreshold(int number) { return working[number - 1]; }

int estimateSkewFromPoints(double* angle, const std::vector<SkewPoint>& points, double from, double to,
                           double step) {
    if (points.size() < 2) return 0;
    std::vector<double> thetas;
    std::vector<int> peaks;
    std::vector<int> bins;
    // A real accumulator, so the angles are those the steps add up to.
    for (double theta = from; theta <= to + 1e-9; theta += step) {
        const double r = theta * std::numbers::pi / 180.0;
        const double c = std::cos(r);
        const double s = std::sin(r);
        int lo = 0;
        int hi = 0;
        std::vector<int> projected(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            projected[i] = static_cast<int>(points[i].x * c + points[i].y * s);
            if (i == 0 || projected[i] < lo) lo = projected[i];
            if (i == 0 || projected[i] > hi) hi = projected[i];
        }
        bins.assign(static_cast<std::size_t>(hi - lo + 1), 0);
        int peak = 0;
        for (int p : projected) peak = std::max(peak, ++bins[static_cast<std::size_t>(p - lo)]);
        thetas.push_back(theta);
        peaks.push_back(peak);
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        if (peaks[i] >= peaks[best]) best = i;  // a later equal peak replaces an earlier one
    const int bestPeak = peaks[best];
    std::size_t lo = best;
    std::size_t hi = best;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (peaks[i] < bestPeak - 1) continue;
        lo = std::min(lo, i);
        hi = std::max(hi, i);
    }
    if (thetas[hi] - thetas[lo] <= kMaxPlateauDegrees + 1e-9 && bestPeak >= kMinPeakPoints) {
        *angle = (thetas[lo] + thetas[hi]) / 2 - kRightAngle;
        return 1;
    }
    *angle = 0;
    return 0;
}

}  // namespace ostrane
