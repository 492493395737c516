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
#include <memory>
#include <optional>
#include <span>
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
    // Of the arrays in the tables (a cache line): tables that start so
    // aligned keep every array so.
    static constexpr std::size_t kTablesAlignment = 64;

    CoarseIndex() = default;
    // coarse: kCoarseSize values per reference, one reference after the other.
    explicit CoarseIndex(const std::vector<float>& coarse);
    // count references whose kCoarseSize values start stride floats apart.
    CoarseIndex(const float* coarse, std::size_t count, std::size_t stride);

    // The built tables as bytes, to be kept between runs: everything the
    // index reads, each array at a multiple of kTablesAlignment bytes
    // from their start.
    std::span<const char> tables() const { return tables_; }
    // The index (as the constructors above) that the tables of an index
    // built from count references are, read where they lie; memory holds
    // them for as long as the index lives. Nothing when the tables are not
    // such tables (another layout, count or processor, or cut short).
    static std::optional<CoarseIndex> fromTables(std::size_t count, std::span<const char> tables,
                                                 std::shared_ptr<const void> memory);

    std::size_t size() const { return count_; }

    // The `wanted` allowed references of the smallest squared coarse
    // distance, nearest first; of equal distances the lower index first and
    // kept first.
    std::vector<CoarseNeighbour> nearest(const float* glyph, std::size_t wanted, const ReferenceFilter& allowed = {}) const;
    // What nearest answers with a filter allowing exactly the given
    // references (each index at most once, below size()), each compared in
    // full: for a filter that lets few through, cheaper than looking for
    // them among all the others.
    std::vector<CoarseNeighbour> nearestAmong(const float* glyph, std::span<const std::uint32_t> references,
                                              std::size_t wanted) const;

private:
    // Lays out the tables of count references in order_'s slot order,
    // copying their values and working out their levels.
    void takeValues(const std::vector<std::uint32_t>& order, const float* coarse, std::size_t stride);
    // Points the arrays below into tables (laid out by takeValues).
    void view(std::span<const char> tables, std::shared_ptr<const void> memory);

    // The references lie in blocks of kLanes near shapes; a slot is a
    // block's lane. A glyph's look at all blocks' levels reads one stretch
    // of memory, and the full comparison of a block's lanes the block's own
    // stretch of values. The arrays lie in tables_, which memory_ holds.
    std::size_t count_ = 0;
    std::size_t blocks_ = 0;
    const std::uint32_t* order_ = nullptr;  // per slot, the reference's index
    std::vector<std::uint32_t> slots_;      // per reference index, its slot: order_ the other way
    const float* coarse_ = nullptr;         // per slot, the reference's kCoarseSize values
    const std::int8_t* levels_ = nullptr;   // per block, its lanes' levels, four values of a lane after each other;
                                            // unused blocks after the last up to a whole group of blocks
    const std::int32_t* norms_ = nullptr;   // per slot of levels_, the sum of its levels' squares
    const float* errors_ = nullptr;         // per slot, the length of its values less its levels times step_
    float step_ = 0;                        // the value of one level
    float largestError_ = 0;                // the largest of errors_
    std::span<const char> tables_;
    std::shared_ptr<const void> memory_;
};

}  // namespace engine
