// Discriminant analysis of gray-level histograms.
#include "layout/binarise/binarise_otsu.h"

namespace ostrane {

namespace {

// Below this product of the class weights a split is not considered: one
// class would be (numerically) empty.
constexpr double kMinWeightProduct = 1e-10;

// Result of one pass over a histogram, shared by both threshold functions. While found is false,
// lowerWeight is still 0, so the class means must not be derived by dividing by it.
struct OtsuWalk {
    int threshold = 0;
    bool found = false;
    double bestVariance = 0.0;
    double mean = 0.0;           // mean level of the whole histogram
    double totalVariance = 0.0;  // variance of the whole histogram
    double lowerWeight = 0.0;    // weight of levels up to the best threshold
    double lowerMoment = 0.0;    // first moment of levels up to the best threshold
};

OtsuWalk walkHistogram(const double* p, int count) {
    OtsuWalk walk;
    for (int i = 0; i < count; ++i) walk.mean += i * p[i];
    // Needs the finished mean, hence a second loop over the levels.
    for (int i = 0; i < count; ++i) walk.totalVariance += (i - walk.mean) * (i - walk.mean) * p[i];
    double weight = 0.0;
    double moment = 0.0;
    for (int k = 0; k < count; ++k) {
        // Empty levels leave both classes unchanged, so their variance would tie and the ">="
        // below would carry the threshold across the gap. Skipping them keeps it on an occupied
        // level: with half the weight at 10 and half at 200, the threshold is 10.
        if (p[k] == 0.0) continue;
        weight += p[k];
        moment += k * p[k];
        const double product = weight * (1.0 - weight);
        // Also drops the last occupied level, where weight reaches about 1 and the division below
        // would be by zero or by a tiny rounding remainder.
        if (product < kMinWeightProduct) continue;
        // Equals weight * (1 - weight) * (upper mean - lower mean), so spread² / product is the
        // between-class variance without computing either mean. For halves at 10 and 200: 0.5 *
        // 105 - 5 = 47.5, and 47.5² / 0.25 = 9025.
        const double spread = weight * walk.mean - moment;
        const double variance = spread * spread / product;
        // ">=" so that the highest of equal maxima wins.
        if (variance >= walk.bestVariance) {
            walk.bestVariance = variance;
            walk.threshold = k;
            walk.found = true;
            walk.lowerWeight = weight;
            walk.lowerMoment = moment;
        }
    }
    return walk;
}

double separabilityOf(const OtsuWalk& walk) {
    // A histogram with a single level, or an empty one, has no variance; 0 avoids 0 / 0.
    return walk.totalVariance == 0.0 ? 0.0 : walk.bestVariance / walk.totalVariance;
}

}  // namespace

std::int16_t otsuThreshold(const double* histogram, int count, double* separability) {
    const OtsuWalk walk = walkHistogram(histogram, count);
    *separability = separabilityOf(walk);
    return static_cast<std::int16_t>(walk.threshold);
}

std::int16_t findOtsuThreshold(const double* histogram, int count, double* separability, double* lowerMean,
                               double* upperMean, double* lowerWeight, double* upperWeight) {
    const OtsuWalk walk = walkHistogram(histogram, count);
    // With all weight on level 200 of 256, the threshold is 200 and the means are 100 and 228. An
    // empty histogram gives 0, 0 and 128.
    if (!walk.found) {
        int only = 0;
        for (int i = 0; i < count; ++i)
            if (histogram[i] == 1.0) only = i;
        *lowerMean = only / 2;
        *upperMean = only + (count - only) / 2;
        *lowerWeight = 0.5;
        *upperWeight = 0.5;
        *separability = 0.0;
        return static_cast<std::int16_t>(only);
    }
    *lowerWeight = walk.lowerWeight;
    *upperWeight = 1.0 - walk.lowerWeight;
    *lowerMean = walk.lowerMoment / walk.lowerWeight;
    *upperMean = (walk.mean - *lowerMean * walk.lowerWeight) / (1.0 - walk.lowerWeight);
    *separability = separabilityOf(walk);
    return static_cast<std::int16_t>(walk.threshold);
}

GrayHistogram grayHistogramOf(const CPICT_INFO* gray) {
    GrayHistogram counts{};
    for (int y = 0; y < gray->height; ++y) {
        const std::uint8_t* row = gray->bits + static_cast<std::ptrdiff_t>(y) * gray->bytesPerRow;
        for (int x = 0; x < gray->width; ++x) ++counts[row[x]];
    }
    return counts;
}

NormalisedHistogram normalise(const GrayHistogram& counts) {
    NormalisedHistogram p{};
    std::int64_t total = 0;
    for (std::int64_t c : counts) total += c;
    // An empty range of levels, as chooseBinarizeMethod can pass, stays all zero instead of
    // becoming NaN.
    if (total == 0) return p;
    for (int i = 0; i < 256; ++i) p[i] = static_cast<double>(counts[i]) / static_cast<double>(total);
    return p;
}

bool isAnalysableGray(const CPICT_INFO* gray) {
    return gray && gray->bitsPerPixel == 8 && gray->bits && gray->width > 0 && gray->height > 0 &&
           gray->storageFlag == 0;
}

int autoThresholdOfImage(int* threshold, const CPICT_INFO* gray, double* separability, double* darkRatio) {
    *threshold = 128;
    // Only the threshold is set on this path; separability and darkRatio keep the caller's values.
    if (!isAnalysableGray(gray)) return -132;
    const GrayHistogram counts = grayHistogramOf(gray);
    const NormalisedHistogram p = normalise(counts);
    *threshold = otsuThreshold(p.data(), 256, separability);
    double dark = 0.0;
    // Includes the threshold level itself, matching the lower class of the split.
    for (int i = 0; i <= *threshold; ++i) dark += p[i];
    *darkRatio = dark;
    return 1;
}

int otsuStatisticsOfImage(int* threshold, const CPICT_INFO* gray, double* separability, double* lowerMean,
                          double* upperMean, double* lowerWeight, double* upperWeight) {
    *threshold = 128;
    if (!isAnalysableGray(gray)) return -132;
    const NormalisedHistogram p = normalise(grayHistogramOf(gray));
    *threshold = findOtsuThreshold(p.data(), 256, separability, lowerMean, upperMean, lowerWeight, upperWeight);
    return 1;
}

}  // namespace ostrane
