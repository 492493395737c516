// Otsu thresholds: the edge cases of the walk, and real-page histograms
// against an independent between-class-variance maximisation.
#include <gtest/gtest.h>

#include <QImage>

#include "layout/binarise/binarise_otsu.h"
#include "test_images.h"

namespace {

using ostrane::findOtsuThreshold;
using ostrane::otsuThreshold;

// Compares the Otsu functions with a second, plainly written calculation and with results worked
// out by hand. Small histograms from levels cover pages without a split, ties and perfect
// separation. For real pages one set of counts goes two ways, into referenceOtsu as it is and into
// the tested functions after normalise, and the results must agree. A Reference carries the
// threshold, separability and class figures of the plain calculation; its zeros remain when no
// split exists.
struct Reference {
    int threshold = 0;
    double separability = 0.0;
    double lowerMean = 0.0, upperMean = 0.0, lowerWeight = 0.0;
};

// Straightforward maximisation over integer counts: for every occupied level
// t the between-class variance n0 n1 (mu0 - mu1)^2 / N^2, the highest of
// equal maxima winning; separability against the total variance.
Reference referenceOtsu(const ostrane::GrayHistogram& counts) {
    double total = 0.0, sum = 0.0, squares = 0.0;
    for (int i = 0; i < 256; ++i) {
        total += counts[i];
        sum += static_cast<double>(i) * counts[i];
        squares += static_cast<double>(i) * i * counts[i];
    }
    const double mean = sum / total;
    const double variance = squares / total - mean * mean;
    Reference best;
    double bestBetween = -1.0;
    double n0 = 0.0, sum0 = 0.0;
    for (int t = 0; t < 256; ++t) {
        // An empty level would split the pixels exactly as the occupied level before it. Skipping
        // it keeps the threshold on an occupied level, even though later ties win.
        if (counts[t] == 0) continue;
        n0 += counts[t];
        sum0 += static_cast<double>(t) * counts[t];
        const double n1 = total - n0;
        // At the highest occupied level nothing is left above. Leaving here avoids a division by
        // zero, and on a uniform page it also keeps the zero variance from being used as a
        // divisor.
        if (n1 <= 0) continue;
        const double mu0 = sum0 / n0, mu1 = (sum - sum0) / n1;
        const double between = n0 * n1 * (mu0 - mu1) * (mu0 - mu1) / (total * total);
        if (between >= bestBetween) {
            bestBetween = between;
            best = {t, between / variance, mu0, mu1, n0 / total};
        }
    }
    return best;
}

// Levels not listed have share 0. The shares are stored as given, so a caller wanting a full page
// must make them add up to 1.
ostrane::NormalisedHistogram levels(std::initializer_list<std::pair<int, double>> shares) {
    ostrane::NormalisedHistogram p{};
    for (auto [level, share] : shares) p[level] = share;
    return p;
}

// The two functions differ without a split: otsuThreshold answers 0, findOtsuThreshold the page's
// mean level, 200. The fallback means are half of that, 100, and 128 more, 228, with equal
// weights.
TEST(Otsu, UniformPageHasNoSplit) {
    const auto p = levels({{200, 1.0}});
    double separability = -1, m1 = 0, m2 = 0, w1 = 0, w2 = 0;
    EXPECT_EQ(otsuThreshold(p.data(), 256, &separability), 0);
    EXPECT_EQ(separability, 0.0);
    EXPECT_EQ(findOtsuThreshold(p.data(), 256, &separability, &m1, &m2, &w1, &w2), 200);
    EXPECT_EQ(m1, 100.0);
    EXPECT_EQ(m2, 228.0);
    EXPECT_EQ(w1, 0.5);
    EXPECT_EQ(w2, 0.5);
    EXPECT_EQ(separability, 0.0);
}

// The same fallback with a mean of 0 gives 0 and 128. The outputs checked start at -1, so a value
// left unwritten would show.
TEST(Otsu, EmptyHistogramTakesTheFallbackWithoutDividing) {
    const ostrane::NormalisedHistogram p{};
    double separability = -1, m1 = -1, m2 = -1, w1 = 0, w2 = 0;
    EXPECT_EQ(findOtsuThreshold(p.data(), 256, &separability, &m1, &m2, &w1, &w2), 0);
    EXPECT_EQ(m1, 0.0);
    EXPECT_EQ(m2, 128.0);
    EXPECT_EQ(separability, 0.0);
}

// After 10 the classes weigh 1/4 and 3/4 with means 10 and 23.3; after 20 they weigh 3/4 and 1/4
// with means 16.7 and 30. Both give 3/16 x 13.3 squared, about 33.3.
TEST(Otsu, EqualMaximaChooseTheHighestLevel) {
    // Levels 10, 20, 30 equally often: splitting after 10 or after 20 gives
    // the same between-class variance.
    const auto p = levels({{10, 1.0 / 4}, {20, 1.0 / 2}, {30, 1.0 / 4}});
    double separability = 0;
    EXPECT_EQ(otsuThreshold(p.data(), 256, &separability), 20);
}

// The mean is 160 and the total variance 4800. The split at 40 gives 0.25 x 0.75 x 160 squared,
// also 4800, so the separability is 1: neither class has any spread of its own.
TEST(Otsu, TwoLevelsSplitBetweenThemWithFullSeparability) {
    const auto p = levels({{40, 0.25}, {200, 0.75}});
    double separability = 0, m1 = 0, m2 = 0, w1 = 0, w2 = 0;
    EXPECT_EQ(findOtsuThreshold(p.data(), 256, &separability, &m1, &m2, &w1, &w2), 40);
    EXPECT_DOUBLE_EQ(m1, 40.0);
    EXPECT_DOUBLE_EQ(m2, 200.0);
    EXPECT_DOUBLE_EQ(w1, 0.25);
    EXPECT_DOUBLE_EQ(w2, 0.75);
    EXPECT_DOUBLE_EQ(separability, 1.0);
}

// Gray histograms of real pages: photographed pages as they are, and the
// bilevel scans smoothed by a reduction (as a gray scan of them would be).
struct PageCase {
    const char* file;
    double scale;
};
const PageCase kPages[] = {
    {"1029114_5.jpg", 1.0}, {"1029114_6.jpg", 1.0}, {"doclaynet_page_01.jpg", 1.0},
    {"8071_093.3B.tif", 0.3}, {"eurotext.tif", 0.45}, {"phototest.tif", 0.6},
};

TEST(Otsu, RealPagesAgreeWithTheReference) {
    for (const PageCase& page : kPages) {
        SCOPED_TRACE(page.file);
        OwnedImage gray;
        ASSERT_TRUE(loadGrayPage(gray, page.file, page.scale));
        const ostrane::GrayHistogram counts = ostrane::grayHistogramOf(gray.get());
        const Reference expected = referenceOtsu(counts);
        const ostrane::NormalisedHistogram p = ostrane::normalise(counts);
        double separability = 0, m1 = 0, m2 = 0, w1 = 0, w2 = 0;
        // Thresholds must match exactly, while the other figures get a tolerance because shares
        // and counts round differently.
        EXPECT_EQ(otsuThreshold(p.data(), 256, &separability), expected.threshold);
        EXPECT_NEAR(separability, expected.separability, 1e-9);
        EXPECT_EQ(findOtsuThreshold(p.data(), 256, &separability, &m1, &m2, &w1, &w2), expected.threshold);
        EXPECT_NEAR(m1, expected.lowerMean, 1e-6);
        EXPECT_NEAR(m2, expected.upperMean, 1e-6);
        EXPECT_NEAR(w1, expected.lowerWeight, 1e-9);
        EXPECT_NEAR(w1 + w2, 1.0, 1e-12);
        // Text pages: a dark minority class, clearly separated.
        EXPECT_LT(w1, 0.5);
        EXPECT_GT(separability, 0.5);
        int threshold = 0;
        double imageSeparability = 0, darkRatio = 0;
        // Starts again from the pixels, so the image's own histogram step is checked against the
        // same reference.
        ASSERT_EQ(ostrane::autoThresholdOfImage(&threshold, gray.get(), &imageSeparability, &darkRatio), 1);
        EXPECT_EQ(threshold, expected.threshold);
        EXPECT_NEAR(darkRatio, expected.lowerWeight, 1e-9);
    }
}

TEST(Otsu, ImagesThatCannotBeAnalysedAreRefused) {
    OwnedImage binary, flagged;
    makeBinary(binary, 4, 4);
    makeGray(flagged, 4, 4, 100);
    // The pixels are gray as required; the flag alone causes the refusal.
    flagged->storageFlag = 1;
    int threshold = 0;
    double separability = 0, darkRatio = 0;
    EXPECT_EQ(ostrane::autoThresholdOfImage(&threshold, binary.get(), &separability, &darkRatio), -132);
    // A refusal still writes the threshold: it was 0 before the call and is 128 after it.
    EXPECT_EQ(threshold, 128);
    EXPECT_EQ(ostrane::autoThresholdOfImage(&threshold, flagged.get(), &separability, &darkRatio), -132);
}

}  // namespace
