// Page orientation from samples chosen over the whole page by their shape:
// boxes close to a square or a 1:2 rectangle are most likely single
// characters. A large set is thinned by a seeded generator, so that the same
// page always gives the same samples.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "cpict_info.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/orientation/orientation.h"
#include "layout/orientation/orientation_samples.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Lagged-XOR generator over 521 words: x[n] = x[n - 521] ^ x[n - 489].
constexpr int kTableWords = 521;
constexpr int kLagWords = 32;
constexpr std::uint32_t kSeedMultiplier = 1485240501u;
constexpr std::uint32_t kSampleSeed = 121101u;

using RandomTable = std::array<std::uint32_t, kTableWords>;

void rnd521Refill(RandomTable& x) {
    for (int i = 0; i < kLagWords; ++i) x[i] ^= x[i + kTableWords - kLagWords];
    for (int i = kLagWords; i < kTableWords; ++i) x[i] ^= x[i - kLagWords];
}

void rnd521Init(std::uint32_t seed, RandomTable& x, int* index) {
    for (int i = 0; i <= 16; ++i) {
        std::uint32_t word = 0;
        for (int j = 0; j < 32; ++j) {
            seed = seed * kSeedMultiplier + 1;
            word = (word >> 1) | (seed & 0x80000000u);
        }
        x[i] = word;
    }
    x[16] = (x[16] << 23) ^ (x[0] >> 9) ^ x[15];
    for (int i = 17; i < kTableWords; ++i) x[i] = (x[i - 17] << 23) ^ (x[i - 16] >> 9) ^ x[i - 1];
    for (int i = 0; i < 3; ++i) rnd521Refill(x);
    *index = kTableWords - 1;
}

std::uint32_t rnd521Next(int* index, RandomTable& x) {
    if (++*index >= kTableWords) {
        rnd521Refill(x);
        *index = 0;
    }
    return x[static_cast<std::size_t>(*index)];
}

struct SampleItem {
    const Outline* outline;
    double shape;  // distance from a square or 1:2 box
    int size;      // the larger side
};

// Shape first (closest first), then the larger sample first.
bool compareSampleScore(const SampleItem& a, const SampleItem& b) {
    if (a.shape != b.shape) return a.shape < b.shape;
    return a.size > b.size;
}

// Samples with sides differing by more than this factor are not characters;
// nor are those whose ink fills more of their box than this share (blots).
constexpr int kPaperAspectLimit = 3;
constexpr double kMaxInkShare = 0.7;
// More than this many samples are not needed; fewer than the second decide nothing.
constexpr int kMaxSamples = 70;
constexpr int kMinSamples = 8;
// Samples at positions below this keep their place when the set is thinned.
constexpr int kKeptLeaders = 8;
// Shape scores of good samples, and of acceptable ones when there are too few.
constexpr double kGoodShape = 0.1;
constexpr double kFairShape = 0.25;
// The clear majority of the comparison of readings: two thirds of the
// samples read best in one orientation, whose mean score is lower than every
// other orientation's by this many points.
constexpr int kMajorityNumerator = 2;
constexpr int kMajorityDenominator = 3;
constexpr long kClearMeanLead = 200;
// The tally decides only for an orientation that won at least this many
// times as many samples as any other. Letters that read about as well turned
// by half a turn (u and n, d and p, o, s) split their wins between the two
// by the engine's last few points: a page of a few such words won 10 to 6
// upside down and was turned. Rendered pages of every kind win by 8 to 60
// times, so a real turn still decides.
constexpr int kClearWinFactor = 2;

double shapeScore(int w, int h) {
    const double a = static_cast<double>(w) / h;
    const double b = static_cast<double>(h) / w;
    return std::min({std::abs(1 - a), std::abs(1 - b), std::abs(0.5 - a), std::abs(0.5 - b)});
}

