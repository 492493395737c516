#include "glyph_feature.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>

#include <immintrin.h>

namespace engine {
namespace {

constexpr int kGrid = 32;                  // side of the normalised picture in samples
constexpr int kSuper = 3;                  // sub-samples per side and sample: antialiased edges
constexpr int kZoneStep = kGrid / kFineZones;
constexpr float kPi = 3.14159265f;

// The fine zones whose window (twice the zone step, half overlapping) holds
// a sample coordinate: one or two after each other.
struct ZoneSpan {
    int first = 0, end = 0;
};
constexpr std::array<ZoneSpan, kGrid> kZonesOf = [] {
    std::array<ZoneSpan, kGrid> zones{};
    for (int s = 0; s < kGrid; ++s)
        for (int z = kFineZones - 1; z >= 0; --z)
            if (s >= z * kZoneStep - kZoneStep / 2 && s < z * kZoneStep + kZoneStep + kZoneStep / 2) {
                if (zones[s].end == 0) zones[s].end = z + 1;
                zones[s].first = z;
            }
    return zones;
}();

// A sample's coverage by its count of inked sub-samples.
constexpr std::array<float, kSuper * kSuper + 1> kCoverage = [] {
    std::array<float, kSuper * kSuper + 1> coverage{};
    for (int count = 0; count <= kSuper * kSuper; ++count) coverage[count] = static_cast<float>(count) / (kSuper * kSuper);
    return coverage;
}();

// Ink coverage of the square around the ink box, kGrid samples a side, with a
// one-sample white border so that gradients at the edge are whole.
std::array<float, (kGrid + 2) * (kGrid + 2)> normalisedPicture(const InkImage& image, const BoxRect& ink) {
    std::array<float, (kGrid + 2) * (kGrid + 2)> picture{};
    const float side = static_cast<float>(std::max(ink.width(), ink.height()));
    const float originX = ink.left - (side - ink.width()) / 2.0f;
    const float originY = ink.top - (side - ink.height()) / 2.0f;
    const float step = side / (kGrid * kSuper);
    // The pixel each sub-sample falls on, along each axis; -1 outside the
    // ink box (white). The same for every row or column of samples, so
    // worked out once.
    constexpr int kSamples = kGrid * kSuper;
    std::array<int, kSamples> rows{}, columns{};
    for (int s = 0; s < kSamples; ++s) {
        const int y = static_cast<int>(std::floor(originY + (s + 0.5f) * step));
        rows[s] = y >= ink.top && y <= ink.bottom ? y : -1;
        const int x = static_cast<int>(std::floor(originX + (s + 0.5f) * step));
        columns[s] = x >= ink.left && x <= ink.right ? x : -1;
    }
    for (int v = 0; v < kGrid; ++v) {
        for (int u = 0; u < kGrid; ++u) {
            int count = 0;
            for (int j = 0; j < kSuper; ++j) {
                const int y = rows[v * kSuper + j];
                if (y < 0) continue;
                for (int i = 0; i < kSuper; ++i) {
                    const int x = columns[u * kSuper + i];
                    if (x >= 0 && image.ink(x, y)) ++count;
                }
            }
            picture[(v + 1) * (kGrid + 2) + (u + 1)] = kCoverage[count];
        }
    }
    return picture;
}

// atan2 of the gradients met before, by their bits: the few coverage values
// of the normalised picture give the same gradients again and again, and
// an answer kept is atan2's own.
class GradientAngles {
public:
    float of(float gy, float gx) {
        const std::uint64_t key = std::uint64_t{std::bit_cast<std::uint32_t>(gy)} << 32 | std::bit_cast<std::uint32_t>(gx);
        Entry& entry = entries_[(key * kSpread) >> (64 - kBits)];
        if (entry.key != key) {
            entry.key = key;
            entry.angle = std::atan2(gy, gx);
        }
        return entry.angle;
    }

private:
    static constexpr int kBits = 12;                                  // 4096 entries, 64 kB
    static constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ull;  // 2^64 / golden ratio
    // A key of two zeros (+0, +0) stands for none: such a gradient has no
    // length and is never asked for.
    struct Entry {
        std::uint64_t key = 0;
        float angle = 0;
    };
    std::array<Entry, std::size_t{1} << kBits> entries_{};
};

template <std::size_t N>
void rootAndNormalise(std::array<float, N>& values) {
    float sum = 0;
    for (float& value : values) {
        value = std::sqrt(value);
        sum += value * value;
    }
    if (sum <= 0) return;
    const float scale = 1.0f / std::sqrt(sum);
    for (float& value : values) value *= scale;
}

}  // namespace

GlyphFeature extractFeature(const InkImage& image, const BoxRect& inkBox, float emSize) {
    GlyphFeature feature;
    if (inkBox.isEmpty()) return feature;
    const auto picture = normalisedPicture(image, inkBox);
    constexpr int stride = kGrid + 2;
    auto at = [&](int x, int y) { return picture[y * stride + x]; };

    // Each sample's Sobel gradient is shared between its two nearest
    // orientations and spread over the zones whose window (twice the zone
    // step, half overlapping) holds it, so a one-sample shift changes little.
    std::array<float, kFineSize> fine{};
    static thread_local GradientAngles threadAngles;
    GradientAngles& angles = threadAngles;
    for (int y = 1; y <= kGrid; ++y) {
        for (int x = 1; x <= kGrid; ++x) {
            const float gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x - 1, y) + at(x - 1, y + 1));
            const float gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1)) -
                             (at(x - 1, y - 1) + 2 * at(x, y - 1) + at(x + 1, y - 1));
            const float magnitude = std::sqrt(gx * gx + gy * gy);
            if (magnitude < 1e-3f) continue;
            float angle = angles.of(gy, gx);
            if (angle < 0) angle += kPi;
            const float slot = angle / (kPi / kOrientations);
            const int low = static_cast<int>(slot) % kOrientations;
            const int high = (low + 1) % kOrientations;
            const float share = slot - std::floor(slot);
            const int sx = x - 1, sy = y - 1;
            for (int zy = kZonesOf[sy].first; zy < kZonesOf[sy].end; ++zy) {
                for (int zx = kZonesOf[sx].first; zx < kZonesOf[sx].end; ++zx) {
                    float* zone = &fine[(zy * kFineZones + zx) * kOrientations];
                    zone[low] += magnitude * (1 - share);
                    zone[high] += magnitude * share;
                }
            }
        }
    }
    constexpr int merge = kFineZones / kCoarseZones;
    for (int zy = 0; zy < kFineZones; ++zy)
        for (int zx = 0; zx < kFineZones; ++zx)
            for (int o = 0; o < kOrientations; ++o)
                feature.coarse[((zy / merge) * kCoarseZones + zx / merge) * kOrientations + o] +=
                    fine[(zy * kFineZones + zx) * kOrientations + o];
    feature.fine = fine;
    rootAndNormalise(feature.fine);
    rootAndNormalise(feature.coarse);
    if (emSize > 0) {
        feature.relWidth = inkBox.width() / emSize;
        feature.relHeight = inkBox.height() / emSize;
    }
    return feature;
}

