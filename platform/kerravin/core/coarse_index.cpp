#include "coarse_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include <cpuid.h>
#include <immintrin.h>

namespace engine {
namespace {

// References per block of the rotated table: one vector's lanes.
constexpr int kLanes = 8;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
constexpr std::uint32_t kNoReference = UINT32_MAX;  // a block's unused lane

// Principal axes the ordering of references into blocks splits along in
// turn: the first eight hold over half of the references' variance.
constexpr int kOrderingAxes = 8;

// Each reference value is kept as a level of 0 .. kTopLevel (a step is the
// largest reference value over kTopLevel), and a glyph's values likewise:
// the difference of two levels fits a signed byte and the sum of two
// squared differences a signed 16-bit lane, so a block's eight distances in
// levels take a few byte operations per four values.
constexpr int kTopLevel = 127;
constexpr int kValuesPerGroup = 4;  // values of one lane per 32-bit piece of a vector
constexpr int kGroups = kCoarseSize / kValuesPerGroup;
static_assert(kCoarseSize % kValuesPerGroup == 0);
constexpr std::size_t kBlockLevels = std::size_t{kCoarseSize} * kLanes;  // bytes per block

// How much the bound is loosened, in distance units, for float rounding:
// the distances of unit-length features are below 2, and working out the
// bound's terms (and the full distance it is held against) in floats moves
// them by less than 1e-5.
constexpr float kRoundingSlack = 1e-3f;

// The blocks' smallest approximate squared distances are counted in bins of
// 1/128 squared distance units up to 4, to meet the blocks of small
// distances first without sorting them.
constexpr int kBoundBins = 512;
constexpr float kBoundBinsPerUnit = 128;

// Covariance rows taken at most: the axes need not be the best ones, only
// orthonormal, and a sample finds them well enough at a fraction of the cost.
constexpr std::size_t kSampledReferences = 1024;


// Eight running sums in one vector, added up in a fixed order: the same bits
// whichever processor (AVX2 adds all eight at once, others four at a time).
[[gnu::always_inline]] inline float addUpDistance(const float* glyph, const float* reference) {
    static_assert(kCoarseSize % kLanes == 0);
    Lanes sums{};
    for (int i = 0; i < kCoarseSize; i += kLanes) {
        Lanes d, other;
        std::memcpy(&d, glyph + i, sizeof d);
        std::memcpy(&other, reference + i, sizeof other);
        d -= other;
        sums += d * d;
    }
    return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

// Eigenvectors of the symmetric n x n matrix (row-major, destroyed) by
// cyclic Jacobi rotations, as rows, largest eigenvalue first.
std::vector<double> eigenvectors(std::vector<double> matrix, int n) {
    std::vector<double> vectors(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) vectors[i * n + i] = 1;
    auto a = [&](int r, int c) -> double& { return matrix[static_cast<std::size_t>(r) * n + c]; };
    // The rotations keep the vectors orthonormal whenever they stop; more
    // sweeps only make the axes nearer the best ones.
    constexpr int kMaxSweeps = 8;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        double off = 0, all = 0;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) (r == c ? all : off) += a(r, c) * a(r, c);
        if (off <= 1e-12 * (all + off)) break;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                if (a(p, q) == 0) continue;
                const double theta = (a(q, q) - a(p, p)) / (2 * a(p, q));
                const double t = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; ++k) {  // columns p and q
                    const double kp = a(k, p), kq = a(k, q);
                    a(k, p) = c * kp - s * kq;
                    a(k, q) = s * kp + c * kq;
                }
                for (int k = 0; k < n; ++k) {  // rows p and q
                    const double pk = a(p, k), qk = a(q, k);
                    a(p, k) = c * pk - s * qk;
                    a(q, k) = s * pk + c * qk;
                }
                for (int k = 0; k < n; ++k) {  // the vectors are the rows
                    const double pk = vectors[p * n + k], qk = vectors[q * n + k];
                    vectors[p * n + k] = c * pk - s * qk;
                    vectors[q * n + k] = s * pk + c * qk;
                }
            }
        }
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return a(x, x) > a(y, y); });
    std::vector<double> sorted;
    sorted.reserve(vectors.size());
    for (int i : order) sorted.insert(sorted.end(), vectors.begin() + i * n, vectors.begin() + (i + 1) * n);
    return sorted;
}

