// The slope thresholds and the estimator both skew methods end in.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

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

// Text lines: fewer points than this give no angle.
constexpr std::size_t kMinLinePoints = 10;
// The coarse search steps this many degrees with bands twice as wide, so
// that a line turned between two steps still falls into few bands; the
// fine search then steps kFineLineStep (degrees) up to kFineLineReach
// (degrees: two coarse steps, as the wide bands place the peak less
// sharply) either way of the coarse angle.
constexpr double kCoarseLineStep = 0.5;
constexpr int kCoarseBandFactor = 2;
constexpr double kFineLineStep = 0.05;
constexpr double kFineLineReach = 2 * kCoarseLineStep;
// The best angle's band sum must exceed the mean over the whole range by
// this factor: points without lines (a picture's specks, a handful of
// characters) score about alike at every angle.
constexpr double kMinLineContrast = 1.3;

// Sum of squared band counts of the points projected onto the normal of
// theta (degrees); each point is shared between its two nearest bands, so
// that the sum changes smoothly with the angle.
double bandSum(const std::vector<SkewPoint>& points, double theta, double bandWidth) {
    const double r = theta * std::numbers::pi / 180.0;
    const double c = std::cos(r) / bandWidth;
    const double s = std::sin(r) / bandWidth;
    std::vector<double> positions(points.size());
    double lowest = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        positions[i] = points[i].x * c + points[i].y * s;
        if (i == 0 || positions[i] < lowest) lowest = positions[i];
    }
    std::vector<double> bands;
    for (const double p : positions) {
        const double at = p - lowest;
        const auto band = static_cast<std::size_t>(at);
        const double share = at - static_cast<double>(band);
        if (bands.size() < band + 2) bands.resize(band + 2, 0.0);
        bands[band] += 1 - share;
        bands[band + 1] += share;
    }
    double sum = 0;
    for (const double b : bands) sum += b * b;
    return sum;
}

// The angle in from..to (step apart) with the largest band sum, and that sum.
std::pair<double, double> fullestAngle(const std::vector<SkewPoint>& points, double from, double to, double step,
                                       double bandWidth, double* meanSum) {
    double best = from;
    double bestSum = -1;
    double total = 0;
    int count = 0;
    for (double theta = from; theta <= to + 1e-9; theta += step) {
        const double sum = bandSum(points, theta, bandWidth);
        total += sum;
        ++count;
        // Of equal sums the one nearer level wins.
        if (sum > bestSum || (sum == bestSum && std::abs(theta - kRightAngle) < std::abs(best - kRightAngle))) {
            best = theta;
            bestSum = sum;
        }
    }
    if (meanSum != nullptr) *meanSum = count > 0 ? total / count : 0;
    return {best, bestSum};
}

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

int estimateLineAngle(double* angle, const std::vector<SkewPoint>& points, double from, double to, int bandWidth) {
    *angle = 0;
    if (points.size() < kMinLinePoints) return 0;
    const double band = std::max(1, bandWidth);
    double meanSum = 0;
    const double coarse =
        fullestAngle(points, from, to, kCoarseLineStep, band * kCoarseBandFactor, &meanSum).first;
    const double coarseBest = bandSum(points, coarse, band * kCoarseBandFactor);
    if (coarseBest < meanSum * kMinLineContrast) return 0;
    const double lo = std::max(from, coarse - kFineLineReach);
    const double hi = std::min(to, coarse + kFineLineReach);
    const double fine = fullestAngle(points, lo, hi, kFineLineStep, band, nullptr).first;
    *angle = fine - kRightAngle;
    return 1;
}

}  // namespace ostrane
