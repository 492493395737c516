// The pre-selection of the shape classifier: the references nearest to a
// glyph by coarse distance. Each reference is also kept as its coordinates
// along the first principal axes of all references; the squared distance
// along those few axes is never more than the whole squared distance (the
// axes are orthonormal), so a reference already farther along them than the
// current short list's farthest is left without working out the rest. What
// is kept is the same as comparing every reference in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    explicit CoarseIndex(std::vector<float> coarse);

    std::size_t size() const { return coarse_.size() / kCoarseSize; }

    // The `wanted` allowed references of the smallest squared coarse
    // distance, nearest first; of equal distances the lower index first and
    // kept first.
    std::vector<CoarseNeighbour> nearest(const float* glyph, std::size_t wanted, const ReferenceFilter& allowed = {}) const;

private:
    std::vector<float> coarse_;          // kCoarseSize values per reference
    std::vector<float> axes_;            // the principal axes, transposed (see principalAxes)
    std::vector<std::uint32_t> order_;   // the references in blocks of near shapes
    std::vector<float> rotated_;         // per block of order_: per axis, each lane's coordinate
};

}  // namespace engine
