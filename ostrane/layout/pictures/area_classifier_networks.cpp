// The two fixed networks that score a rectangle's measures, and the kind the
// pair of scores gives. The weights were trained on the measures exactly as
// computed in area_classifier_features.cpp and are kept digit for digit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "records/status.h"  // for kSuccess
#include "layout/pictures/area_classifier.h"
#include "layout/lines/strings_area_classifier.h"  // for the area kinds

namespace ostrane {

namespace {

// Length of the measure vector: kRanges, the weight rows and the raw array in scaledInputs all
// pair up by this index, F0 to F6.
constexpr int kInputs = 7;
constexpr int kHidden = 5;

// Each measure is clamped to its training range and scaled to 0..1.
struct Range {
    double min, max;
};
// Each max must stay above its min: scaledInputs divides by the difference, and std::clamp needs
// ordered bounds.
constexpr std::array<Range, kInputs> kRanges{{
    {0.29056, 170.83404},
    {2.886145, 150.934714},
    {0.0, 62.822436},
    {0.856965, 97.350397},
    {1.101885, 407772.0},
    {0.0, 1057332.328963},
    {0.0, 100.0},
}};

struct Unit {
    double bias;
    // One weight per scaled measure, in the order of kRanges; a shorter list would still compile,
    // with zeros for the rest.
    std::array<double, kInputs> weights;
};

struct Network {
    std::array<Unit, kHidden> hidden;
    double outputBias;
    // outputWeights[j] belongs to hidden[j], so hidden units can only be reordered together with
    // their output weights.
    std::array<double, kHidden> outputWeights;
};

constexpr Network kNetworkA{
    {{
        {-15.8706913, {2.985564709, -3.457626581, -6.01075983, 2.41797781, -14.8335743, -2.157150984, 16.25225067}},
        {-17.9153614, {4.681503296, -8.032869339, -4.656915188, 3.976171494, -16.27586937, -9.270950317, 18.85707283}},
        {6.425300598, {5.274233818, -1.589358687, 0.3037383854, 34.13896179, -8.987794876, 3.825504065, -5.952778816}},
        {8.511423111, {4.792765141, -2.742617607, 2.158734798, 14.2450037, 5.366261482, -2.278634787, -7.720891476}},
        {-15.66953373,
         {1.102585196, -0.6796126962, -6.096583843, 0.5795838833, -2.218576908, 0.3744049668, 15.32173729}},
    }},
    2.074709177,
    {-9.718928337, 4.703495026, -5.896914959, 3.62541008, 9.346827507},
};

constexpr Network kNetworkB{
    {{
        {-13.26223278, {-9.173968315, -3.793491602, 1.014704108, -22.41259193, -13.14430523, 16.67606354, 18.57071686}},
        {-9.520240784, {-9.534444809, -3.813678503, 0.9750679135, -22.20233917, -13.63324642, 18.80190659, 14.29782867}},
        {-15.72681427, {3.804203749, 1.653698444, -0.2393365055, -24.87450409, 8.851739883, -8.476146698, 10.94603634}},
        {0.2723380327, {-3.049806595, -2.462620258, -0.3745580316, -24.17146873, -31.36686134, -20.7604332, 1.77095437}},
        {-2.688564062, {-1.705251455, -2.060071468, -0.3031773269, -20.13571548, -20.25613213, -19.46495056, 3.483883619}},
    }},
    -0.1994248331,
    {4.719058514, -3.736654758, 8.457470894, 6.397470951, -10.44866753},
};

// Over this share of black (%) a rectangle is always picture-like.
constexpr double kSolidBlackPercent = 75;
// A score at or above this counts as yes.
constexpr double kScoreThreshold = 0.5;

// Maps a sum into 0..1 with logistic(0) = 0.5, so a score reaches kScoreThreshold when the output
// sum is 0 or more.
double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

std::array<double, kInputs> scaledInputs(const AreaFeatures& f) {
    const std::array<double, kInputs> raw{f.shortRunInverse, f.shortRunSquare, f.periodicGap, f.blackPercent,
                                          f.meanArea,        f.areaDeviation,  f.typicalPercent};
    std::array<double, kInputs> x{};
    for (int i = 0; i < kInputs; ++i) {
        const Range& r = kRanges[i];
        // Clamping first keeps x in 0..1 for values outside the range: 50 % black gives (50 -
        // 0.856965) / 96.493432, about 0.51, while 0 % and 0.5 % both give 0.
        x[i] = (std::clamp(raw[i], r.min, r.max) - r.min) / (r.max - r.min);
    }
    return x;
}

// One hidden layer: each unit adds its bias to the weighted inputs and squashes the sum, then the
// output does the same with the unit results.
double evaluate(const Network& network, const std::array<double, kInputs>& x) {
    double out = network.outputBias;
    for (int j = 0; j < kHidden; ++j) {
        const Unit& unit = network.hidden[j];
        double sum = unit.bias;
        for (int i = 0; i < kInputs; ++i) sum += unit.weights[i] * x[i];
        out += network.outputWeights[j] * logistic(sum);
    }
    return logistic(out);
}

}  // namespace

// Scales the measures once and runs both networks on the same inputs; A decides picture against
// text, B whether lines are added to the kind.
int decideAreaKind(std::int16_t* kind, AreaFeatures* features, double* scoreA, double* scoreB) {
    const std::array<double, kInputs> x = scaledInputs(*features);
    features->scoreA = evaluate(kNetworkA, x);
    features->scoreB = evaluate(kNetworkB, x);
    // Set before the threshold test, so a rectangle of 80 % black is kind 101 or 104, whichever B
    // gives; exactly 75 % keeps the network's score.
    if (features->blackPercent > kSolidBlackPercent) features->scoreA = 1.0;
    const bool a = features->scoreA >= kScoreThreshold, b = features->scoreB >= kScoreThreshold;
    *kind = a ? (b ? kAreaKindPictureLines : kAreaKindPicture) : (b ? kAreaKindTextLines : kAreaKindText);
    *scoreA = features->scoreA;
    *scoreB = features->scoreB;
    return kSuccess;
}

int classifyArea(std::int16_t* kind, const CPICT_INFO* image, const LayoutRect& rect, double* scoreA,
                 double* scoreB) {
    AreaFeatures features{};
    const int measured = computeAreaFeatures(&features, image, rect);
    // Leaving here keeps kind and both scores untouched, since only decideAreaKind writes them.
    if (measured != kSuccess) return measured;
    return decideAreaKind(kind, &features, scoreA, scoreB);
}

}  // namespace ostrane
