#include "glyph_feature.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <immintrin.h>

namespace engine {
namespace {

constexpr int kGrid = 32;                  // side of the normalised picture in samples
constexpr int kSuper = 3;                  // sub-samples per side and sample: antialiased edges
constexpr int kZoneStep = kGrid / kFineZones;
constexpr float kPi = 3.14159265f;

// A sample's coverage by its count of inked sub-samples.
constexpr std::array<float, kSuper * kSuper + 1> kCoverage = [] {
    std::array<float, kSuper * kSuper + 1> coverage{};
    for (int count = 0; count <= kSuper * kSuper; ++count) coverage[count] = static_cast<float>(count) / (kSuper * kSuper);
    return coverage;
}();

// Whether this processor has AVX2, asked once.
bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Where each sample column's sub-samples fall on a pixel row.
struct SubSampleColumns {
    // Per sub-sample of a sample and per sample column, the pixel's column.
    alignas(32) std::array<std::array<std::int32_t, kGrid>, kSuper> pixels;
    // Likewise 1 where that pixel lies inside the ink box, else 0.
    alignas(32) std::array<std::array<std::int32_t, kGrid>, kSuper> masks;
};

// Per sample column, its inked sub-samples on one pixel row.
void countRowPortable(const std::uint8_t* row, const SubSampleColumns& columns, std::uint8_t* counts) {
    for (int u = 0; u < kGrid; ++u) {
        int count = 0;
        for (int i = 0; i < kSuper; ++i) count += row[columns.pixels[i][u]] & columns.masks[i][u];
        counts[u] = static_cast<std::uint8_t>(count);
    }
}

// The same, eight sample columns at once: each sub-sample's pixel is read
// with the three bytes after it (which the mask leaves out), so the row
// must have three readable bytes after its last pixel in the box.
__attribute__((target("avx2"))) void countRowAvx2(const std::uint8_t* row, const SubSampleColumns& columns,
                                                  std::uint8_t* counts) {
    constexpr int kLanes = 8;
    static_assert(kGrid % kLanes == 0);
    for (int u = 0; u < kGrid; u += kLanes) {
        __m256i sum = _mm256_setzero_si256();
        for (int i = 0; i < kSuper; ++i) {
            const __m256i pixels = _mm256_load_si256(reinterpret_cast<const __m256i*>(&columns.pixels[i][u]));
            const __m256i masks = _mm256_load_si256(reinterpret_cast<const __m256i*>(&columns.masks[i][u]));
            const __m256i read = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), pixels, 1);
            sum = _mm256_add_epi32(sum, _mm256_and_si256(read, masks));
        }
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(counts + u), _mm_packus_epi16(words, words));
    }
}

