#include "coarse_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include <immintrin.h>

namespace engine {
namespace {

// References per block of the rotated table: one vector's lanes.
constexpr int kLanes = 8;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));
constexpr std::uint32_t kNoReference = UINT32_MAX;  // a block's unused lane

// Axes added up between two looks at whether a block is still within reach:
// the first eight hold over half of the references' variance, and one vector
// add per axis makes a look cheap next to the distance it may save.
constexpr int kAxesPerStep = 8;
constexpr int kSteps = kCoarseSize / kAxesPerStep;
static_assert(kCoarseSize % kAxesPerStep == 0);
// One step of a block: the lanes' coordinates along the step's axes, as
// half floats (half the memory to read, and all blocks fit a core's cache).
using Half = std::uint16_t;
constexpr std::size_t kStepValues = std::size_t{kAxesPerStep} * kLanes;

// How far a squared distance worked out from the half floats may lie from
// the whole squared distance: half floats keep each coordinate within 2^-11
// of itself, a feature's coordinates within 2^-11 of its unit length, which
// moves a squared distance (below 2) by less than 2 * sqrt(2) * 2^-11 =
// 1.4e-3; float rounding adds below 1e-4.
constexpr float kRoundingSlack = 2e-3f;

// The blocks' smallest bounds after the first step are counted in bins of
// 1/128 squared distance units up to 4, to meet blocks of small bounds first
// without sorting them.
constexpr int kBoundBins = 512;
constexpr float kBoundBinsPerUnit = 128;

// Blocks followed along the further axes together: enough for their work
// to overlap, few enough that the reach, which tightens between chunks,
// soon comes near.
constexpr std::size_t kChunk = 32;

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

// The coordinates of a feature along the axes (float rounding moves them
// by less than 1e-5, well inside kRoundingSlack).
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
// blocks) split at the median of one of the first-step axes, a further
// axis at each depth, down to single blocks. A block whose references are
// alike is left whole more often.
void orderByShape(std::vector<std::uint32_t>::iterator first, std::vector<std::uint32_t>::iterator last,
                  const float* rotated, int depth = 0) {
    const std::ptrdiff_t count = last - first;
    if (count <= kLanes) return;
    const int axis = depth % kAxesPerStep;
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
    // distance worked out only for allowed ones.
    void offer(const float* glyph, const float* reference, std::uint32_t index, const ReferenceFilter& allowed) {
        if (!full()) {
            if (allowed && !allowed(index)) return;
            heap_.emplace_back(addUpDistance(glyph, reference), index);
            std::push_heap(heap_.begin(), heap_.end());
            if (full()) farthest_ = heap_.front().first;
            return;
        }
        const CoarseNeighbour candidate{addUpDistance(glyph, reference), index};
        if (!(candidate < heap_.front())) return;
        if (allowed && !allowed(index)) return;
        std::pop_heap(heap_.begin(), heap_.end());
        heap_.back() = candidate;
        std::push_heap(heap_.begin(), heap_.end());
        farthest_ = heap_.front().first;
    }
    std::vector<CoarseNeighbour> sorted() && {
        std::sort_heap(heap_.begin(), heap_.end());
        return std::move(heap_);
    }

private:
    std::size_t wanted_;
    std::vector<CoarseNeighbour> heap_;
    float farthest_ = INFINITY;
};

struct Table {
    const float* coarse;          // the references' features, in slot order
    const float* rotatedAxes;     // see principalAxes
    const Half* heads;            // per block, its first step (see CoarseIndex::heads_)
    const Half* tails;            // per block, its further steps
    const std::uint32_t* order;   // per slot, the reference's index
    std::size_t blocks;
};

// Adds the squared differences along one step's axes of a block's lanes.
__attribute__((target("avx2,f16c"), always_inline)) inline __m256 addUpStep(const __m256* query, const Half* step,
                                                                           __m256 sums) {
    for (int a = 0; a < kAxesPerStep; ++a) {
        const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(step + a * kLanes));
        const __m256 d = _mm256_sub_ps(query[a], _mm256_cvtph_ps(half));
        sums = _mm256_add_ps(sums, _mm256_mul_ps(d, d));
    }
    return sums;
}

// A reference within reach after all steps: its squared distance from the
// half floats and its slot.
using Candidate = std::pair<float, std::uint32_t>;

// Per glyph, kept between calls of a thread rather than allocated for each.
struct Scratch {
    std::vector<float> sums;             // per slot, the squared distance along the first step's axes
    std::vector<std::uint16_t> bins;     // per block, the bin of its smallest sum
    std::vector<std::uint32_t> blocks;   // the blocks by bin, nearest first
    std::vector<Candidate> nearest;      // heap of the wanted nearest allowed candidates, farthest on top
    std::vector<Candidate> candidates;   // every allowed candidate once within reach
};

