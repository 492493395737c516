// The pre-selection of the shape classifier: the references nearest to a
// glyph by coarse distance. Each reference is also kept as its coordinates
// along the principal axes of all references (as half floats); the squared
// distance along the first few axes is never more than the whole squared
// distance (the axes are orthonormal), so a reference already out of reach
// of the nearest found so far along them is left without working out the
// rest, and only the few near ones are compared in full. What is kept is
// the same as comparing every reference in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "glyph_feature.h"  // for kCoarseSize

namespace engine {

// A reference: its index; its squared coarse distance.
using CoarseNeighbour = std::pair<float, std::uint32_t>;

// Which reference indices may be answered; empty: all. Called only for
// references near enough to enter the short list.
using ReferenceFilter = std::function<bool(std::uint32_t)>;

// Squared coarse distance of a glyph's coarse feature to a reference's, the
// same in every bit on every processor.
float coarseDistance(const float* glyph, const float* reference);

class CoarseIndex {
public:
    CoarseIndex() = default;
    // coarse: kCoarseSize values per reference, one reference after the other.
    explicit CoarseIndex(const std::vector<float>& coarse);
    // count references whose kCoarseSize values start stride floats apart.
    CoarseIndex(const float* coarse, std::size_t count, std::size_t stride);

    // The built tables as bytes, to be kept between runs.
    std::vector<char> tables() const;
    // The index of these coarse values (as the constructor above) from the
    // tables of an index built from the same values; nothing when the
    // tables are not such tables (another layout, count or processor).
    static std::optional<CoarseIndex> fromTables(const float* coarse, std::size_t count, std::size_t stride,
                                                 const std::vector<char>& tables);

    std::size_t size() const { return count_; }

    // The `wanted` allowed references of the smallest squared coarse
    // distance, nearest first; of equal distances the lower index first and
    // kept first.
    std::vector<CoarseNeighbour> nearest(const float* glyph, std::size_t wanted, const ReferenceFilter& allowed = {}) const;

private:
    void copyCoarseValues(const float* coarse, std::size_t stride);

    // The references lie in blocks of kLanes near shapes; a slot is a
    // block's lane. Blocks are kept so that a glyph's first look at all of
    // them reads one stretch of memory and its further looks at a block,
    // and the full comparison of its lanes, read the block's own stretch.
    std::size_t count_ = 0;
    std::vector<float> axes_;            // the principal axes, transposed (see principalAxes)
    std::vector<std::uint32_t> order_;   // per slot, the reference's index
    std::vector<float> coarse_;          // per slot, the reference's kCoarseSize values
    std::vector<std::uint16_t> heads_;   // per block, its first step along the axes (half floats)
    std::vector<std::uint16_t> tails_;   // per block, its further steps
};

}  // namespace engine