// Ink coverage of the square around the ink box, kGrid samples a side, with a
// one-sample white border so that gradients at the edge are whole.
std::array<float, (kGrid + 2) * (kGrid + 2)> normalisedPicture(const InkImage& image, const BoxRect& ink) {
    std::array<float, (kGrid + 2) * (kGrid + 2)> picture{};
    const float side = static_cast<float>(std::max(ink.width(), ink.height()));
    const float originX = ink.left - (side - ink.width()) / 2.0f;
    const float originY = ink.top - (side - ink.height()) / 2.0f;
    const float step = side / (kGrid * kSuper);
    // The pixel each sub-sample falls on, along each axis, the same for
    // every row or column of samples, so worked out once. Outside the ink
    // box all is white: such rows are -1, such columns read the box's first
    // pixel and are masked out.
    constexpr int kSamples = kGrid * kSuper;
    std::array<int, kSamples> rows{};
    SubSampleColumns columns;
    for (int s = 0; s < kSamples; ++s) {
        const int y = static_cast<int>(std::floor(originY + (s + 0.5f) * step));
        rows[s] = y >= ink.top && y <= ink.bottom ? y : -1;
        const int x = static_cast<int>(std::floor(originX + (s + 0.5f) * step));
        const bool inside = x >= ink.left && x <= ink.right;
        columns.pixels[s % kSuper][s / kSuper] = inside ? x : ink.left;
        columns.masks[s % kSuper][s / kSuper] = inside ? 1 : 0;
    }
    const bool avx2 = hasAvx2();
    // Rows read eight columns at once: those with three bytes after the box.
    constexpr std::size_t kBytesAfter = 3;
    // Per sample column, the inked sub-samples of one pixel row; sub-sample
    // rows on the same pixel row (a box smaller than the grid's
    // sub-samples) share it.
    std::array<std::uint8_t, kGrid> rowCounts{};
    int countedRow = -1;
    for (int v = 0; v < kGrid; ++v) {
        std::array<std::uint8_t, kGrid> counts{};
        for (int j = 0; j < kSuper; ++j) {
            const int y = rows[v * kSuper + j];
            if (y < 0) continue;
            if (y != countedRow) {
                const std::size_t rowStart = static_cast<std::size_t>(y) * image.width;
                const bool wide = avx2 && rowStart + ink.right + kBytesAfter < image.pixels.size();
                (wide ? countRowAvx2 : countRowPortable)(&image.pixels[rowStart], columns, rowCounts.data());
                countedRow = y;
            }
            for (int u = 0; u < kGrid; ++u) counts[u] += rowCounts[u];
        }
        for (int u = 0; u < kGrid; ++u) picture[(v + 1) * (kGrid + 2) + (u + 1)] = kCoverage[counts[u]];
    }
    return picture;
}

// Where a gradient's direction falls among the orientations: it is shared
// between orientation low and the next, this share going to the next.
struct OrientationShare {
    int low = 0;
    float share = 0;
};

// The Sobel gradients of the normalised picture's samples, row by row.
struct Gradients {
    static constexpr int kSamples = kGrid * kGrid;
    alignas(16) std::array<float, kSamples> x, y, length;
};

// Per orientation, each sample's share of its gradient (zero where it
// gives none), laid out so that the zones' windows read as vectors: per
// orientation and sample row, the row's samples by the remainder of their
// column divided by the zone step, each remainder's samples with a zero
// before and after (a window reaches half a step beyond the picture). The
// samples of one remainder at one place in eight zones' windows side by
// side lie one after the other.
class OrientationPlanes {
public:
    static constexpr int kPhaseColumns = kFineZones + 2;

    // The kPhaseColumns values of one orientation, sample row and remainder:
    // a zero, the samples of columns remainder + k * kZoneStep, a zero.
    float* phase(int orientation, int sy, int remainder) { return &values_[index(orientation, sy, remainder)]; }
    // The samples of sample row sy at columns z * kZoneStep + offset of the
    // eight zones z, offset from -kZoneStep to 2 * kZoneStep - 1.
    const float* zones(int orientation, int sy, int offset) const {
        const int remainder = (offset + kZoneStep) % kZoneStep;
        return &values_[index(orientation, sy, remainder) + (offset + kZoneStep) / kZoneStep];
    }

private:
    static constexpr int index(int orientation, int sy, int remainder) {
        return ((orientation * kGrid + sy) * kZoneStep + remainder) * kPhaseColumns;
    }
    // Every value is written by the phases before it is read: left uncleared.
    alignas(32) std::array<float, kOrientations * kGrid * kZoneStep * kPhaseColumns> values_;
};

// Per sample, its gradient's length and orientation share, in the order of
// the planes' phases: per sample row and remainder, the row's samples of
// that remainder, so that a phase's eight samples lie side by side.
struct SampleShares {
    static constexpr int kSamples = kGrid * kGrid;
    static constexpr int kPhaseSamples = kGrid / kZoneStep;  // samples of one remainder in a row
    static_assert(kPhaseSamples == OrientationPlanes::kPhaseColumns - 2);
    static constexpr int slot(int sy, int sx) { return (sy * kZoneStep + sx % kZoneStep) * kPhaseSamples + sx / kZoneStep; }
    alignas(32) std::array<float, kSamples> length, share;
    alignas(32) std::array<std::int32_t, kSamples> low;
};