// The principal axes of the references, largest variance first, stored
// transposed: for each feature value, its weight on every axis.
std::vector<float> principalAxes(const float* coarse, std::size_t count, std::size_t stride) {
    const std::size_t step = std::max<std::size_t>(1, count / kSampledReferences);
    std::vector<double> mean(kCoarseSize, 0.0), covariance(kCoarseSize * kCoarseSize, 0.0);
    std::size_t sampled = 0;
    for (std::size_t r = 0; r < count; r += step, ++sampled)
        for (int i = 0; i < kCoarseSize; ++i) mean[i] += coarse[r * stride + i];
    for (double& m : mean) m /= static_cast<double>(sampled);
    std::vector<double> centred(kCoarseSize);
    for (std::size_t r = 0; r < count; r += step) {
        for (int i = 0; i < kCoarseSize; ++i) centred[i] = coarse[r * stride + i] - mean[i];
        for (int i = 0; i < kCoarseSize; ++i)
            for (int j = 0; j < kCoarseSize; ++j) covariance[i * kCoarseSize + j] += centred[i] * centred[j];
    }
    const std::vector<double> axes = eigenvectors(std::move(covariance), kCoarseSize);
    std::vector<float> transposed(axes.size());
    for (int a = 0; a < kCoarseSize; ++a)
        for (int i = 0; i < kCoarseSize; ++i) transposed[i * kCoarseSize + a] = static_cast<float>(axes[a * kCoarseSize + i]);
    return transposed;
}

// The coordinates of a feature along the axes, by which the references are
// ordered into blocks (any order keeps the result, a good one the speed).
[[gnu::always_inline]] inline void rotate(const float* axes, const float* feature, float* coordinates) {
    Lanes sums[kCoarseSize / kLanes] = {};
    for (int i = 0; i < kCoarseSize; ++i)
        for (int a = 0; a < kCoarseSize / kLanes; ++a) {
            Lanes weights;
            std::memcpy(&weights, axes + i * kCoarseSize + a * kLanes, sizeof weights);
            sums[a] += weights * feature[i];
        }
    std::memcpy(coordinates, sums, sizeof sums);
}

__attribute__((target("avx2"))) void rotateAvx2(const float* axes, const float* features, std::size_t count,
                                                std::size_t stride, float* coordinates) {
    for (std::size_t r = 0; r < count; ++r) rotate(axes, features + r * stride, coordinates + r * kCoarseSize);
}

void rotatePortable(const float* axes, const float* features, std::size_t count, std::size_t stride, float* coordinates) {
    for (std::size_t r = 0; r < count; ++r) rotate(axes, features + r * stride, coordinates + r * kCoarseSize);
}

// Orders references so that near ones share blocks: halves (in whole
// blocks) split at the median of one of the first principal axes, a
// further axis at each depth, down to single blocks. A block whose
// references are alike is left whole more often.
void orderByShape(std::vector<std::uint32_t>::iterator first, std::vector<std::uint32_t>::iterator last,
                  const float* rotated, int depth = 0) {
    const std::ptrdiff_t count = last - first;
    if (count <= kLanes) return;
    const int axis = depth % kOrderingAxes;
    const auto middle = first + ((count / 2 + kLanes - 1) / kLanes) * kLanes;
    std::nth_element(first, middle, last, [&](std::uint32_t x, std::uint32_t y) {
        const float cx = rotated[std::size_t{x} * kCoarseSize + axis], cy = rotated[std::size_t{y} * kCoarseSize + axis];
        return cx != cy ? cx < cy : x < y;
    });
    orderByShape(first, middle, rotated, depth + 1);
    orderByShape(middle, last, rotated, depth + 1);
}