// Per-orientation tallies of the scored decision.
struct Tally {
    std::array<int, 4> acceptedCount{};
    std::array<long, 4> acceptedSum{};
    std::array<int, 4> rejectedCount{};
    std::array<long, 4> rejectedSum{};
    std::array<int, 4> wins{};
    int counted = 0;

    // Mean accepted score; an orientation without accepted readings ranks
    // after every one that has them.
    long mean(std::size_t i) const {
        return acceptedCount[i] > 0 ? acceptedSum[i] / acceptedCount[i] : std::numeric_limits<long>::max();
    }
};

void countItem(const OrientationScores& scores, int threshold, int confident, Tally* tally) {
    int rejected = 0;
    int veryConfident = 0;
    int best = std::numeric_limits<int>::max();
    for (int s : scores) {
        if (s >= threshold) {
            ++rejected;
        } else {
            best = std::min(best, s);
        }
        if (s < confident) ++veryConfident;
    }
    // Unreadable in every orientation, or confidently read in several: the
    // sample tells nothing about the orientation.
    if (rejected >= 4 || veryConfident > 1) return;
    ++tally->counted;
    for (std::size_t i = 0; i < 4; ++i) {
        if (scores[i] < threshold) {
            ++tally->acceptedCount[i];
            tally->acceptedSum[i] += scores[i];
            if (scores[i] == best) ++tally->wins[i];
        } else {
            ++tally->rejectedCount[i];
            tally->rejectedSum[i] += scores[i];
        }
    }
}

int decideByTally(const Tally& tally, int* angle);
int decideByClearMajority(const std::vector<OrientationScores>& read, int* angle);

int probeOrientationScored(const CPICT_INFO* image, int* angle, const std::vector<SampleItem>& items) {
    if (items.empty()) {
        *angle = 0;
        return kSuccess;
    }
    Tally tally;
    const int threshold = acceptanceThreshold();
    const int confident = confidentLimit();
    std::vector<OrientationScores> read;
    for (const SampleItem& item : items) {
        OrientationScores scores{};
        if (readInFourOrientations(image, *item.outline, &scores) != kSuccess) return kOutOfMemory;
        countItem(scores, threshold, confident, &tally);
        read.push_back(scores);
    }
    const int decided = decideByTally(tally, angle);
    if (decided != 0) return decided;
    return decideByClearMajority(read, angle);
}

// When the engine accepts too few readings to decide by the tally (letters
// of a face it knows only roughly score above its acceptance threshold in
// every orientation), the readings still compare: the page is decided when
// one orientation reads best for a clear majority of the samples and its
// mean score is clearly the lowest.
int decideByClearMajority(const std::vector<OrientationScores>& read, int* angle) {
    if (static_cast<int>(read.size()) < kMinSamples) return 0;
    std::array<int, 4> best{};
    std::array<long, 4> sums{};
    for (const OrientationScores& scores : read) {
        const auto lowest = std::min_element(scores.begin(), scores.end());
        // A sample reading equally in two orientations tells nothing.
        if (std::count(scores.begin(), scores.end(), *lowest) == 1) ++best[static_cast<std::size_t>(lowest - scores.begin())];
        for (std::size_t i = 0; i < 4; ++i) sums[i] += scores[i];
    }
    const auto winner = static_cast<std::size_t>(std::max_element(best.begin(), best.end()) - best.begin());
    if (best[winner] * kMajorityDenominator < kMajorityNumerator * static_cast<int>(read.size())) return 0;
    const auto count = static_cast<long>(read.size());
    for (std::size_t i = 0; i < 4; ++i) {
        if (i != winner && sums[i] / count - sums[winner] / count < kClearMeanLead) return 0;
    }
    *angle = angleOfOrientation(static_cast<int>(winner));
    return kSuccess;
}