// Gradients shorter than this give no orientation (a flat picture's
// rounding leaves such lengths).
constexpr float kShortestGradient = 1e-3f;

// Writes the planes from the samples' shares: a sample's length times
// 1 - share to orientation low, times share to the next, zero to the
// others and for samples of too short a gradient; eight samples at once,
// the same products as one by one.
[[gnu::always_inline]] inline void fillPlanes(const SampleShares& samples, OrientationPlanes& planes) {
    using Phase = float __attribute__((vector_size(SampleShares::kPhaseSamples * sizeof(float))));
    using Orientations = std::int32_t __attribute__((vector_size(SampleShares::kPhaseSamples * sizeof(std::int32_t))));
    const Phase zero{};
    for (int sy = 0; sy < kGrid; ++sy)
        for (int remainder = 0; remainder < kZoneStep; ++remainder) {
            const int first = (sy * kZoneStep + remainder) * SampleShares::kPhaseSamples;
            Phase length, share;
            Orientations low;
            std::memcpy(&length, &samples.length[first], sizeof length);
            std::memcpy(&share, &samples.share[first], sizeof share);
            std::memcpy(&low, &samples.low[first], sizeof low);
            const auto given = !(length < kShortestGradient);
            const Phase toLow = length * (1 - share), toNext = length * share;
            const Orientations next = (low + 1) % kOrientations;
            for (int o = 0; o < kOrientations; ++o) {
                const Phase values = given ? (low == o ? toLow : next == o ? toNext : zero) : zero;
                float* phase = planes.phase(o, sy, remainder);
                phase[0] = 0;
                std::memcpy(phase + 1, &values, sizeof values);
                phase[OrientationPlanes::kPhaseColumns - 1] = 0;
            }
        }
}

__attribute__((target("avx2"))) void fillPlanesAvx2(const SampleShares& samples, OrientationPlanes& planes) {
    fillPlanes(samples, planes);
}

void fillPlanesPortable(const SampleShares& samples, OrientationPlanes& planes) { fillPlanes(samples, planes); }

// The orientation shares of the gradients met before, by their bits: the
// few coverage values of the normalised picture give the same gradients
// again and again, and an answer kept is the one worked out from atan2.
class GradientAngles {
public:
    // Each sample's gradient is shared between its two nearest
    // orientations. Kept out of line and out of the compiler's
    // interprocedural work: inside, the thread's memo is a plain pointer,
    // where inlined code (or a copy specialised for the one memo it is
    // called on) asked the loader for it again at every sample.
    [[gnu::noipa]] void share(const Gradients& gradients, SampleShares& samples) {
        for (int sy = 0; sy < kGrid; ++sy) {
            for (int sx = 0; sx < kGrid; ++sx) {
                const int sample = sy * kGrid + sx, slot = SampleShares::slot(sy, sx);
                const float length = gradients.length[sample];
                samples.length[slot] = length;
                OrientationShare orientation;
                if (!(length < kShortestGradient)) orientation = of(gradients.y[sample], gradients.x[sample]);
                samples.low[slot] = orientation.low;
                samples.share[slot] = orientation.share;
            }
        }
    }

private:
    OrientationShare of(float gy, float gx) {
        const std::uint64_t key = std::uint64_t{std::bit_cast<std::uint32_t>(gy)} << 32 | std::bit_cast<std::uint32_t>(gx);
        Entry& entry = entries_[(key * kSpread) >> (64 - kBits)];
        if (entry.key != key) {
            entry.key = key;
            float angle = std::atan2(gy, gx);
            if (angle < 0) angle += kPi;
            const float slot = angle / (kPi / kOrientations);
            entry.orientation = {static_cast<int>(slot) % kOrientations, slot - std::floor(slot)};
        }
        return entry.orientation;
    }

    static constexpr int kBits = 12;                                  // 4096 entries, 64 kB
    static constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15ull;  // 2^64 / golden ratio
    // A key of two zeros (+0, +0) stands for none: such a gradient has no
    // length and is never asked for.
    struct Entry {
        std::uint64_t key = 0;
        OrientationShare orientation;
    };
    std::array<Entry, std::size_t{1} << kBits> entries_{};
};