// The short list kept in a heap, farthest on top.
class ShortList {
public:
    explicit ShortList(std::size_t wanted) : wanted_(wanted) { heap_.reserve(wanted); }
    bool full() const { return heap_.size() == wanted_; }
    std::size_t wanted() const { return wanted_; }
    float farthest() const { return farthest_; }
    // A reference not yet offered, in any order: the list keeps the wanted
    // smallest (distance, index) pairs. While the list is not full every
    // allowed reference enters it, so the filter is asked first and the
    // distance worked out only for allowed ones. Inlined into the scans, so
    // that the distance takes the scan's vector width.
    [[gnu::always_inline]] void offer(const float* glyph, const float* reference, std::uint32_t index, const ReferenceFilter& allowed) {
        if (!full()) {
            if (allowed && !allowed(index)) return;
            // Kept in any order until the list is full, then made a heap.
            heap_.emplace_back(addUpDistance(glyph, reference), index);
            if (full()) {
                std::make_heap(heap_.begin(), heap_.end());
                farthest_ = heap_.front().first;
            }
            return;
        }
        const CoarseNeighbour candidate{addUpDistance(glyph, reference), index};
        if (!(candidate < heap_.front())) return;
        if (allowed && !allowed(index)) return;
        replaceFarthest(candidate);
        farthest_ = heap_.front().first;
    }
    std::vector<CoarseNeighbour> sorted() && {
        std::sort(heap_.begin(), heap_.end());
        return std::move(heap_);
    }

private:
    // The farthest leaves for a nearer candidate, which sinks to its place
    // in one pass down the heap (rather than one down and one up).
    void replaceFarthest(const CoarseNeighbour& candidate) {
        const std::size_t count = heap_.size();
        std::size_t at = 0;
        for (std::size_t child = 1; child < count; child = 2 * at + 1) {
            if (child + 1 < count && heap_[child] < heap_[child + 1]) ++child;
            if (!(candidate < heap_[child])) break;
            heap_[at] = heap_[child];
            at = child;
        }
        heap_[at] = candidate;
    }

    std::size_t wanted_;
    std::vector<CoarseNeighbour> heap_;
    float farthest_ = INFINITY;
};

struct Table {
    const float* coarse;          // the references' features, in slot order
    const std::uint32_t* order;   // per slot, the reference's index
    const std::int8_t* levels;    // per block, its lanes' levels (see CoarseIndex::levels_)
    const std::int32_t* norms;    // per slot, the sum of its levels' squares
    const float* errors;          // per slot, how far its levels lie from its values
    float step;                   // the value of one level
    float largestError;           // the largest of errors
    std::size_t blocks;
    std::size_t paddedBlocks;     // blocks of levels and norms: whole groups of kLanes
};

// Blocks with levels: the blocks in whole groups of kLanes, the first pass
// taking eight at a time.
constexpr std::size_t paddedBlockCount(std::size_t blocks) { return (blocks + kLanes - 1) / kLanes * kLanes; }

// The sum of the squares of a feature's levels.
inline std::int32_t squaredLength(const std::int8_t* levels) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCoarseSize; ++i) sum += levels[i] * levels[i];
    return sum;
}

// The level nearest each of a feature's values, within 0 .. kTopLevel (a
// value that is not a number: 0); inverse is 1 / step. Any levels keep the
// bound below; the nearest keep it tight. Eight values at once, each the
// same as value * inverse + 0.5, limited, cut to a whole number.
__attribute__((target("avx2"))) void levelsOf(const float* values, float inverse, std::int8_t* levels) {
    const __m256 scale = _mm256_set1_ps(inverse), half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(kTopLevel + 0.5f);
    for (int i = 0; i < kCoarseSize; i += kLanes) {
        const __m256 level = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(values + i), scale), half);
        // Not above zero, or not a number: level 0.
        const __m256 limited = _mm256_and_ps(_mm256_cmp_ps(level, zero, _CMP_GT_OQ), _mm256_min_ps(level, top));
        const __m256i whole = _mm256_cvttps_epi32(limited);
        const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(whole), _mm256_extracti128_si256(whole, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(levels + i), _mm_packs_epi16(words, words));
    }
}

// How far a feature lies from its levels: the length of the difference,
// rounded up; without bound (infinite) for values that are not numbers.
// With it the triangle inequality bounds the distance of a glyph q with
// levels Q and error e(q) to a reference r with levels R and error e(r)
// from below:
//     |q - r| >= step * |Q - R| - e(q) - e(r)
// The squared differences four at a time, added up one after the other.
__attribute__((target("avx2"))) float levelError(const float* values, const std::int8_t* levels, float step) {
    constexpr int kDoubles = 4;
    const __m256d stepWide = _mm256_set1_pd(step);
    double sum = 0;
    for (int i = 0; i < kCoarseSize; i += kDoubles) {
        std::int32_t group;
        std::memcpy(&group, levels + i, sizeof group);
        const __m256d level = _mm256_cvtepi32_pd(_mm_cvtepi8_epi32(_mm_cvtsi32_si128(group)));
        const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(values + i)), _mm256_mul_pd(stepWide, level));
        alignas(32) double squares[kDoubles];
        _mm256_store_pd(squares, _mm256_mul_pd(d, d));
        for (const double square : squares) sum += square;
    }
    return std::isnan(sum) ? INFINITY : std::nextafter(static_cast<float>(std::sqrt(sum)), INFINITY);
}