float fineDistance(const GlyphFeature& a, const GlyphFeature& b) {
    float sum = 0;
    for (int i = 0; i < kFineSize; ++i) {
        const float d = a.fine[i] - b.fine[i];
        sum += d * d;
    }
    return sum;
}

namespace {

// References whose distances are added up side by side: two vectors of eight
// lanes, so that one vector's additions wait for the other's less.
constexpr int kLanes = 8;
constexpr int kGroups = 2;
constexpr std::size_t kFeatureFloats = sizeof(GlyphFeature) / sizeof(float);
static_assert(sizeof(GlyphFeature) % sizeof(float) == 0 && offsetof(GlyphFeature, fine) == 0);

// Each lane adds up its reference's squared differences one value after
// the other, as fineDistance does, so every lane has fineDistance's bits.
__attribute__((target("avx2"))) void fineDistancesAvx2(const GlyphFeature& glyph, const GlyphFeature* references,
                                                       const std::uint32_t* indices, std::size_t count, float* distances) {
    const float* base = reinterpret_cast<const float*>(references);
    for (std::size_t first = 0; first < count; first += kGroups * kLanes) {
        // Lanes past the end repeat the first reference and are not kept.
        alignas(32) std::int32_t offsets[kGroups][kLanes];
        for (int g = 0; g < kGroups; ++g)
            for (int lane = 0; lane < kLanes; ++lane) {
                const std::size_t at = first + g * kLanes + lane;
                offsets[g][lane] = static_cast<std::int32_t>(indices[at < count ? at : first] * kFeatureFloats);
            }
        const __m256i lanes0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets[0]));
        const __m256i lanes1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets[1]));
        __m256 sums0 = _mm256_setzero_ps(), sums1 = _mm256_setzero_ps();
        for (int i = 0; i < kFineSize; ++i) {
            const __m256 value = _mm256_set1_ps(glyph.fine[i]);
            const __m256 d0 = _mm256_sub_ps(value, _mm256_i32gather_ps(base + i, lanes0, sizeof(float)));
            const __m256 d1 = _mm256_sub_ps(value, _mm256_i32gather_ps(base + i, lanes1, sizeof(float)));
            sums0 = _mm256_add_ps(sums0, _mm256_mul_ps(d0, d0));
            sums1 = _mm256_add_ps(sums1, _mm256_mul_ps(d1, d1));
        }
        alignas(32) float sums[kGroups][kLanes];
        _mm256_store_ps(sums[0], sums0);
        _mm256_store_ps(sums[1], sums1);
        for (std::size_t at = first; at < std::min(count, first + kGroups * kLanes); ++at)
            distances[at] = sums[(at - first) / kLanes][(at - first) % kLanes];
    }
}

}  // namespace

void fineDistances(const GlyphFeature& glyph, const GlyphFeature* references, std::size_t referenceCount,
                   const std::uint32_t* indices, std::size_t count, float* distances) {
    // Gathered by 32-bit offsets in floats from the first reference.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && referenceCount <= INT_MAX / kFeatureFloats) {
        fineDistancesAvx2(glyph, references, indices, count, distances);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) distances[i] = fineDistance(glyph, references[indices[i]]);
}

float sizePenalty(const GlyphFeature& glyph, const GlyphFeature& reference) {
    if (glyph.relWidth <= 0 || reference.relWidth <= 0) return 0;
    // log(2)^2: a glyph twice or half the expected size costs no more than that.
    constexpr float kLimit = 0.48f;
    const float w = std::log(glyph.relWidth / reference.relWidth);
    const float h = std::log(glyph.relHeight / reference.relHeight);
    return std::min(w * w, kLimit) + std::min(h * h, kLimit);
}

}  // namespace engine