// The bin of a smallest sum; its lower edge is not above the sum.
__attribute__((target("avx2"), always_inline)) inline int binOf(__m256 sums) {
    __m128 least = _mm_min_ps(_mm256_castps256_ps128(sums), _mm256_extractf128_ps(sums, 1));
    least = _mm_min_ps(least, _mm_movehl_ps(least, least));
    least = _mm_min_ss(least, _mm_shuffle_ps(least, least, 1));
    return static_cast<int>(std::min(_mm_cvtss_f32(least) * kBoundBinsPerUnit, kBoundBins - 1.0f));
}

// The squared distance along the first axes, a lower bound of the whole
// distance, for every reference; then the blocks nearest bound first, each
// followed along further axes only while a lane is still within reach of
// the wanted nearest so far (by the half floats): the farthest of them plus
// twice the rounding slack. Every allowed reference of the short list comes
// within reach, and only those within reach at the end, the few near ones,
// are compared in full. Once a block's smallest bound is beyond reach, so
// are all blocks after it.
__attribute__((target("avx2,f16c"))) void scanAvx2(const float* glyph, const Table& table, ShortList& nearest,
                                                   const ReferenceFilter& allowed) {
    alignas(32) float glyphRotated[kCoarseSize];
    rotate(table.rotatedAxes, glyph, glyphRotated);
    __m256 query[kCoarseSize];
    for (int a = 0; a < kCoarseSize; ++a) query[a] = _mm256_set1_ps(glyphRotated[a]);

    static thread_local Scratch threadScratch;
    // Taken once: a thread's own object is looked up through the loader,
    // and the loops below call out (the filter, the heap's allocations).
    Scratch& scratch = threadScratch;
    scratch.sums.resize(table.blocks * kLanes);
    scratch.bins.resize(table.blocks);
    scratch.blocks.resize(table.blocks);
    float* const firstSums = scratch.sums.data();
    std::uint16_t* const bins = scratch.bins.data();
    std::uint32_t* const blocks = scratch.blocks.data();
    std::array<std::uint32_t, kBoundBins + 1> starts{};  // blocks per bin, counted from 1, then each bin's start
    for (std::size_t b = 0; b < table.blocks; ++b) {
        const __m256 sums = addUpStep(query, table.heads + b * kStepValues, _mm256_setzero_ps());
        _mm256_storeu_ps(firstSums + b * kLanes, sums);
        const int bin = binOf(sums);
        bins[b] = static_cast<std::uint16_t>(bin);
        ++starts[bin + 1];
    }
    for (int bin = 0; bin < kBoundBins; ++bin) starts[bin + 1] += starts[bin];
    for (std::size_t b = 0; b < table.blocks; ++b) blocks[starts[bins[b]]++] = static_cast<std::uint32_t>(b);

    std::vector<Candidate>& kept = scratch.nearest;
    std::vector<Candidate>& candidates = scratch.candidates;
    kept.clear();
    candidates.clear();
    const std::size_t wanted = nearest.wanted();
    float within = INFINITY;  // the reach
    // The blocks within reach of a chunk, step by step: each step's blocks
    // are independent of each other, so their work and their reads of
    // memory overlap, and no block's end is a branch of its own.
    __m256 pendingSums[kChunk];
    std::uint32_t pendingBlocks[kChunk];
    unsigned pendingLanes[kChunk];
    for (std::size_t first = 0; first < table.blocks; first += kChunk) {
        const std::size_t last = std::min(first + kChunk, table.blocks);
        const __m256 reach = _mm256_set1_ps(within);
        std::size_t pending = 0;
        bool beyond = false;  // a block's smallest bound beyond reach: so are all later ones
        for (std::size_t i = first; i < last; ++i) {
            const std::uint32_t b = blocks[i];
            if (bins[b] / kBoundBinsPerUnit > within) {
                beyond = true;
                break;
            }
            const __m256 sums = _mm256_loadu_ps(firstSums + b * kLanes);
            const unsigned lanes = _mm256_movemask_ps(_mm256_cmp_ps(sums, reach, _CMP_LE_OQ));
            pendingSums[pending] = sums;
            pendingBlocks[pending] = b;
            pendingLanes[pending] = lanes;
            pending += lanes != 0;
        }
        for (int step = 1; pending != 0 && step < kSteps; ++step) {
            std::size_t still = 0;
            for (std::size_t k = 0; k < pending; ++k) {
                const std::uint32_t b = pendingBlocks[k];
                const __m256 sums = addUpStep(query + step * kAxesPerStep,
                                              table.tails + (b * (kSteps - 1) + step - 1) * kStepValues, pendingSums[k]);
                const unsigned lanes = pendingLanes[k] & _mm256_movemask_ps(_mm256_cmp_ps(sums, reach, _CMP_LE_OQ));
                pendingSums[still] = sums;
                pendingBlocks[still] = b;
                pendingLanes[still] = lanes;
                still += lanes != 0;
            }
            pending = still;
        }
        for (std::size_t k = 0; k < pending; ++k) {
            alignas(32) float distances[kLanes];
            _mm256_store_ps(distances, pendingSums[k]);
            for (unsigned lanes = pendingLanes[k]; lanes != 0; lanes &= lanes - 1) {
                const int lane = __builtin_ctz(lanes);
                const auto slot = static_cast<std::uint32_t>(pendingBlocks[k] * kLanes + lane);
                const std::uint32_t r = table.order[slot];
                if (r == kNoReference || !(distances[lane] <= within) || (allowed && !allowed(r))) continue;
                const Candidate candidate{distances[lane], slot};
                candidates.push_back(candidate);
                if (kept.size() < wanted) {
                    kept.push_back(candidate);
                    std::push_heap(kept.begin(), kept.end());
                } else if (candidate < kept.front()) {
                    std::pop_heap(kept.begin(), kept.end());
                    kept.back() = candidate;
                    std::push_heap(kept.begin(), kept.end());
                } else {
                    continue;
                }
                if (kept.size() == wanted) within = kept.front().first + 2 * kRoundingSlack;
            }
        }
        if (beyond) break;
    }
    for (const Candidate& candidate : candidates)
        if (candidate.first <= within)
            nearest.offer(glyph, table.coarse + std::size_t{candidate.second} * kCoarseSize, table.order[candidate.second], {});
}

