// The field file of a page: the caller's name and value, the area list, the
// current layout result and the ten history slots, little-endian, field by
// field. Encoding works on borrowed lists; decoding builds new lists that the
// caller installs only when the whole file was read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_state.h"  // for kHistorySlots
#include "layout_result.h"         // for LayoutResult, held by value

struct Fld;

namespace ostrane {

// What one field file holds, as the writer reads it; nothing is owned.
struct FieldFileSource {
    std::string_view name;
    std::int16_t value;
    const Fld* areas;
    const LayoutResult* result;
    const LayoutResult* history;  // kHistorySlots slots
    std::int16_t historyCount;
    std::int16_t historyPosition;
};

// The bytes of the field file: name, value, areas, the five result
// sections, the history counters and ten history slots of five sections.
std::vector<std::uint8_t> encodeFieldFile(const FieldFileSource& source);

// What a field file held, as the reader made it. Owns every list; the
// destructor releases what was not taken.
struct DecodedFieldFile {
    DecodedFieldFile() = default;
    ~DecodedFieldFile();
    DecodedFieldFile(const DecodedFieldFile&) = delete;
    DecodedFieldFile& operator=(const DecodedFieldFile&) = delete;

    std::string name;
    std::int16_t value = 0;
    Fld* areas = nullptr;
    LayoutResult result{};
    LayoutResult history[kHistorySlots]{};
    std::int16_t historyCount = 0;
    std::int16_t historyPosition = 0;
};

// Reads a field file. With withResult the result and history parts are read
// too; otherwise reading ends after the areas. Every field of the result and
// history lists gets userPatterns as its pattern table.
// Returns 1; -123 for a file that is short, holds a negative or impossible
// count, nests sections deeper than kMaxSectionDepth or holds history
// counters outside 0..10 and 0..9; -111 when memory is short. On failure
// `out` holds what was read so far, which its destructor releases.
// Notes:
//  1. Every count is checked against the bytes left before anything is
//     allocated for it, so a damaged count cannot make the reader allocate
//     more records than the file could describe.
//  2. The name is kept at most nameLimit bytes long; longer names are cut.
int decodeFieldFile(std::span<const std::uint8_t> bytes, bool withResult, const void* userPatterns,
                    std::size_t nameLimit, DecodedFieldFile& out);

// Cells and exclusions nest field-list sections; tables hold one level of
// cells, so eight levels leave room and keep the reader's stack small.
inline constexpr int kMaxSectionDepth = 8;

}  // namespace ostrane
