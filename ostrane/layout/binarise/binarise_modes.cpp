// The binarisation modes of a gray page and the histogram analysis that
// picks one for mode 2.
#include "layout/binarise/binarise.h"
#include "layout/binarise/binarise_otsu.h"
#include "layout/binarise/threshold_map.h"  // for binariseWithBlockThresholds

namespace ostrane {

namespace {

// Class-mean differences in gray levels.
constexpr double kFlatPageContrast = 15.0;      // below: a flat, low-contrast page
constexpr double kWeakContrast = 40.0;          // with balanced classes: still flat
constexpr double kClearContrast = 60.0;         // with high separability: one threshold fits
constexpr double kLowContrast = 30.0;           // at most: needs local thresholds
constexpr double kUnsplitSubclassContrast = 25.0;
// Separabilities (between-class over total variance).
constexpr double kPoorSeparability = 0.75;
constexpr double kGoodSeparability = 0.83;
// Class weight below which a class is a minority (text on a ground).
constexpr double kMinorityWeight = 0.3;

struct OtsuSplit {
    int threshold = 0;
    double separability = 0.0;
    double lowerMean = 0.0;
    double upperMean = 0.0;
    double lowerWeight = 0.0;
    double upperWeight = 0.0;
    double meanDifference() const { return upperMean - lowerMean; }
};

OtsuSplit splitOf(const GrayHistogram& counts) {
    const NormalisedHistogram p = normalise(counts);
    OtsuSplit s;
    s.threshold = findOtsuThreshold(p.data(), 256, &s.separability, &s.lowerMean, &s.upperMean, &s.lowerWeight,
                                    &s.upperWeight);
    return s;
}

// The counts of levels first..last, all other levels 0.
GrayHistogram subHistogram(const GrayHistogram& counts, int first, int last) {
    GrayHistogram part{};
    for (int i = first; i <= last; ++i) part[i] = counts[i];
    return part;
}

// Whether a class is itself not split further into two distinct classes.
bool isUnsplit(const OtsuSplit& sub) {
    return sub.separability < kPoorSeparability || sub.meanDifference() < kUnsplitSubclassContrast;
}

BinarizeChoice decide(const OtsuSplit& page, const OtsuSplit& lower, const OtsuSplit& upper) {
    const double d = page.meanDifference();
    if (d < kFlatPageContrast) return kChoiceFixed128;
    if (page.separability < kPoorSeparability) {
        const bool balancedFlat = d < kWeakContrast && page.lowerWeight > kMinorityWeight &&
                                  page.upperWeight > kMinorityWeight && lower.separability < kPoorSeparability &&
                                  upper.separability < kPoorSeparability;
        return balancedFlat ? kChoiceFixed128 : kChoiceThresholdMap;
    }
    if (page.separability >= kGoodSeparability && d > kClearContrast) return kChoiceAutoThreshold;
    if (d <= kLowContrast) return kChoiceThresholdMap;
    if (page.lowerWeight < page.upperWeight && page.lowerWeight < kMinorityWeight && isUnsplit(lower))
        return kChoiceAutoThreshold;
    if (page.upperWeight <= page.lowerWeight && page.upperWeight < kMinorityWeight && isUnsplit(upper))
        return kChoiceAutoThreshold;
    return kChoiceThresholdMap;
}

}  // namespace

int chooseBinarizeMethod(int* choice, const CPICT_INFO* gray) {
    if (!isAnalysableGray(gray)) return kUnsuitableImage;
    const GrayHistogram counts = grayHistogramOf(gray);
    const OtsuSplit page = splitOf(counts);
    const OtsuSplit lower = splitOf(subHistogram(counts, 0, page.threshold - 1));
    const OtsuSplit upper = splitOf(subHistogram(counts, page.threshold + 1, 255));
    *choice = decide(page, lower, upper);
    return 1;
}

int binarizeGrayImage(CPICT_INFO* gray, CPICT_INFO* binary, int mode) {
    switch (mode) {
    case kBinarizeAuto: return binarizeGrayAuto(gray, binary, 0, 0);
    case kBinarizeThresholdMap: return binariseWithBlockThresholds(gray, binary);
    case kBinarizeChooseByHistogram: {
        int choice = kChoiceAutoThreshold;
        const int analysed = chooseBinarizeMethod(&choice, gray);
        if (analysed != 1) return analysed;
        if (choice == kChoiceThresholdMap) return binariseWithBlockThresholds(gray, binary);
        if (choice == kChoiceFixed128) return binarizeByThreshold(gray, binary, 128);
        return binarizeGrayAuto(gray, binary, 0, 0);
    }
    default: return 1;
    }
}

}  // namespace ostrane