// Squared distances in levels of a block's lanes to a glyph's levels, each
// lane's values in groups of four bytes.
__attribute__((target("avx2"), always_inline)) inline __m256i levelDistances(const __m256i* query,
                                                                          const std::int8_t* block) {
    const __m256i ones = _mm256_set1_epi16(1);
    __m256i sums = _mm256_setzero_si256();
    for (int g = 0; g < kGroups; ++g) {
        const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + g * 32));
        const __m256i difference = _mm256_abs_epi8(_mm256_sub_epi8(query[g], levels));
        // Pairs of squares, at most 2 * 127^2: within a signed 16-bit lane.
        const __m256i pairs = _mm256_maddubs_epi16(difference, difference);
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(pairs, ones));
    }
    return sums;
}

// The same sums by the dot-product instruction, which multiplies and adds
// four bytes in one step: |Q - R|^2 = |Q|^2 + |R|^2 - 2 Q.R, whole numbers
// all (at most 64 * 127^2), so the same sums in one instruction per group
// where the differences take three. Its result waits several cycles, so
// the groups are added up in turn into kChains sums that do not wait for
// each other.
__attribute__((target("avx2,avxvnni"), always_inline)) inline __m256i levelDistancesVnni(const __m256i* query,
                                                                                      __m256i queryNorm,
                                                                                      const std::int8_t* block,
                                                                                      const std::int32_t* norms) {
    constexpr int kChains = 4;
    static_assert(kGroups % kChains == 0);
    __m256i sums[kChains];
    for (__m256i& sum : sums) sum = _mm256_setzero_si256();
    for (int g = 0; g < kGroups; ++g) {
        const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + g * 32));
        // Unsigned by signed bytes: every level lies within 0 .. 127.
        sums[g % kChains] = _mm256_dpbusd_avx_epi32(sums[g % kChains], query[g], levels);
    }
    const __m256i products = _mm256_add_epi32(_mm256_add_epi32(sums[0], sums[1]), _mm256_add_epi32(sums[2], sums[3]));
    const __m256i lengths = _mm256_add_epi32(queryNorm, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(norms)));
    return _mm256_sub_epi32(lengths, _mm256_slli_epi32(products, 1));
}

// Per glyph, kept between calls of a thread rather than allocated for each.
struct Scratch {
    std::vector<float> approximate;      // per slot, the squared distance by levels times step^2
    std::vector<std::uint16_t> bins;     // per block, the bin of its smallest approximate distance
    std::vector<std::uint32_t> blocks;   // the blocks by bin, nearest first
};

// Per vector of eight blocks' distances, lane k holding lane k of each,
// the smallest of each block in lane k: three rounds of pairing lanes, no
// round waiting on the one block's minimum before.
__attribute__((target("avx2"), always_inline)) inline __m256 smallestOfEach(const __m256 (&blocks)[kLanes]) {
    __m256 pairs[kLanes / 2], quads[kLanes / 4];
    for (int k = 0; k < kLanes / 2; ++k)
        pairs[k] = _mm256_min_ps(_mm256_unpacklo_ps(blocks[2 * k], blocks[2 * k + 1]),
                                 _mm256_unpackhi_ps(blocks[2 * k], blocks[2 * k + 1]));
    for (int k = 0; k < kLanes / 4; ++k)
        quads[k] = _mm256_min_ps(_mm256_shuffle_ps(pairs[2 * k], pairs[2 * k + 1], 0x44),
                                 _mm256_shuffle_ps(pairs[2 * k], pairs[2 * k + 1], 0xEE));
    return _mm256_min_ps(_mm256_permute2f128_ps(quads[0], quads[1], 0x20), _mm256_permute2f128_ps(quads[0], quads[1], 0x31));
}

// The lanes of a block (a bit each) whose lower bound lies within reach:
// step * |Q - R| <= reach + e(r), reach holding the rest (see levelError),
// compared squared.
__attribute__((target("avx2"), always_inline)) inline unsigned lanesWithinReach(const float* approximate,
                                                                             const float* errors, float reach) {
    const __m256 laneReach = _mm256_add_ps(_mm256_set1_ps(reach), _mm256_loadu_ps(errors));
    const __m256 within = _mm256_cmp_ps(_mm256_loadu_ps(approximate), _mm256_mul_ps(laneReach, laneReach), _CMP_LE_OQ);
    return static_cast<unsigned>(_mm256_movemask_ps(within));
}

