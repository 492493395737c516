// The records of work files written by earlier versions (3 to 8), turned
// into the current forms as they are read.
#include <cstring>

#include "document/table_file.h"      // for the table record sizes, GetSideFlagLevel
#include "document/text_page_file.h"  // for kTextPageHeaderBytes
#include "document/work_file.h"
#include "recognition/textchar_codec.h"  // for ostrane::kTextCharBytes

namespace varnel::document {

namespace {

// Entry sizes by age: the older entries end early; what they lack is 0,
// except the binarisation mode the oldest did not keep.
constexpr std::size_t kOldestEntryBytes = 564;  // versions 3 and 4
constexpr std::size_t kOlderEntryBytes = 568;   // versions 5 and 6
constexpr std::size_t kOldEntryBytes = 576;     // version 7
constexpr std::size_t kBinarizeModeOffset = 564;
// What follows the entry in every record: the two sizes before it and the
// nine part sizes after it.
constexpr std::size_t kRecordFrameBytes = 8 + 9 * 4;

constexpr std::size_t kShortHeaderBytes = 182;    // versions 5 to 8
constexpr std::size_t kLongHeaderBytes = 2100;    // version 4
constexpr std::size_t kLongestHeaderBytes = 2116; // version 3
constexpr std::int16_t kConvertedEngineNumber = 3;
constexpr std::uint8_t kCharsetShiftJis = 128;
constexpr std::int16_t kDefaultCharSize = 10;
constexpr std::size_t kCharClassOffset = 14;
constexpr std::size_t kCharSizeOffset = 16;
// Font faces of converted long headers, in Shift-JIS.
constexpr char kMinchoFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";  // ＭＳ 明朝
constexpr char kCenturyFace[] = "Century";
constexpr char kFixedSysFace[] = "FixedSys";
// Offsets in the current header (see text_page_file.h).
constexpr std::size_t kFaceOffsets[3] = {50, 82, 114};
constexpr std::size_t kCharsetOffsets[3] = {148, 150, 152};
constexpr std::size_t kWeightOffsets[3] = {158, 163, 168};  // each followed by the italic byte
constexpr std::size_t kEngineOffset = 182;

// Table records of the older forms.
constexpr std::size_t kOldestCellBytes = 44;   // version 3
constexpr std::size_t kOlderCellBytes = 48;    // versions 4 and 5
constexpr std::size_t kOlderAreaBytes = 24;    // versions 4 and 5
constexpr std::size_t kOldAreaBytes = 28;      // versions 7 and 8
constexpr std::size_t kCellBorderOffset = 14;
constexpr std::size_t kCellColourOffset = 48;
constexpr std::int32_t kSideMasks[4] = {kSideTop, kSideRight, kSideBottom, kSideLeft};

// Area-file records of the older forms, their number included.
constexpr std::size_t kOldestFlaBytes = 86;   // versions 3 and 4
constexpr std::size_t kOlderFlaBytes = 94;    // version 5
constexpr std::size_t kOldestAttrBytes = 44;
constexpr std::size_t kOlderAttrBytes = 48;
constexpr std::size_t kFldAttrBytes = 58;
// Side flags of a converted border word by its level 0, 1, 2.
constexpr std::int16_t kSideFlagByLevel[3] = {4, 1, 9};

void putI16(Bytes& b, std::size_t at, std::int16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}
void putI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
std::int16_t getI16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}
std::int32_t getI32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(b[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void copyBytes(Bytes& to, std::size_t at, std::span<const std::uint8_t> from, std::size_t start, std::size_t n) {
    std::memcpy(to.data() + at, from.data() + start, n);
}
void putFace(Bytes& header, int font, const char* face) {
    std::memset(header.data() + kFaceOffsets[font], 0, kFaceNameBytes);
    std::memcpy(header.data() + kFaceOffsets[font], face, std::strlen(face));
}

// The border word of old cells in the style bytes of the current one.
std::int32_t rebuiltBorder(std::int32_t word) {
    std::uint32_t border = 0;
    for (int side = 0; side < 4; ++side)
        border |= static_cast<std::uint32_t>(GetSideFlagLevel(word, kSideMasks[side])) << (8 * side);
    return static_cast<std::int32_t>(border);
}

// A header of the long forms (versions 3 and 4) in the current form; shift
// is 16 for version 3, whose values from the view values on lie further.
Bytes convertLongHeader(std::span<const std::uint8_t> old, std::size_t shift) {
    Bytes h(kTextPageHeaderBytes, 0);
    copyBytes(h, 0, old, 0, 2);                     // record count
    copyBytes(h, 10, old, 2006, 8);                 // view words of offsets 10 to 16
    copyBytes(h, 18, old, 2014 + shift, 16);        // four view values
    copyBytes(h, 34, old, 2030 + shift, 16);        // eight view words
    copyBytes(h, kFaceOffsets[0], old, 2046 + shift, kFaceNameBytes);
    copyBytes(h, 146, old, 2078 + shift, 2);        // height of font 1
    copyBytes(h, kCharsetOffsets[0], old, 2080 + shift, 2);
    copyBytes(h, 154, old, 2082 + shift, 4);        // point size
    copyBytes(h, kWeightOffsets[0], old, 2086 + shift, 5);  // weight and italic
    copyBytes(h, 173, old, 2091 + shift, 3);        // input mode and the byte at 175
    copyBytes(h, 176, old, 2094 + shift, 6);        // 176, 178, 180
    h[kFaceOffsets[0] + kFaceNameBytes - 1] = 0;
    if (std::strcmp(reinterpret_cast<const char*>(h.data() + kFaceOffsets[0]), kFixedSysFace) == 0)
        putFace(h, 0, kMinchoFace);
    putFace(h, 1, kMinchoFace);
    putI16(h, kCharsetOffsets[1], kCharsetShiftJis);
    putFace(h, 2, kCenturyFace);
    putI16(h, kCharsetOffsets[2], 0);
    return h;
}

// A text record of an older form in the 18-byte form.
void appendTextRecord(Bytes& out, std::span<const std::uint8_t> old) {
    Bytes record(ostrane::kTextCharBytes, 0);
    switch (old.size()) {
    case 6: copyBytes(record, 0, old, 0, 6); break;
    case 12:
        copyBytes(record, 0, old, 0, 8);
        copyBytes(record, 10, old, 10, 2);
        break;
    case 14: copyBytes(record, 0, old, 0, 14); break;
    default: copyBytes(record, 0, old, 0, old.size()); break;
    }
    if (old.size() < ostrane::kTextCharBytes) {
        putI16(record, kCharClassOffset, 0);
        putI16(record, kCharSizeOffset, kDefaultCharSize);
    }
    out.insert(out.end(), record.begin(), record.end());
}

// A 44- or 48-byte attribute block in the 58-byte form.
void appendFldAttr(Bytes& out, std::span<const std::uint8_t> old) {
    const bool older = old.size() == kOlderAttrBytes;  // the 48-byte block
    Bytes a(kFldAttrBytes, 0);
    copyBytes(a, 0, old, 0, 3);
    if (older) a[4] = old[3];
    a[5] = 3;
    a[8] = 1;
    a[10] = old[older ? 4 : 3];
    copyBytes(a, 11, old, older ? 5 : 4, 2);  // recognition language
    copyBytes(a, 13, old, older ? 7 : 6, 2);
    if (older) copyBytes(a, 15, old, 9, 2);
    else putI16(a, 15, 2);
    copyBytes(a, 17, old, older ? 11 : 10, 5);  // direction, class letter and three bytes
    copyBytes(a, 23, old, 16, 12);
    a[35] = 1;
    copyBytes(a, 36, old, 28, 2);
    copyBytes(a, 38, old, 30, 2);
    copyBytes(a, 40, old, 30, 2);
    copyBytes(a, 42, old, 32, 12);  // 42 to 53 from 32 to 43
    out.insert(out.end(), a.begin(), a.end());
}

// Reads a count and checks that count records of size fit in what is left.
bool countFits(std::span<const std::uint8_t> in, std::size_t at, std::size_t recordBytes, int& count) {
    if (in.size() < at + 2) return false;
    count = getI16(in, at);
    return count >= 0 && (in.size() - at - 2) / recordBytes >= static_cast<std::size_t>(count);
}

}  // namespace

bool WorkFileRecordSizes(int version, std::size_t& recordBytes, std::size_t& entryBytes) {
    switch (version) {
    case 3:
    case 4: entryBytes = kOldestEntryBytes; break;
    case 5:
    case 6: entryBytes = kOlderEntryBytes; break;
    case 7: entryBytes = kOldEntryBytes; break;
    case 8:
    case kWorkFileVersion: entryBytes = kPageEntryBytes; break;
    default: return false;
    }
    recordBytes = entryBytes + kRecordFrameBytes;
    return true;
}

Bytes ConvertOldPageEntry(int version, std::span<const std::uint8_t> entry) {
    Bytes out(entry.begin(), entry.end());
    out.resize(kPageEntryBytes, 0);
    if (version <= 4) putI32(out, kBinarizeModeOffset, kBinarizeOrdinary);
    return out;
}

bool ConvertOldTextPart(int version, std::span<const std::uint8_t> part, Bytes& out) {
    // The reserved field, zones and rectangles are as they are now.
    std::size_t at = kTextPageReservedBytes;
    int zones = 0, rects = 0;
    if (!countFits(part, at, kZoneRecordBytes, zones)) return false;
    at += 2 + kZoneRecordBytes * static_cast<std::size_t>(zones);
    if (!countFits(part, at, 16, rects)) return false;
    at += 2 + 16 * static_cast<std::size_t>(rects);
    const std::size_t headerBytes = version == 3 ? kLongestHeaderBytes : version == 4 ? kLongHeaderBytes : kShortHeaderBytes;
    const std::size_t recordBytes = version == 3 ? 6 : version == 4 ? 18 : version == 8 ? 14 : 12;
    if (part.size() - at < headerBytes) return false;
    const std::span<const std::uint8_t> old = part.subspan(at, headerBytes);
    Bytes header;
    if (version <= 4) {
        header = convertLongHeader(old, version == 3 ? 16 : 0);
    } else {
        header.assign(old.begin(), old.end());
        header.resize(kTextPageHeaderBytes, 0);
    }
    // Fonts 2 and 3 take font 1's weight and italic flag.
    copyBytes(header, kWeightOffsets[1], std::span<const std::uint8_t>(header), kWeightOffsets[0], 5);
    copyBytes(header, kWeightOffsets[2], std::span<const std::uint8_t>(header), kWeightOffsets[0], 5);
    putI16(header, kEngineOffset, kConvertedEngineNumber);
    const int count = getI16(header, 0);
    const std::size_t recordsAt = at + headerBytes;
    if (count < 0 || count > kMaxTextRecords || (part.size() - recordsAt) / recordBytes < static_cast<std::size_t>(count))
        return false;
    out.assign(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), header.begin(), header.end());
    for (int i = 0; i < count; ++i)
        appendTextRecord(out, part.subspan(recordsAt + recordBytes * static_cast<std::size_t>(i), recordBytes));
    return true;
}

bool ConvertOldTablePart(int version, std::span<const std::uint8_t> part, Bytes& out) {
    out.clear();
    ByteWriter w(out);
    int cells = 0;
    if (version == 3) {
        // Cells only, kept at 44 bytes until the page's text rebuilds the rest.
        if (!countFits(part, 0, kOldestCellBytes, cells)) return false;
        w.i16(static_cast<std::int16_t>(cells));
        for (int i = 0; i < cells; ++i) {
            Bytes cell(part.begin() + 2 + static_cast<std::ptrdiff_t>(kOldestCellBytes) * i,
                       part.begin() + 2 + static_cast<std::ptrdiff_t>(kOldestCellBytes) * (i + 1));
            putI32(cell, kCellBorderOffset, rebuiltBorder(getI32(cell, kCellBorderOffset)));
            w.bytes(cell.data(), cell.size());
        }
        return true;
    }
    const bool older = version <= 5;  // 48-byte cells, 24-byte areas
    const std::size_t cellBytes = older ? kOlderCellBytes : kCellRecordBytes;
    const std::size_t areaBytes = older ? kOlderAreaBytes : kOldAreaBytes;
    if (!countFits(part, 0, cellBytes, cells)) return false;
    std::size_t at = 2;
    w.i16(static_cast<std::int16_t>(cells));
    for (int i = 0; i < cells; ++i, at += cellBytes) {
        Bytes cell(part.begin() + static_cast<std::ptrdiff_t>(at),
                   part.begin() + static_cast<std::ptrdiff_t>(at + cellBytes));
        if (older) {
            cell.resize(kCellRecordBytes, 0);
            putI32(cell, kCellColourOffset, kWhiteCellColour);
            if (version == 4) putI32(cell, kCellBorderOffset, rebuiltBorder(getI32(cell, kCellBorderOffset)));
        }
        w.bytes(cell.data(), cell.size());
    }
    int areas = 0, separators = 0;
    if (!countFits(part, at, areaBytes, areas)) return false;
    at += 2;
    w.i16(static_cast<std::int16_t>(areas));
    for (int i = 0; i < areas; ++i, at += areaBytes) {
        w.bytes(part.data() + at, areaBytes);
        w.zeros(kAreaRecordBytes - areaBytes);  // language (older) and heading mark 0
    }
    if (!countFits(part, at, kSeparatorRecordBytes, separators)) return false;
    const std::size_t separatorBytes = 2 + kSeparatorRecordBytes * static_cast<std::size_t>(separators);
    w.bytes(part.data() + at, separatorBytes);
    TableFileContent check;
    return decodeTableFile(out, check) == kFltOk;
}

bool ConvertOldAreaPart(int version, std::span<const std::uint8_t> part, Bytes& out) {
    const bool oldest = version <= 4;
    const std::size_t recordBytes = oldest ? kOldestFlaBytes : kOlderFlaBytes;
    int count = 0;
    if (!countFits(part, 0, recordBytes, count)) return false;
    out.clear();
    ByteWriter w(out);
    w.i16(static_cast<std::int16_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> r = part.subspan(2 + recordBytes * static_cast<std::size_t>(i), recordBytes);
        w.i16(getI16(r, 0));  // area number
        for (std::size_t v = 0; v < 4; ++v) w.i32(getI16(r, 2 + 2 * v));  // rectangle, sign-extended
        for (std::size_t v = 0; v < 6; ++v) w.i32(static_cast<std::uint16_t>(getI16(r, 10 + 2 * v)));
        for (std::size_t v = 0; v < 3; ++v) w.i16(getI16(r, 22 + 2 * v));  // placements and text link
        std::size_t at = 28;
        if (oldest) {
            const std::int32_t word = getI32(r, at);
            for (const std::int32_t mask : kSideMasks) w.i16(kSideFlagByLevel[GetSideFlagLevel(word, mask)]);
            at += 4;
        } else {
            for (std::size_t side = 0; side < 4; ++side) w.i16(getI16(r, at + 2 * side));
            at += 8;
        }
        for (std::size_t v = 0; v < 5; ++v) w.i16(getI16(r, at + 2 * v));  // four measures and the layout state
        at += 10;
        appendFldAttr(out, r.subspan(at, oldest ? kOldestAttrBytes : kOlderAttrBytes));
    }
    return true;
}

}  // namespace varnel::document