// Each sample's shares spread over the zones whose window (twice the zone
// step, half overlapping) holds it, so a one-sample shift changes little.
// Each zone adds up its window's samples in row order, the same sums in
// every bit whatever the layout: eight zones of a row side by side, the
// samples a zone has none of adding zeros, which change no sum.
[[gnu::always_inline]] inline void spreadOverZones(const OrientationPlanes& planes, std::array<float, kFineSize>& fine) {
    using Zones = float __attribute__((vector_size(kFineZones * sizeof(float))));  // a row of zones side by side
    for (int zy = 0; zy < kFineZones; ++zy) {
        Zones sums[kOrientations] = {};
        for (int sy = std::max(0, zy * kZoneStep - kZoneStep / 2); sy < std::min(kGrid, (zy + 1) * kZoneStep + kZoneStep / 2); ++sy)
            for (int offset = -kZoneStep / 2; offset < kZoneStep + kZoneStep / 2; ++offset)
                for (int o = 0; o < kOrientations; ++o) {
                    Zones samples;
                    std::memcpy(&samples, planes.zones(o, sy, offset), sizeof samples);
                    sums[o] += samples;
                }
        for (int zx = 0; zx < kFineZones; ++zx)
            for (int o = 0; o < kOrientations; ++o) fine[(zy * kFineZones + zx) * kOrientations + o] = sums[o][zx];
    }
}

// The same code with eight lanes to a vector where the processor has them.
__attribute__((target("avx2"))) void spreadOverZonesAvx2(const OrientationPlanes& planes, std::array<float, kFineSize>& fine) {
    spreadOverZones(planes, fine);
}

void spreadOverZonesPortable(const OrientationPlanes& planes, std::array<float, kFineSize>& fine) {
    spreadOverZones(planes, fine);
}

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

    // Each sample's Sobel gradient, four samples of a row at once: the same
    // additions in the same order as one by one, so the same bits.
    static_assert(kGrid % 4 == 0);
    Gradients gradients;
    const __m128 two = _mm_set1_ps(2);
    for (int y = 1; y <= kGrid; ++y) {
        const float* above = &picture[(y - 1) * stride];
        const float* here = &picture[y * stride];
        const float* below = &picture[(y + 1) * stride];
        const int row = (y - 1) * kGrid;
        for (int x = 1; x <= kGrid; x += 4) {
            const __m128 aboveLeft = _mm_loadu_ps(above + x - 1), aboveMiddle = _mm_loadu_ps(above + x),
                         aboveRight = _mm_loadu_ps(above + x + 1);
            const __m128 belowLeft = _mm_loadu_ps(below + x - 1), belowMiddle = _mm_loadu_ps(below + x),
                         belowRight = _mm_loadu_ps(below + x + 1);
            const __m128 hereLeft = _mm_loadu_ps(here + x - 1), hereRight = _mm_loadu_ps(here + x + 1);
            const __m128 gx = _mm_sub_ps(_mm_add_ps(_mm_add_ps(aboveRight, _mm_mul_ps(two, hereRight)), belowRight),
                                         _mm_add_ps(_mm_add_ps(aboveLeft, _mm_mul_ps(two, hereLeft)), belowLeft));
            const __m128 gy = _mm_sub_ps(_mm_add_ps(_mm_add_ps(belowLeft, _mm_mul_ps(two, belowMiddle)), belowRight),
                                         _mm_add_ps(_mm_add_ps(aboveLeft, _mm_mul_ps(two, aboveMiddle)), aboveRight));
            _mm_store_ps(&gradients.x[row + x - 1], gx);
            _mm_store_ps(&gradients.y[row + x - 1], gy);
            _mm_store_ps(&gradients.length[row + x - 1], _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy))));
        }
    }

    SampleShares samples;
    static thread_local GradientAngles threadAngles;
    threadAngles.share(gradients, samples);
    const bool avx2 = hasAvx2();
    OrientationPlanes planes;
    (avx2 ? fillPlanesAvx2 : fillPlanesPortable)(samples, planes);
    std::array<float, kFineSize> fine;
    (avx2 ? spreadOverZonesAvx2 : spreadOverZonesPortable)(planes, fine);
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
constexpr std::size_t kCacheLine = 64;  // bytes