// Eight blocks' approximate distances from the sums of their lanes' squared
// differences in levels, kept per slot, and each block's bin: that of its
// smallest, whose lower edge is not above it.
__attribute__((target("avx2"), always_inline)) inline void takeBlocks(const __m256i (&levelSums)[kLanes],
                                                                   __m256 stepSquared, float* approximate,
                                                                   std::uint16_t* bins) {
    __m256 sums[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        sums[k] = _mm256_mul_ps(_mm256_cvtepi32_ps(levelSums[k]), stepSquared);
        _mm256_storeu_ps(approximate + k * kLanes, sums[k]);
    }
    const __m256 scaled = _mm256_mul_ps(smallestOfEach(sums), _mm256_set1_ps(kBoundBinsPerUnit));
    const __m256i eight = _mm256_cvttps_epi32(_mm256_min_ps(scaled, _mm256_set1_ps(kBoundBins - 1.0f)));
    // The eight bins as 16-bit values, in the lower half.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(eight, eight), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bins), _mm256_castsi256_si128(packed));
}

// Every block taken (see takeBlocks), eight at a time (the tables hold whole
// groups of eight), by either way of adding up the squares: the same sums.
__attribute__((target("avx2"))) void approximateBlocks(const __m256i* query, __m256i, const Table& table,
                                                       __m256 stepSquared, float* approximate, std::uint16_t* bins) {
    for (std::size_t b = 0; b < table.blocks; b += kLanes) {
        __m256i sums[kLanes];
        for (int k = 0; k < kLanes; ++k) sums[k] = levelDistances(query, table.levels + (b + k) * kBlockLevels);
        takeBlocks(sums, stepSquared, approximate + b * kLanes, bins + b);
    }
}

__attribute__((target("avx2,avxvnni"))) void approximateBlocksVnni(const __m256i* query, __m256i queryNorm,
                                                                   const Table& table, __m256 stepSquared,
                                                                   float* approximate, std::uint16_t* bins) {
    for (std::size_t b = 0; b < table.blocks; b += kLanes) {
        __m256i sums[kLanes];
        for (int k = 0; k < kLanes; ++k)
            sums[k] = levelDistancesVnni(query, queryNorm, table.levels + (b + k) * kBlockLevels,
                                         table.norms + (b + k) * kLanes);
        takeBlocks(sums, stepSquared, approximate + b * kLanes, bins + b);
    }
}

// The blocks in the order of their bins (of one bin, by number): a
// counting sort. Neighbouring blocks often share a bin, so the counts are
// kept in kCounters interleaved tables, which do not wait for each other.
void orderByBin(const std::uint16_t* bins, std::size_t count, std::uint32_t* blocks) {
    constexpr std::size_t kCounters = 4;
    std::array<std::array<std::uint32_t, kBoundBins>, kCounters> counts{};
    for (std::size_t b = 0; b < count; ++b) ++counts[b % kCounters][bins[b]];
    std::array<std::uint32_t, kBoundBins> starts;
    std::uint32_t start = 0;
    for (int bin = 0; bin < kBoundBins; ++bin) {
        starts[bin] = start;
        for (const auto& counted : counts) start += counted[bin];
    }
    for (std::size_t b = 0; b < count; ++b) blocks[starts[bins[b]]++] = static_cast<std::uint32_t>(b);
}

// Whether this processor has the dot product of bytes on AVX2 vectors
// (CPUID leaf 7, sub-leaf 1, EAX bit 4), asked directly: not every compiler
// knows the feature by name.
bool dotProducts() {
    static const bool vnni = [] {
        constexpr unsigned kAvxVnniBit = 1u << 4;
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid_count(7, 1, &eax, &ebx, &ecx, &edx) != 0 && (eax & kAvxVnniBit) != 0;
    }();
    return vnni;
}

// Asks for a reference's values ahead of their comparison.
inline void prefetchValues(const float* values) {
    constexpr std::size_t kLine = 64;
    for (std::size_t at = 0; at < kCoarseSize * sizeof(float); at += kLine)
        _mm_prefetch(reinterpret_cast<const char*>(values) + at, _MM_HINT_T0);
}