// The lanes of a block's step as half floats, rounded to nearest.
__attribute__((target("avx2,f16c"))) void storeHalves(const float* values, Half* halves) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves),
                     _mm256_cvtps_ph(_mm256_loadu_ps(values), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// Whether this processor takes the fast scan: AVX2 and half floats.
bool fastScan() {
    static const bool fast = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
    return fast;
}

// Without AVX2 and half floats: every reference compared in full, which
// keeps the same.
void scanPortable(const float* glyph, const Table& table, ShortList& nearest, const ReferenceFilter& allowed) {
    for (std::size_t slot = 0; slot < table.blocks * kLanes; ++slot)
        if (table.order[slot] != kNoReference) nearest.offer(glyph, table.coarse + slot * kCoarseSize, table.order[slot], allowed);
}

}  // namespace

float coarseDistance(const float* glyph, const float* reference) { return addUpDistance(glyph, reference); }

CoarseIndex::CoarseIndex(const std::vector<float>& coarse) : CoarseIndex(coarse.data(), coarse.size() / kCoarseSize, kCoarseSize) {}

CoarseIndex::CoarseIndex(const float* coarse, std::size_t count, std::size_t stride) : count_(count) {
    if (count_ == 0) return;
    axes_ = principalAxes(coarse, count_, stride);
    // Every value is written before it is read: left uncleared.
    const std::unique_ptr<float[]> rotated(new float[count_ * kCoarseSize]);
    (fastScan() ? rotateAvx2 : rotatePortable)(axes_.data(), coarse, count_, stride, rotated.get());
    const std::size_t blocks = (count_ + kLanes - 1) / kLanes;
    order_.reserve(blocks * kLanes);
    for (std::size_t r = 0; r < count_; ++r) order_.push_back(static_cast<std::uint32_t>(r));
    order_.resize(blocks * kLanes, kNoReference);
    orderByShape(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(count_), rotated.get());
    copyCoarseValues(coarse, stride);
    if (!fastScan()) return;
    heads_.resize(blocks * kStepValues);
    tails_.resize(blocks * (kSteps - 1) * kStepValues);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (int step = 0; step < kSteps; ++step) {
            Half* halves = step == 0 ? heads_.data() + b * kStepValues
                                     : tails_.data() + (b * (kSteps - 1) + step - 1) * kStepValues;
            for (int a = 0; a < kAxesPerStep; ++a) {
                // Unused lanes lie far from every glyph (features have unit
                // length) and are never compared in full.
                std::array<float, kLanes> lanes{};
                for (int lane = 0; lane < kLanes; ++lane) {
                    const std::uint32_t r = order_[b * kLanes + lane];
                    lanes[lane] = r != kNoReference ? rotated[std::size_t{r} * kCoarseSize + step * kAxesPerStep + a]
                                                    : (step == 0 && a == 0 ? 1e3f : 0.0f);
                }
                storeHalves(lanes.data(), halves + a * kLanes);
            }
        }
    }
}

