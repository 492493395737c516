// The pre-selection of the shape classifier: the references nearest to a
// glyph by coarse distance. Each reference is also kept as levels of one
// byte per value; the distance between two features' levels, less how far
// each lies from its levels, is never more than their whole distance
// (triangle inequality), so a reference already out of reach of the nearest
// found so far by it is left without working out the whole distance, and
// only the few near ones are compared in full. What is kept is the same as
// comparing every reference in full.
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
    // Copies the references' values in slot order and works out their levels.
    void takeValues(const float* coarse, std::size_t stride);

    // The references lie in blocks of kLanes near shapes; a slot is a
    // block's lane. A glyph's look at all blocks' levels reads one stretch
    // of memory, and the full comparison of a block's lanes the block's own
    // stretch of values.
    std::size_t count_ = 0;
    std::vector<std::uint32_t> order_;   // per slot, the reference's index
    std::vector<float> coarse_;          // per slot, the reference's kCoarseSize values
    std::vector<std::int8_t> levels_;    // per block, its lanes' levels, four values of a lane after each other;
                                         // unused blocks after the last up to a whole group of blocks
    std::vector<std::int32_t> norms_;    // per slot of levels_, the sum of its levels' squares
    std::vector<float> errors_;          // per slot, the length of its values less its levels times step_
    float step_ = 0;                     // the value of one level
    float largestError_ = 0;             // the largest of errors_
};

}  // namespace engine
