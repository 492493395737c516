// Robust averages of gap and spacing samples.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout/components/layout_charsize.h"

namespace ostrane {

namespace {

// trimmedMean switches to histogramMode above this many values.
constexpr int kTrimmedMeanMaxCount = 100;
// The histogram: bins of 20 px below 400 px.
constexpr int kBinWidth = 20;
constexpr int kBinCount = 20;
// Window around the fullest bin: from its start less 10 px, 50 px wide.
constexpr int kWindowLead = 10;
constexpr int kWindowWidth = 50;

// trunc(sqrt(sum of squared deviations / (n - 1))), the division in integers.
int sampleDeviation(std::int64_t squareSum, int n) {
    if (n < 2) return 0;
    return static_cast<int>(std::sqrt(static_cast<double>(squareSum / (n - 1))));
}

// Integer mean of the values inside [low, high] and how many there are.
struct RangeMean {
    int mean = 0;
    int count = 0;
};
RangeMean meanWithin(const int* values, int count, std::int64_t low, std::int64_t high) {
    std::int64_t sum = 0;
    RangeMean result;
    for (int i = 0; i < count; ++i) {
        if (values[i] < low || values[i] > high) continue;
        sum += values[i];
        ++result.count;
    }
    if (result.count > 0) result.mean = static_cast<int>(sum / result.count);
    return result;
}

std::int64_t squaredDeviations(const int* values, int count, int mean, std::int64_t low, std::int64_t high) {
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (values[i] < low || values[i] > high) continue;
        const std::int64_t d = std::int64_t{mean} - values[i];
        sum += d * d;
    }
    return sum;
}

}  // namespace

int trimmedMean(const int* values, int count, double* fraction) {
    if (count == 1) return values[0];
    const RangeMean all = meanWithin(values, count, INT64_MIN, INT64_MAX);
    const int sd = sampleDeviation(squaredDeviations(values, count, all.mean, INT64_MIN, INT64_MAX), count);
    const RangeMean inside = meanWithin(values, count, std::int64_t{all.mean} - sd, std::int64_t{all.mean} + sd);
    *fraction = static_cast<double>(inside.count) / count;
    return inside.count > 0 ? inside.mean : all.mean;
}

int histogramMode(const int* values, int count, double* fraction) {
    if (count == 1) return values[0];
    int bins[kBinCount] = {};
    for (int i = 0; i < count; ++i) {
        const int bin = values[i] / kBinWidth;  // -19..-1 fall into bin 0, as the division truncates
        if (bin >= 0 && bin < kBinCount) ++bins[bin];
    }
    int fullest = 0;
    for (int bin = 1; bin < kBinCount; ++bin) {
        if (bins[bin] >= bins[fullest]) fullest = bin;  // the later bin wins a tie
    }
    const std::int64_t low = std::max(fullest * kBinWidth - kWindowLead, 0);
    const std::int64_t high = low + kWindowWidth;
    const RangeMean window = meanWithin(values, count, low, high);
    if (window.count == 0) return values[0];
    const int sd = sampleDeviation(squaredDeviations(values, count, window.mean, low, high), window.count);
    const RangeMean inside = meanWithin(values, count, std::max(low, std::int64_t{window.mean} - sd),
                                        std::min(high, std::int64_t{window.mean} + sd));
    *fraction = static_cast<double>(inside.count) / count;
    return inside.count > 0 ? inside.mean : window.mean;
}

int robustTypicalValue(const int* values, int count, double* fraction) {
    return count <= kTrimmedMeanMaxCount ? trimmedMean(values, count, fraction)
                                         : histogramMode(values, count, fraction);
}

}  // namespace ostrane