int decideByTally(const Tally& tally, int* angle) {
    if (tally.counted < kMinSamples) return 0;
    auto first = [](const auto& values, auto better) {
        std::size_t chosen = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (better(values[i], values[chosen])) chosen = i;
        return chosen;
    };
    const std::size_t bRej = first(tally.rejectedSum, [](long a, long b) { return a < b; });
    const std::size_t bAcc = first(tally.acceptedSum, [](long a, long b) { return a > b; });
    const std::size_t bWin = first(tally.wins, [](int a, int b) { return a > b; });
    for (std::size_t i = 0; i < tally.wins.size(); ++i)
        if (i != bWin && tally.wins[bWin] < kClearWinFactor * tally.wins[i]) return 0;
    const int nRej = tally.rejectedCount[bRej];
    const int nAcc = tally.acceptedCount[bAcc];
    if (nAcc < nRej) return 0;
    if (bRej == bAcc) {
        if (bWin != bRej && tally.acceptedCount[bRej] >= tally.acceptedCount[bWin]) {
            const int winLead = tally.wins[bWin] - tally.wins[bRej];
            const int acceptedLead = tally.acceptedCount[bRej] - tally.acceptedCount[bWin];
            if (winLead < acceptedLead || tally.mean(bWin) >= tally.mean(bRej)) return 0;
        }
    } else {
        const bool accBacked = bAcc == bWin && tally.mean(bWin) < tally.mean(bRej);
        const bool rejBacked = bRej == bWin && tally.mean(bWin) < tally.mean(bAcc);
        if (!accBacked && !rejBacked) return 0;
    }
    *angle = angleOfOrientation(static_cast<int>(bWin));
    return kSuccess;
}

// Owns an outline list.
struct Samples {
    Outline* head = nullptr;
    ~Samples() { releaseOutlines(&head); }
};

int collectPaperSamples(CPICT_INFO* image, int* angle) {
    const SampleSizes sizes = sampleSizesFor(pageResolution(image));
    const LayoutRect whole{kSampleEdgeMargin, kSampleEdgeMargin, 8 * image->bytesPerRow, image->height};
    Samples samples;
    const int extracted = extractSampleOutlines(&samples.head, image, whole, sizes, 1000000);
    if (extracted == kOutOfMemory) return kOutOfMemory;
    if (extracted != kSuccess || samples.head == nullptr) return 0;
    std::vector<SampleItem> items;
    for (Outline* o = samples.head->next; o != samples.head; o = o->next) {
        const int w = widthOf(*o);
        const int h = heightOf(*o);
        if (!isSquarish(*o, kPaperAspectLimit) || o->pixelCount > kMaxInkShare * w * h) continue;
        items.push_back({o, shapeScore(w, h), std::max(w, h)});
    }
    if (static_cast<int>(items.size()) < kMinSamples) return 0;
    std::stable_sort(items.begin(), items.end(), compareSampleScore);

    int k = 0;
    while (k < static_cast<int>(items.size()) && items[static_cast<std::size_t>(k)].shape < kGoodShape) ++k;
    if (k >= kMaxSamples) {
        RandomTable table{};
        int index = 0;
        rnd521Init(kSampleSeed, table, &index);
        for (int position = kKeptLeaders; position < kMaxSamples; ++position) {
            const auto g = static_cast<int>(rnd521Next(&index, table) % static_cast<std::uint32_t>(k));
            if (g >= kMaxSamples)
                std::swap(items[static_cast<std::size_t>(position)], items[static_cast<std::size_t>(g)]);
        }
        k = kMaxSamples;
    } else if (k < kMinSamples) {
        const int limit = std::min<int>(static_cast<int>(items.size()), kMaxSamples);
        k = 0;
        while (k < limit && items[static_cast<std::size_t>(k)].shape < kFairShape) ++k;
        if (k < kMinSamples) return 0;
    }
    items.resize(static_cast<std::size_t>(k));
    return probeOrientationScored(image, angle, items);
}

}  // namespace

int detectAndRotatePaper(CPICT_INFO* image, bool applyRotation, int* angle) {
    if (image->bits == nullptr) return kOrientationNoBits;
    *angle = 0;
    return finishOrientation(image, applyRotation, angle, collectPaperSamples(image, angle));
}

}  // namespace ostrane
