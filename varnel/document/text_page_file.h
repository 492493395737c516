// The page text file: the recognised text of one page with its character
// rectangles, recognition zones and the text view's header. Little-endian,
// packed, counts signed 16-bit:
//   260 reserved bytes (zero), Z and Z zone records (18 bytes),
//   R and R rectangles (16 bytes), V and V 16-bit values,
//   the 184-byte header, header-count text records (18 bytes).
// The rectangle part always starts at 262 + 18 Z; bytes may follow the last
// record (a page is rewritten in place without shortening the file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/stored_bytes.h"  // for Bytes
#include "textchar.h"               // for TextChar, TextRect

namespace varnel::document {

inline constexpr std::size_t kTextPageReservedBytes = 260;
inline constexpr std::size_t kZoneRecordBytes = 18;
inline constexpr std::size_t kTextPageHeaderBytes = 184;
inline constexpr int kMaxZonesPerPage = 1000;
inline constexpr int kMaxTextRecords = 20002;  // records of one page, end record included
inline constexpr int kFaceNameBytes = 32;
inline constexpr std::int16_t kInputModeJapanese = 256;

// A figure zone (right edge as it is) or an automatic zone (right edge negated).
struct ZoneRectRecord {
    std::int16_t zoneNumber;
    std::int32_t left, top, right, bottom;
};

struct TextPageFont {
    char face[kFaceNameBytes];  // Shift-JIS, terminated
    std::int16_t charset;
    std::int32_t weight;
    std::uint8_t italic;
};

// A stored font's face name in UTF-8.
std::string FontFaceUtf8(const TextPageFont& font);

// The header the text view keeps per page; comments give stored offsets.
struct TextPageHeader {
    std::int16_t recordCount;         // 0
    TextChar* records;                // 2: the text buffer while in memory; stored as 0
    void* secondBuffer;               // 6: the view's second buffer; stored as 0
    std::uint16_t displayLines;       // 10
    std::uint16_t caret;              // 12
    std::uint16_t selectionStart;     // 14
    std::uint16_t selectionEnd;       // 16
    std::int32_t viewValues[4];       // 18
    std::int16_t firstVisibleLine;    // 34
    std::int16_t viewWords[6];        // 36
    std::int16_t lineHeight;          // 48
    TextPageFont fonts[3];            // faces 50/82/114, charsets 148/150/152, weights 158/163/168, italics 162/167/172
    std::int16_t font1Height;         // 146
    std::int32_t pointSize;           // 154
    std::int16_t inputMode;           // 173: 256 Japanese input, 0 other
    std::uint8_t reserved175;         // 175: kept
    std::int16_t viewIndex;           // 176
    std::int16_t reserved178;         // 178: kept
    std::uint16_t pageId;             // 180
    std::int16_t engineNumber;        // 182
};

void writeTextPageHeader(ByteWriter& out, const TextPageHeader& header);
// Reads over header, keeping its two buffer addresses.
void readTextPageHeader(ByteReader& in, TextPageHeader& header);

struct TextPageContent {
    std::vector<ZoneRectRecord> zones;
    std::vector<TextRect> rects;
    std::vector<std::int16_t> values;  // empty, or one per rectangle
    TextPageHeader header{};
    std::vector<TextChar> records;     // header.recordCount records
};

enum class TextPageError {
    kNone,
    kTruncated,     // a count promises more bytes than the file has
    kBadCount,      // a negative count, or one beyond the page's capacity
};

Bytes encodeTextPage(const TextPageContent& page);
// Reads every part; header.records and header.secondBuffer are left as the
// caller set them.
TextPageError decodeTextPage(std::span<const std::uint8_t> file, TextPageContent& page);
const char* textPageErrorText(TextPageError error);
// The message for a page text file at path that could not be decoded.
std::string unreadableTextPageText(const std::string& path, TextPageError error);

// The zones a page keeps for its figures (a positive right edge).
std::vector<ZoneRectRecord> FigureZones(std::span<const ZoneRectRecord> zones);
// The automatic zones of a page (kept with their right edge negated) as
// rectangles.
std::vector<TextRect> AutomaticZones(std::span<const ZoneRectRecord> zones);

}  // namespace varnel::document