// Every reference's distance by levels, then the blocks nearest first, each
// reference compared in full unless its lower bound (see levelError) lies
// beyond the farthest of the short list so far. Once a block's smallest
// bound is beyond it, so are all blocks after it. What is left out is
// farther than the short list's farthest at the end, so the list is what
// comparing every reference keeps.
__attribute__((target("avx2"))) void scanAvx2(const float* glyph, const Table& table, ShortList& nearest,
                                              const ReferenceFilter& allowed) {
    alignas(32) std::int8_t glyphLevels[kCoarseSize];
    const float inverse = 1 / table.step;
    levelsOf(glyph, inverse, glyphLevels);
    const float glyphError = levelError(glyph, glyphLevels, table.step);
    __m256i query[kGroups];
    for (int g = 0; g < kGroups; ++g) {
        std::int32_t group;
        std::memcpy(&group, glyphLevels + g * kValuesPerGroup, sizeof group);
        query[g] = _mm256_set1_epi32(group);
    }
    const __m256i queryNorm = _mm256_set1_epi32(squaredLength(glyphLevels));

    static thread_local Scratch threadScratch;
    // Taken once: a thread's own object is looked up through the loader,
    // and the loops below call out (the filter, the list's allocations).
    Scratch& scratch = threadScratch;
    scratch.approximate.resize(table.paddedBlocks * kLanes);
    scratch.bins.resize(table.paddedBlocks);
    scratch.blocks.resize(table.blocks);
    float* const approximate = scratch.approximate.data();
    std::uint16_t* const bins = scratch.bins.data();
    std::uint32_t* const blocks = scratch.blocks.data();
    const __m256 stepSquared = _mm256_set1_ps(table.step * table.step);
    (dotProducts() ? approximateBlocksVnni : approximateBlocks)(query, queryNorm, table, stepSquared, approximate, bins);
    orderByBin(bins, table.blocks, blocks);

    for (std::size_t i = 0; i < table.blocks; ++i) {
        const std::size_t first = std::size_t{blocks[i]} * kLanes;  // the block's first slot
        const float reach = std::sqrt(nearest.farthest()) + glyphError + kRoundingSlack;
        const float blockReach = reach + table.largestError;
        if (bins[blocks[i]] / kBoundBinsPerUnit > blockReach * blockReach) break;
        // The values of the next block's lanes within reach so far (the
        // reach only narrows) are asked for while this block's are compared:
        // the comparisons wait for memory more than they work.
        if (i + 1 < table.blocks) {
            const std::size_t next = std::size_t{blocks[i + 1]} * kLanes;
            for (unsigned lanes = lanesWithinReach(approximate + next, table.errors + next, reach); lanes != 0; lanes &= lanes - 1)
                prefetchValues(table.coarse + (next + __builtin_ctz(lanes)) * kCoarseSize);
        }
        for (unsigned lanes = lanesWithinReach(approximate + first, table.errors + first, reach); lanes != 0; lanes &= lanes - 1) {
            const std::size_t slot = first + __builtin_ctz(lanes);
            if (table.order[slot] != kNoReference)
                nearest.offer(glyph, table.coarse + slot * kCoarseSize, table.order[slot], allowed);
        }
    }
}

// Whether this processor takes the fast scan: AVX2.
bool fastScan() {
    static const bool fast = __builtin_cpu_supports("avx2");
    return fast;
}

// Without AVX2: every reference compared in full, which
// keeps the same.
void scanPortable(const float* glyph, const Table& table, ShortList& nearest, const ReferenceFilter& allowed) {
    for (std::size_t slot = 0; slot < table.blocks * kLanes; ++slot)
        if (table.order[slot] != kNoReference) nearest.offer(glyph, table.coarse + slot * kCoarseSize, table.order[slot], allowed);
}

// The listed references offered one by one (see nearestAmong), by the
// vector width of the processor: the same distances either way.
[[gnu::always_inline]] inline void offerListed(const float* glyph, const float* coarse, const std::uint32_t* slots,
                                               std::span<const std::uint32_t> references, ShortList& nearest) {
    for (const std::uint32_t r : references) nearest.offer(glyph, coarse + std::size_t{slots[r]} * kCoarseSize, r, {});
}

__attribute__((target("avx2"))) void offerListedAvx2(const float* glyph, const float* coarse, const std::uint32_t* slots,
                                                     std::span<const std::uint32_t> references, ShortList& nearest) {
    offerListed(glyph, coarse, slots, references, nearest);
}

void offerListedPortable(const float* glyph, const float* coarse, const std::uint32_t* slots,
                         std::span<const std::uint32_t> references, ShortList& nearest) {
    offerListed(glyph, coarse, slots, references, nearest);
}

}  // namespace

float coarseDistance(const float* glyph, const float* reference) { return addUpDistance(glyph, reference); }

