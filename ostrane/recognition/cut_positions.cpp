#include "recognition/cut_positions.h"

#include <algorithm>
#include <cmath>

#include "cpict_info.h"
#include "recg.h"
#include "recognition/box_helpers.h"  // for countBlackPixelsPerColumn, countBlackPixelsPerRow

namespace ostrane {

namespace {

// Weights of the smoothed valley depth, in percent: nearest and second
// neighbours.
constexpr int kNearWeight = 87;
constexpr int kFarWeight = 12;
// Valleys this many columns apart or closer are one valley.
constexpr int kValleyDistance = 4;
// Margin in columns next to the box edges where no valley and no regular cut lies.
constexpr int kEdgeMargin = 5;
constexpr int kMarginLimit = 4;
// A box blacker than this percentage of its height per column, and narrower
// than 1.2 times its height, is one character.
constexpr int kHeavyPercent = 60;
constexpr double kNarrowRatio = 1.2;

struct Profile {
    std::vector<int> counts;  // from the clipped left (top) edge
    int origin = 0;           // the box's own left (top) edge: positions are counted from it
    int far = 0;              // the clipped right (bottom) edge
    int across = 0;           // clipped extent across the profile
};

Profile profileOf(const CPICT_INFO* image, const Recg* box, bool columns) {
    Profile p;
    if (image == nullptr || image->bits == nullptr) return p;
    const int left = std::max(box->left, 0), top = std::max(box->top, 0);
    const int right = std::min(box->right, image->bytesPerRow * 8 - 1), bottom = std::min(box->bottom, image->height - 1);
    if (left > right || top > bottom) return p;
    const std::int32_t rect[4] = {box->left, box->top, box->right, box->bottom};
    p.origin = columns ? box->left : box->top;
    p.far = columns ? right : bottom;
    p.across = columns ? bottom - top + 1 : right - left + 1;
    p.counts.assign(static_cast<std::size_t>(columns ? right - left + 1 : bottom - top + 1), 0);
    if (columns)
        countBlackPixelsPerColumn(p.counts.data(), image, rect);
    else
        countBlackPixelsPerRow(p.counts.data(), image, rect);
    return p;
}

struct InkStatistics {
    int nonEmpty = 0;
    double mean = 0, deviation = 0;
};

InkStatistics inkStatistics(const std::vector<int>& s) {
    InkStatistics st;
    double sum = 0, squares = 0;
    for (int v : s) {
        if (v == 0) continue;
        ++st.nonEmpty;
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    if (st.nonEmpty == 0) return st;
    st.mean = sum / st.nonEmpty;
    st.deviation = std::sqrt(std::max(0.0, squares / st.nonEmpty - st.mean * st.mean));
    return st;
}

int smoothedDepth(const std::vector<int>& s, int j) {
    return (s[j - 1] + s[j + 1]) / 2 * kNearWeight / 100 + (s[j - 2] + s[j + 2]) / 2 * kFarWeight / 100 - s[j];
}

int sharpDepth(const std::vector<int>& s, int j) {
    return s[j - 2] + 2 * (s[j - 1] + s[j + 1] - 3 * s[j]) + s[j + 2];
}

// Valley columns of the profile, after dropping shallow dark ones and
// joining neighbours.
std::vector<int> valleysOf(const std::vector<int>& s, bool smoothed, double inkMean) {
    const int n = static_cast<int>(s.size());
    std::vector<int> v(static_cast<std::size_t>(n), 0);
    for (int j = 2; j <= n - 3; ++j) {
        if (j < kEdgeMargin || j > n - kEdgeMargin) continue;
        v[j] = std::max(0, smoothed ? smoothedDepth(s, j) : sharpDepth(s, j));
    }
    int positive = 0;
    double sum = 0;
    for (int d : v)
        if (d > 0) ++positive, sum += d;
    if (positive == 0) return {};
    const double meanDepth = sum / positive;
    for (int j = 0; j < n; ++j)
        if (v[j] > 0 && v[j] < meanDepth && s[j] > inkMean) v[j] = 0;

    // Black counts of the valleys; a joined valley carries the count of the pair.
    std::vector<int> count = s;
    std::vector<int> kept;
    int previous = -1;
    for (int j = 0; j < n; ++j) {
        if (v[j] <= 0) continue;
        if (previous >= 0 && j - previous <= kValleyDistance) {
            if (count[j] > count[previous]) {
                v[j] = 0;
                continue;
            }
            if (count[j] < count[previous]) {
                v[previous] = 0;
            } else {
                // Equal counts: both give way to their middle column.
                v[previous] = v[j] = 0;
                const int middle = (previous + j) / 2;
                v[middle] = 1;
                count[middle] = count[j];
                previous = middle;
                continue;
            }
        }
        previous = j;
    }
    for (int j = 0; j < n; ++j)
        if (v[j] > 0) kept.push_back(j);
    return kept;
}

void addRegularPositions(std::vector<int>& positions, int origin, int n, int pitch) {
    if (pitch <= 0) return;
    for (int k = 1; k * pitch <= n - kEdgeMargin; ++k) positions.push_back(origin + k * pitch);
    for (int k = 1; n - k * pitch > kMarginLimit; ++k) positions.push_back(origin + n - k * pitch);
}

}  // namespace

std::vector<int> findCutPositions(const CPICT_INFO* image, const Recg* box, int pitch) {
    const Profile p = profileOf(image, box, true);
    const int n = static_cast<int>(p.counts.size());
    const InkStatistics st = inkStatistics(p.counts);
    if (st.nonEmpty == 0) return {};
    if (st.mean * 100 / p.across > kHeavyPercent && n < kNarrowRatio * p.across) return {};
    std::vector<int> positions;
    for (int j : valleysOf(p.counts, st.deviation < 1, st.mean)) positions.push_back(p.origin + j);
    if (positions.empty()) return {};
    addRegularPositions(positions, p.origin, n, pitch);
    positions.push_back(p.origin);
    positions.push_back(p.far);
    std::sort(positions.begin(), positions.end());
    return positions;
}

std::vector<int> findCutPositionsV(const Recg* box, const CPICT_INFO* image, int pitch) {
    const Profile p = profileOf(image, box, false);
    const int n = static_cast<int>(p.counts.size());
    const InkStatistics st = inkStatistics(p.counts);
    if (st.nonEmpty == 0) return {};
    std::vector<int> positions;
    for (int j : valleysOf(p.counts, true, st.mean)) positions.push_back(p.origin + j);
    if (positions.empty()) return {};
    addRegularPositions(positions, p.origin, n, pitch);
    std::sort(positions.begin(), positions.end());
    return positions;
}

}  // namespace ostrane
