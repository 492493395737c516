// The seven measures of a rectangle: horizontal run statistics of its inner
// part, then the size spread of its components.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "cpict_info.h"
#include "records/outline.h"               // for Outline, releaseOutlines
#include "layout/components/outline_extract.h"       // for extractOutlines
#include "layout/components/outline_extract_runs.h"  // for PixelRun, collectRowRuns
#include "records/status.h"                // for kSuccess, kOutOfMemory
#include "layout/pictures/area_classifier.h"
#include "layout/layout_context.h"  // for LayoutRect
#include "morvash.h"

namespace ostrane {

namespace {

// Margin left out of the run pass on each side, % of the rectangle's extent.
constexpr int kRunMarginPercent = 5;
// A run plus its following gap up to this length (px) is a short run.
constexpr int kShortRunMax = 50;
// Gaps (px) this wide may repeat as the spacing of text lines or columns.
constexpr int kWideGapMin = 160;
constexpr int kWideGapMax = 800;
// A wide gap repeating more often than this counts in F2.
constexpr int kFrequentGapCount = 160;
// Components smaller than this width + height (px) are left out.
constexpr int kMinComponentSize = 6;
constexpr int kMaxComponents = 1000000;

// Gap histograms by the length class of the runs on both sides: 1-4, 5-8, 9-24 px.
constexpr int kRunClassCount = 3;
constexpr int kGapBins = kWideGapMax - kWideGapMin + 1;
using GapHistograms = std::array<std::array<std::int32_t, kGapBins>, kRunClassCount>;

// Length class of a run, -1 outside all three.
int runClass(int length) {
    if (length >= 1 && length <= 4) return 0;
    if (length >= 5 && length <= 8) return 1;
    if (length >= 9 && length <= 24) return 2;
    return -1;
}

struct RunSums {
    std::int64_t runs = 0, black = 0;
    double inverse = 0, square = 0;
};

// Adds the runs of one row to the sums and histograms. The gap to the next
// run is measured from the run's end to the next start, both counted once
// more; the last run of a row has no gap.
void addRowRuns(const PixelRun* runs, int n, RunSums& sums, GapHistograms& gaps) {
    for (int k = 0; k < n; ++k) {
        const int length = runs[k].end - runs[k].start + 1;
        int gap = 0, nextLength = 0;
        if (k + 1 < n) {
            gap = runs[k + 1].start - runs[k].end + 1;
            nextLength = runs[k + 1].end - runs[k + 1].start + 1;
        }
        const int d = gap + length;
        ++sums.runs;
        sums.black += length;
        if (d <= kShortRunMax) {
            const double dd = static_cast<double>(d) * d;
            sums.inverse += 1.0 / dd;
            sums.square += dd;
        }
        if (gap < kWideGapMin || gap > kWideGapMax) continue;
        const int c = runClass(length);
        if (c >= 0 && c == runClass(nextLength)) ++gaps[c][gap - kWideGapMin];
    }
}

// Mean squared gap over the bins of all histograms counted more than
// kFrequentGapCount times, / 10000; 0 without such a bin.
double periodicGap(const GapHistograms& gaps) {
    double weighted = 0, total = 0;
    for (const auto& histogram : gaps) {
        for (int bin = 0; bin < kGapBins; ++bin) {
            const std::int32_t c = histogram[bin];
            if (c <= kFrequentGapCount) continue;
            const double g = kWideGapMin + bin;
            weighted += g * g * c;
            total += c;
        }
    }
    return total > 0 ? weighted / total / 10000.0 : 0.0;
}

std::int64_t areaOf(const Outline& o) {
    return std::int64_t{widthOf(o)} * heightOf(o);
}

}  // namespace

int runLengthFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect) {
    features->shortRunInverse = features->shortRunSquare = features->periodicGap = features->blackPercent = 0;
    if (image == nullptr || image->bits == nullptr) return kSuccess;
    const int mx = (rect.right - rect.left) * kRunMarginPercent / 100;
    const int my = (rect.bottom - rect.top) * kRunMarginPercent / 100;
    LayoutRect box{rect.left + mx, rect.top + my, rect.right - mx, rect.bottom - my};
    clampRectToImage(box, *image);
    if (box.left >= box.right || box.top >= box.bottom) return kSuccess;

    // Runs are taken over columns left .. right - 1: one still open at the
    // right edge ends one column before it.
    const int lastColumn = box.right - 1;
    const std::size_t bytes = sizeof(PixelRun) * static_cast<std::size_t>(lastColumn - box.left + 1);
    auto* runs = static_cast<PixelRun*>(MALLOC(bytes));
    if (runs == nullptr) return kOutOfMemory;
    RunSums sums;
    GapHistograms gaps{};
    for (int y = box.top; y <= box.bottom; ++y) {
        addRowRuns(runs, collectRowRuns(*image, y, box.left, lastColumn, runs), sums, gaps);
    }
    FREE(runs, bytes);

    if (sums.runs > 0) {
        features->shortRunInverse = 1000.0 * sums.inverse / static_cast<double>(sums.runs);
        features->shortRunSquare = sums.square / static_cast<double>(sums.runs) / 10.0;
    }
    features->periodicGap = periodicGap(gaps);
    const double area = static_cast<double>(heightOf(box)) * widthOf(box);
    features->blackPercent = static_cast<double>(sums.black) * 100.0 / area;
    return kSuccess;
}

int componentFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect) {
    features->meanArea = features->areaDeviation = features->typicalPercent = 0;
    if (image == nullptr) return kSuccess;
    Outline* list = nullptr;
    // noErase is set, so the image is only read.
    const int extracted = extractOutlines(&list, const_cast<CPICT_INFO*>(image), rect, 1, kMinComponentSize,
                                          kMaxComponents, 1);
    if (extracted == kOutOfMemory) return kOutOfMemory;
    // Too many components (no list) measures as none.
    if (list == nullptr) return kSuccess;

    // Welford's running mean and sum of squared deviations.
    std::int64_t n = 0;
    double mean = 0, squares = 0;
    for (const Outline* o = list->next; o != list; o = o->next) {
        const double area = static_cast<double>(areaOf(*o));
        ++n;
        const double delta = area - mean;
        mean += delta / static_cast<double>(n);
        squares += delta * (area - mean);
    }
    if (n > 0) {
        const double deviation = std::sqrt(squares / static_cast<double>(n > 1 ? n - 1 : 1));
        std::int64_t typical = 0;
        for (const Outline* o = list->next; o != list; o = o->next) {
            const double area = static_cast<double>(areaOf(*o));
            if (area > mean - deviation && area < mean + deviation) ++typical;
        }
        features->meanArea = mean;
        features->areaDeviation = deviation;
        features->typicalPercent = 100.0 * static_cast<double>(typical) / static_cast<double>(n);
    }
    releaseOutlines(&list);
    return kSuccess;
}

int computeAreaFeatures(AreaFeatures* features, const CPICT_INFO* image, const LayoutRect& rect) {
    const int runs = runLengthFeatures(features, image, rect);
    if (runs != kSuccess) return runs;
    return componentFeatures(features, image, rect);
}

}  // namespace ostrane