CoarseIndex::CoarseIndex(const std::vector<float>& coarse) : CoarseIndex(coarse.data(), coarse.size() / kCoarseSize, kCoarseSize) {}

namespace {

// What the tables' layout depends on; a change of any makes stored tables
// unfit. Levels are worked out only where the fast scan reads them.
struct TablesHeader {
    std::uint32_t layout[4] = {3, kCoarseSize, kLanes, kOrderingAxes};
    std::uint32_t withLevels = 0;
    std::uint32_t padding = 0;  // the counts at whole eight bytes, no byte left unwritten
    std::uint64_t count = 0;
    std::uint64_t blocks = 0;
    float step = 0;
    float largestError = 0;
};

// Where each array lies in the tables of a number of blocks: after the
// header, each at a multiple of kTablesAlignment, of no length without levels.
struct TablesLayout {
    std::size_t order, coarse, errors, norms, levels, size;

    TablesLayout(std::size_t blocks, bool withLevels) {
        const auto after = [](std::size_t offset, std::size_t bytes) {
            constexpr std::size_t kAlignment = CoarseIndex::kTablesAlignment;
            return (offset + bytes + kAlignment - 1) / kAlignment * kAlignment;
        };
        const std::size_t slots = blocks * kLanes;
        const std::size_t paddedSlots = withLevels ? paddedBlockCount(blocks) * kLanes : 0;
        order = after(0, sizeof(TablesHeader));
        coarse = after(order, slots * sizeof(std::uint32_t));
        errors = after(coarse, slots * kCoarseSize * sizeof(float));
        norms = after(errors, (withLevels ? slots : 0) * sizeof(float));
        levels = after(norms, paddedSlots * sizeof(std::int32_t));
        size = levels + paddedSlots * kCoarseSize;
    }
};

}  // namespace

CoarseIndex::CoarseIndex(const float* coarse, std::size_t count, std::size_t stride) : count_(count) {
    if (count_ == 0) return;
    const std::vector<float> axes = principalAxes(coarse, count_, stride);
    // Every value is written before it is read: left uncleared.
    const std::unique_ptr<float[]> rotated(new float[count_ * kCoarseSize]);
    (fastScan() ? rotateAvx2 : rotatePortable)(axes.data(), coarse, count_, stride, rotated.get());
    const std::size_t blocks = (count_ + kLanes - 1) / kLanes;
    std::vector<std::uint32_t> order;
    order.reserve(blocks * kLanes);
    for (std::size_t r = 0; r < count_; ++r) order.push_back(static_cast<std::uint32_t>(r));
    order.resize(blocks * kLanes, kNoReference);
    orderByShape(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count_), rotated.get());
    takeValues(order, coarse, stride);
}

void CoarseIndex::takeValues(const std::vector<std::uint32_t>& order, const float* coarse, std::size_t stride) {
    TablesHeader header;
    header.withLevels = fastScan();
    header.count = count_;
    header.blocks = order.size() / kLanes;
    const TablesLayout layout(header.blocks, header.withLevels);
    // Built in memory of their own, which the index holds.
    const auto built = std::make_shared<std::vector<char>>(layout.size);
    char* const tables = built->data();
    std::memcpy(tables + layout.order, order.data(), order.size() * sizeof(std::uint32_t));
    auto* const values = reinterpret_cast<float*>(tables + layout.coarse);
    for (std::size_t slot = 0; slot < count_; ++slot)
        std::memcpy(values + slot * kCoarseSize, coarse + std::size_t{order[slot]} * stride, kCoarseSize * sizeof(float));

    if (header.withLevels) {
        float largest = 0;
        for (std::size_t i = 0; i < order.size() * kCoarseSize; ++i)
            if (values[i] > largest && std::isfinite(values[i])) largest = values[i];
        header.step = (largest > 0 ? largest : 1.0f) / kTopLevel;
        const float inverse = 1 / header.step;
        const std::size_t paddedSlots = paddedBlockCount(header.blocks) * kLanes;
        auto* const errors = reinterpret_cast<float*>(tables + layout.errors);
        auto* const norms = reinterpret_cast<std::int32_t*>(tables + layout.norms);
        auto* const allLevels = reinterpret_cast<std::int8_t*>(tables + layout.levels);
        for (std::size_t slot = 0; slot < paddedSlots; ++slot) {
            std::int8_t levels[kCoarseSize];
            if (slot < order.size() && order[slot] != kNoReference) {
                levelsOf(values + slot * kCoarseSize, inverse, levels);
                // A value that is not a number has no bound: the reference is
                // compared in full, and no block is left out.
                errors[slot] = levelError(values + slot * kCoarseSize, levels, header.step);
                header.largestError = std::max(header.largestError, errors[slot]);
            } else {
                // Unused lanes lie far from every glyph and are never compared.
                std::fill(std::begin(levels), std::end(levels), std::int8_t{kTopLevel});
            }
            norms[slot] = squaredLength(levels);
            std::int8_t* block = allLevels + slot / kLanes * kBlockLevels + slot % kLanes * kValuesPerGroup;
            for (int g = 0; g < kGroups; ++g)
                std::memcpy(block + g * kLanes * kValuesPerGroup, levels + g * kValuesPerGroup, kValuesPerGroup);
        }
    }
    std::memcpy(tables, &header, sizeof header);
    view(*built, built);
}