// The eight vectors of rows, each of eight values, as eight vectors of
// columns: column k holds value k of every row.
__attribute__((target("avx2"), always_inline)) inline void transpose(__m256 (&rows)[kLanes]) {
    __m256 pairs[kLanes], quads[kLanes];
    for (int r = 0; r < kLanes; r += 2) {
        pairs[r] = _mm256_unpacklo_ps(rows[r], rows[r + 1]);
        pairs[r + 1] = _mm256_unpackhi_ps(rows[r], rows[r + 1]);
    }
    for (int r = 0; r < kLanes; r += 4) {
        quads[r] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0x44);
        quads[r + 1] = _mm256_shuffle_ps(pairs[r], pairs[r + 2], 0xEE);
        quads[r + 2] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0x44);
        quads[r + 3] = _mm256_shuffle_ps(pairs[r + 1], pairs[r + 3], 0xEE);
    }
    for (int k = 0; k < 4; ++k) {
        rows[k] = _mm256_permute2f128_ps(quads[k], quads[k + 4], 0x20);
        rows[k + 4] = _mm256_permute2f128_ps(quads[k], quads[k + 4], 0x31);
    }
}

// Each lane adds up its reference's squared differences one value after
// the other, as fineDistance does, so every lane has fineDistance's bits.
// Eight values of each of a group's references are read at once and
// turned into eight vectors of one value each.
__attribute__((target("avx2"))) void fineDistancesAvx2(const GlyphFeature& glyph, const GlyphFeature* references,
                                                       const std::uint32_t* indices, std::size_t count, float* distances) {
    for (std::size_t first = 0; first < count; first += kGroups * kLanes) {
        // Lanes past the end repeat the first reference and are not kept.
        const float* values[kGroups][kLanes];
        for (int g = 0; g < kGroups; ++g)
            for (int lane = 0; lane < kLanes; ++lane) {
                const std::size_t at = first + g * kLanes + lane;
                values[g][lane] = references[indices[at < count ? at : first]].fine.data();
            }
        // The next sixteen references' values are asked for while these are
        // compared: a short list's references lie apart in memory.
        for (std::size_t at = first + kGroups * kLanes; at < std::min(count, first + 2 * kGroups * kLanes); ++at) {
            const char* next = reinterpret_cast<const char*>(references[indices[at]].fine.data());
            for (std::size_t offset = 0; offset < kFineSize * sizeof(float); offset += kCacheLine)
                _mm_prefetch(next + offset, _MM_HINT_T0);
        }
        __m256 sums[kGroups] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
        for (int i = 0; i < kFineSize; i += kLanes) {
            for (int g = 0; g < kGroups; ++g) {
                __m256 columns[kLanes];
                for (int lane = 0; lane < kLanes; ++lane) columns[lane] = _mm256_loadu_ps(values[g][lane] + i);
                transpose(columns);
                for (int k = 0; k < kLanes; ++k) {
                    const __m256 d = _mm256_sub_ps(_mm256_set1_ps(glyph.fine[i + k]), columns[k]);
                    sums[g] = _mm256_add_ps(sums[g], _mm256_mul_ps(d, d));
                }
            }
        }
        alignas(32) float lanes[kGroups][kLanes];
        for (int g = 0; g < kGroups; ++g) _mm256_store_ps(lanes[g], sums[g]);
        for (std::size_t at = first; at < std::min(count, first + kGroups * kLanes); ++at)
            distances[at] = lanes[(at - first) / kLanes][(at - first) % kLanes];
    }
}

}  // namespace

void fineDistances(const GlyphFeature& glyph, const GlyphFeature* references, const std::uint32_t* indices,
                   std::size_t count, float* distances) {
    if (hasAvx2()) {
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