void CoarseIndex::copyCoarseValues(const float* coarse, std::size_t stride) {
    coarse_.reserve(order_.size() * kCoarseSize);
    for (std::size_t slot = 0; slot < count_; ++slot) {
        const float* values = coarse + std::size_t{order_[slot]} * stride;
        coarse_.insert(coarse_.end(), values, values + kCoarseSize);
    }
    coarse_.resize(order_.size() * kCoarseSize, 0.0f);
}

namespace {

// What the stored tables' layout depends on; a change of any makes stored
// tables unfit.
struct TablesHeader {
    std::uint32_t layout[4] = {1, kCoarseSize, kLanes, kAxesPerStep};
    std::uint64_t count = 0;
    std::uint64_t blocks = 0;
    std::uint64_t halves = 0;  // heads and tails kept (this processor scans with them)
};

template <typename T>
void appendBytes(std::vector<char>& bytes, const std::vector<T>& values) {
    const auto* first = reinterpret_cast<const char*>(values.data());
    bytes.insert(bytes.end(), first, first + values.size() * sizeof(T));
}

// Takes count values from bytes at offset; false when there are too few.
template <typename T>
bool takeBytes(const std::vector<char>& bytes, std::size_t& offset, std::size_t count, std::vector<T>& values) {
    if (bytes.size() - offset < count * sizeof(T)) return false;
    values.resize(count);
    std::memcpy(values.data(), bytes.data() + offset, count * sizeof(T));
    offset += count * sizeof(T);
    return true;
}

}  // namespace

std::vector<char> CoarseIndex::tables() const {
    TablesHeader header;
    header.count = count_;
    header.blocks = order_.size() / kLanes;
    header.halves = !heads_.empty();
    std::vector<char> bytes(reinterpret_cast<const char*>(&header), reinterpret_cast<const char*>(&header) + sizeof header);
    bytes.reserve(sizeof header + axes_.size() * sizeof(float) + order_.size() * sizeof(std::uint32_t) +
                  (heads_.size() + tails_.size()) * sizeof(Half));
    appendBytes(bytes, axes_);
    appendBytes(bytes, order_);
    appendBytes(bytes, heads_);
    appendBytes(bytes, tails_);
    return bytes;
}

std::optional<CoarseIndex> CoarseIndex::fromTables(const float* coarse, std::size_t count, std::size_t stride,
                                                   const std::vector<char>& tables) {
    TablesHeader header, expected;
    if (count == 0 || tables.size() < sizeof header) return std::nullopt;
    std::memcpy(&header, tables.data(), sizeof header);
    const std::size_t blocks = (count + kLanes - 1) / kLanes;
    if (std::memcmp(header.layout, expected.layout, sizeof header.layout) != 0 || header.count != count ||
        header.blocks != blocks || header.halves != (fastScan() ? 1u : 0u))
        return std::nullopt;
    CoarseIndex index;
    index.count_ = count;
    std::size_t offset = sizeof header;
    if (!takeBytes(tables, offset, std::size_t{kCoarseSize} * kCoarseSize, index.axes_) ||
        !takeBytes(tables, offset, blocks * kLanes, index.order_))
        return std::nullopt;
    if (header.halves && (!takeBytes(tables, offset, blocks * kStepValues, index.heads_) ||
                          !takeBytes(tables, offset, blocks * (kSteps - 1) * kStepValues, index.tails_)))
        return std::nullopt;
    if (offset != tables.size()) return std::nullopt;
    for (const float weight : index.axes_)
        if (!std::isfinite(weight)) return std::nullopt;
    // Every reference in exactly one of the first count slots, the rest unused.
    std::vector<bool> seen(count, false);
    for (std::size_t slot = 0; slot < index.order_.size(); ++slot) {
        const std::uint32_t r = index.order_[slot];
        if (slot >= count ? r != kNoReference : r >= count || seen[r]) return std::nullopt;
        if (slot < count) seen[r] = true;
    }
    index.copyCoarseValues(coarse, stride);
    return index;
}

// Chosen by hand rather than by the compiler's function clones: those are
// resolved by the loader, which warns where the engine libraries that
// share this code bind to each other's copy.
std::vector<CoarseNeighbour> CoarseIndex::nearest(const float* glyph, std::size_t wanted, const ReferenceFilter& allowed) const {
    ShortList nearest(wanted);
    if (wanted == 0 || count_ == 0) return std::move(nearest).sorted();
    const Table table{coarse_.data(), axes_.data(), heads_.data(), tails_.data(), order_.data(), order_.size() / kLanes};
    (fastScan() ? scanAvx2 : scanPortable)(glyph, table, nearest, allowed);
    return std::move(nearest).sorted();
}

}  // namespace engine
