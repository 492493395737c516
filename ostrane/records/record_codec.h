// Stored forms of the layout records in the field file: fixed sizes,
// little-endian, field by field. Pointers are never stored; their places in
// the 158-byte field image are written as zero. Readers check that the whole
// form is there before they take a field, and return false otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

struct Fld;
struct FldAttr;
struct FldLine;
struct Recg;

namespace ostrane {

class ByteReader;
class ByteWriter;

inline constexpr std::size_t kFldAttrFormSize = 58;
inline constexpr std::size_t kFldImageSize = 158;         // area entry: the whole field record
inline constexpr std::size_t kFldEntryHeaderSize = 150;   // field entry of a field-list section
inline constexpr std::size_t kLineFormSize = 42;
inline constexpr std::size_t kRecgFormSize = 74;

// The numbers of child records that follow a field entry.
struct FldEntryCounts {
    std::int32_t lines, cells, recgs, exclusions;
};

// The numbers of records that follow a line record.
struct LineFormCounts {
    std::int32_t text, chars;
};

void writeFldAttr(ByteWriter& out, const FldAttr& attr);
bool readFldAttr(ByteReader& in, FldAttr& attr);  // userPatterns becomes null

void writeFldImage(ByteWriter& out, const Fld& field);
bool readFldImage(ByteReader& in, Fld& field);  // links and child lists untouched

void writeFldEntryHeader(ByteWriter& out, const Fld& field, const FldEntryCounts& counts);
// Also false when a count is negative.
bool readFldEntryHeader(ByteReader& in, Fld& field, FldEntryCounts& counts);

void writeLineForm(ByteWriter& out, const FldLine& line, const LineFormCounts& counts);
// Also false when a count is negative.
bool readLineForm(ByteReader& in, FldLine& line, LineFormCounts& counts);

void writeRecgForm(ByteWriter& out, const Recg& record);
bool readRecgForm(ByteReader& in, Recg& record);

}  // namespace ostrane
