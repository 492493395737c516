#include "document/auto_tone.h"

#include <algorithm>
#include <cstdlib>

#include "adjust.h"

namespace varnel::document {

namespace {

using adjust::Histogram;
using adjust::RemapTable;

// A page with fewer used levels is left alone (a drawing, not a photograph).
constexpr int kMinUsedLevels = 5;
// The share of the pixels cut off at each end of the histogram.
constexpr double kCutShare = 0.01;
// A level counts as inside a peak above this share of the pixels; a peak
// counts as heavy above the second share on average; two peaks farther apart
// than kPeakGap levels are drawn together by half their gap.
constexpr double kPeakShare = 0.003;
constexpr double kHeavyPeakShare = 0.007;
constexpr int kPeakGap = 50;
// A range at least this wide between the cuts is only shifted, by this much.
constexpr int kWideRange = 226;
constexpr int kWideShift = 20;
constexpr int kDarkMean = 128;
// Plane means within this distance of the overall mean are a neutral page.
constexpr int kNeutralSpread = 20;
// A neutral page of a middle mean whose darkest plane already spans more
// than this is left alone.
constexpr int kNeutralMiddleLow = 101;
constexpr int kNeutralMiddleHigh = 149;
constexpr int kNeutralSpan = 230;
// Stretches only a span narrower than this after the adjustment below.
constexpr int kStretchSpan = 240;
constexpr int kLevelMargin = 10;

struct Stats {
    Histogram counts{};
    int mean = 0;
    int lo = 0;
    int hi = 255;
};

int lowCut(const Histogram& h, long cut) {
    long sum = 0;
    for (int level = 0; level < 256; ++level)
        if ((sum += h[level]) > cut) return level;
    return 0;
}

int highCut(const Histogram& h, long cut) {
    long sum = 0;
    for (int level = 255; level >= 0; --level)
        if ((sum += h[level]) > cut) return level;
    return 255;
}

Stats statsOf(const CPICT_INFO& picture, int plane, long pixels, long cut) {
    Stats s;
    adjust::computeHistogram(picture, plane, s.counts);
    long long weighted = 0;
    for (int level = 0; level < 256; ++level) weighted += static_cast<long long>(level) * s.counts[level];
    s.mean = static_cast<int>(weighted / pixels);
    s.lo = lowCut(s.counts, cut);
    s.hi = highCut(s.counts, cut);
    return s;
}

void stretchLevels(CPICT_INFO& picture, int lo, int hi, int plane) {
    RemapTable table{};
    const float factor = 255.0f / static_cast<float>(hi - lo);
    for (int level = 0; level < 256; ++level) {
        if (level < lo) table[level] = 0;
        else if (level > hi) table[level] = 255;
        else table[level] = static_cast<std::uint8_t>(std::min(255.0f, static_cast<float>(level - lo) * factor));
    }
    adjust::applyRemap(picture, plane, table);
}

void mapLevelsLinear(CPICT_INFO& picture, int a, int b, int plane) {
    RemapTable table{};
    const float factor = static_cast<float>(b - a) / 255.0f;
    for (int level = 0; level < 256; ++level)
        table[level] = static_cast<std::uint8_t>(static_cast<float>(a) + factor * static_cast<float>(level));
    adjust::applyRemap(picture, plane, table);
}

// The cuts moved apart before a stretch: the dark end down, the light end up
// for a light page and down for a dark one.
int adjustedLow(int lo) { return std::max(0, lo - kLevelMargin); }
int adjustedHigh(int hi) {
    if (hi >= 128) return std::min(255, hi + kLevelMargin);
    if (hi >= 74) return hi;
    if (hi >= 52) return hi - kLevelMargin;
    return hi - 2 * kLevelMargin;
}

struct Peak {
    int start = 0, end = 0, average = 0;
};

// Two heavy peaks far apart: the dark one moves up by half the gap and the
// gap is halved. True when the page was changed.
bool compressPeaks(CPICT_INFO& picture, const Histogram& h, long pixels) {
    const double threshold = pixels * kPeakShare;
    Peak peaks[2];
    int found = 0;
    bool inside = false;
    long sum = 0;
    for (int j = 0; j < 256 && found < 2; ++j) {
        if (h[j] > threshold && !inside) {
            peaks[found].start = j;
            sum = 0;
            inside = true;
        } else if (h[j] < threshold && inside) {
            Peak& p = peaks[found];
            p.end = j - 1;
            const int width = p.end - p.start;
            p.average = static_cast<int>(width == 0 ? sum : sum / width);
            ++found;
            inside = false;
            if (found == 2) break;
        }
        sum += h[j];
    }
    if (found < 2) return false;
    const int gap = peaks[1].start - peaks[0].end;
    const double heavy = pixels * kHeavyPeakShare;
    if (gap <= kPeakGap || !(peaks[0].average > heavy) || !(peaks[1].average > heavy)) return false;
    RemapTable table{};
    for (int k = 0; k < 256; ++k) {
        double v = k;
        if (k >= peaks[0].start && k <= peaks[0].end) v = k + 0.5 * gap;
        else if (k > peaks[0].end && k < peaks[1].start) v = peaks[0].end + 0.5 * gap + 0.5 * (k - peaks[0].end - 1);
        table[k] = static_cast<std::uint8_t>(std::min(255.0, v));
    }
    adjust::applyRemap(picture, adjust::kAllPlanes, table);
    return true;
}

}  // namespace

ToneResult AutoTone(CPICT_INFO& picture) {
    Histogram all{};
    if ((picture.bitsPerPixel != 8 && picture.bitsPerPixel != 24) ||
        !adjust::computeHistogram(picture, adjust::kAllPlanes, all))
        return ToneResult::kRefused;
    const int used = static_cast<int>(std::count_if(all.begin(), all.end(), [](std::uint32_t c) { return c != 0; }));
    if (used < kMinUsedLevels) return ToneResult::kUnchanged;
    const long pixels = static_cast<long>(picture.width) * picture.height;
    const long cut = static_cast<long>(pixels * kCutShare);
    if (cut == 0) return ToneResult::kUnchanged;

    Stats overall = statsOf(picture, adjust::kAllPlanes, pixels, cut);
    bool changed = false;
    if (compressPeaks(picture, overall.counts, pixels)) {
        overall = statsOf(picture, adjust::kAllPlanes, pixels, cut);
        changed = true;
    }
    if (overall.hi - overall.lo >= kWideRange) {
        if (overall.mean < kDarkMean) mapLevelsLinear(picture, kWideShift, 255, adjust::kAllPlanes);
        else mapLevelsLinear(picture, 0, 255 - kWideShift, adjust::kAllPlanes);
        return ToneResult::kCorrected;
    }
    Stats planes[3];
    for (int k = 0; k < 3; ++k) planes[k] = statsOf(picture, adjust::kRed + k, pixels, cut);
    int maxMean = planes[0].mean, minMean = planes[0].mean, hiMax = planes[0].hi, smallestHi = 0;
    for (int k = 1; k < 3; ++k) {
        maxMean = std::max(maxMean, planes[k].mean);
        minMean = std::min(minMean, planes[k].mean);
        hiMax = std::max(hiMax, planes[k].hi);
        if (planes[k].hi < planes[smallestHi].hi) smallestHi = k;
    }
    const int loSel = planes[smallestHi].lo;
    const bool neutral =
        std::abs(maxMean - overall.mean) <= kNeutralSpread && std::abs(minMean - overall.mean) <= kNeutralSpread;
    if (neutral) {
        if (overall.mean >= kNeutralMiddleLow && overall.mean <= kNeutralMiddleHigh && hiMax - loSel > kNeutralSpan)
            return changed ? ToneResult::kCorrected : ToneResult::kUnchanged;
        const int lo = adjustedLow(overall.lo), hi = adjustedHigh(overall.hi);
        if (hi - lo < kStretchSpan) {
            stretchLevels(picture, lo, hi, adjust::kAllPlanes);
            changed = true;
        }
        return changed ? ToneResult::kCorrected : ToneResult::kUnchanged;
    }
    for (int k = 0; k < 3; ++k) {
        const int lo = adjustedLow(planes[k].lo), hi = adjustedHigh(planes[k].hi);
        if (hi - lo < kStretchSpan) {
            stretchLevels(picture, lo, hi, adjust::kRed + k);
            changed = true;
        }
    }
    return changed ? ToneResult::kCorrected : ToneResult::kUnchanged;
}

}  // namespace varnel::document