void CoarseIndex::view(std::span<const char> tables, std::shared_ptr<const void> memory) {
    TablesHeader header;
    std::memcpy(&header, tables.data(), sizeof header);
    const TablesLayout layout(header.blocks, header.withLevels);
    count_ = header.count;
    blocks_ = header.blocks;
    order_ = reinterpret_cast<const std::uint32_t*>(tables.data() + layout.order);
    // Tables read from outside are checked after this: an index out of
    // range is left out here, and such tables are not taken.
    slots_.assign(count_, 0);
    for (std::size_t slot = 0; slot < count_; ++slot)
        if (const std::uint32_t r = order_[slot]; r < count_) slots_[r] = static_cast<std::uint32_t>(slot);
    coarse_ = reinterpret_cast<const float*>(tables.data() + layout.coarse);
    errors_ = reinterpret_cast<const float*>(tables.data() + layout.errors);
    norms_ = reinterpret_cast<const std::int32_t*>(tables.data() + layout.norms);
    levels_ = reinterpret_cast<const std::int8_t*>(tables.data() + layout.levels);
    step_ = header.step;
    largestError_ = header.largestError;
    tables_ = tables;
    memory_ = std::move(memory);
}

std::optional<CoarseIndex> CoarseIndex::fromTables(std::size_t count, std::span<const char> tables,
                                                   std::shared_ptr<const void> memory) {
    TablesHeader header;
    const TablesHeader expected;
    if (count == 0 || tables.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, tables.data(), sizeof header);
    const std::size_t blocks = (count + kLanes - 1) / kLanes;
    // Levels only where the fast scan reads them, and there always.
    if (std::memcmp(header.layout, expected.layout, sizeof header.layout) != 0 || header.count != count ||
        header.blocks != blocks || header.withLevels != std::uint32_t{fastScan()} ||
        TablesLayout(blocks, header.withLevels).size != tables.size() ||
        reinterpret_cast<std::uintptr_t>(tables.data()) % alignof(float) != 0)
        return std::nullopt;
    CoarseIndex index;
    index.view(tables, std::move(memory));
    // Every reference in exactly one of the first count slots, the rest
    // unused: an index out of range is never answered.
    std::vector<bool> seen(count, false);
    for (std::size_t slot = 0; slot < blocks * kLanes; ++slot) {
        const std::uint32_t r = index.order_[slot];
        if (slot >= count ? r != kNoReference : r >= count || seen[r]) return std::nullopt;
        if (slot < count) seen[r] = true;
    }
    return index;
}

// Chosen by hand rather than by the compiler's function clones: those are
// resolved by the loader, which warns where the engine libraries that
// share this code bind to each other's copy.
std::vector<CoarseNeighbour> CoarseIndex::nearest(const float* glyph, std::size_t wanted, const ReferenceFilter& allowed) const {
    ShortList nearest(wanted);
    if (wanted == 0 || count_ == 0) return std::move(nearest).sorted();
    const Table table{coarse_, order_, levels_, norms_, errors_, step_, largestError_, blocks_, paddedBlockCount(blocks_)};
    (fastScan() ? scanAvx2 : scanPortable)(glyph, table, nearest, allowed);
    return std::move(nearest).sorted();
}

std::vector<CoarseNeighbour> CoarseIndex::nearestAmong(const float* glyph, std::span<const std::uint32_t> references,
                                                       std::size_t wanted) const {
    ShortList nearest(wanted);
    if (wanted == 0) return std::move(nearest).sorted();
    (fastScan() ? offerListedAvx2 : offerListedPortable)(glyph, coarse_, slots_.data(), references, nearest);
    return std::move(nearest).sorted();
}

}  // namespace engine
