// The page table file ".flt" and the page area file ".fla".
//
// ".flt", little-endian, packed: int16 C and C cell records (54 bytes), int16
// A and A area records (32 bytes), int16 S and S separator records (24 bytes).
// ".fla": int16 N and N records of an int16 area number and a 122-byte field
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/layout_engine.h"   // for SeparatorRecord, LayoutEngine
#include "document/stored_bytes.h"    // for Bytes
#include "document/text_page_file.h"  // for ZoneRectRecord
#include "textchar.h"                 // for TextChar, TextRect

struct Fld;

namespace varnel::document {

inline constexpr std::size_t kCellRecordBytes = 54;
inline constexpr std::size_t kAreaRecordBytes = 32;
inline constexpr std::size_t kSeparatorRecordBytes = 24;
inline constexpr std::size_t kOldCellRecordBytes = 44;   // cell records of version 3 work files
inline constexpr std::size_t kFlaFieldBytes = 122;
inline constexpr std::int32_t kWhiteCellColour = 0xFFFFFF;

// Results of the table functions (0 success).
enum FltResult : int {
    kFltOk = 0,
    kFltOutOfMemory = -1001,
    kFltNoPath = -1002,          // no file name, or no (or an empty) field list
    kFltOpenFailed = -2001,
    kFltWriteFailed = -2002,
    kFltReadFailed = -2003,      // also a damaged or truncated file
    kFltNoCells = -2010,
    kFltNoSuchCell = -2011,
    kFltNoRanges = -2020,
    kFltNoSuchRange = -2021,
    kFltAreaCountDiffers = -2031,
};

// Line styles of a border byte.
enum BorderStyle : std::uint8_t { kBorderNone = 0, kBorderSolid = 1, kBorderDotted = 2, kBorderThick = 3, kBorderDouble = 4 };
// Side selectors of GetBorderSideStyle.
enum BorderSide : int { kSideTop = 0x11, kSideRight = 0x22, kSideBottom = 0x44, kSideLeft = 0x88 };

struct TableCellRecord {
    std::int16_t table, row, column;               // 0, 2, 4
    std::int16_t displayWidth, displayHeight;      // 6, 8
    std::int16_t hAlign, vAlign;                   // 10, 12: 0, 1, 2
    std::int32_t border;                           // 14: style bytes top, right, bottom, left
    std::int32_t tableLeft, tableTop, tableRight, tableBottom;  // 18
    std::int16_t value34;                          // 34: carried over from older files
    std::int16_t left, top;                        // 36, 38
    std::int16_t textLink;                         // 40: merged cells share a value above 0
    std::int16_t multiLine;                        // 42
    std::int16_t width, height;                    // 44, 46
    std::int32_t colour;                           // 48
    std::int16_t vertical;                         // 52
};

// The class letters of area records.
enum AreaClassLetter : std::int16_t { kAreaClassText = 'd', kAreaClassFigure = 'e', kAreaClassTable = 'f' };

struct FltAreaRecord {
    std::int16_t sequence;       // 0: from 1
    std::int16_t classLetter;    // 2: 'd' text, 'e' figure, 'f' table
    std::int16_t direction;      // 4
    std::int16_t averageSize;    // 6
    std::int32_t left, top, right, bottom;  // 8
    std::int32_t language;       // 24
    std::int32_t headingMark;    // 28
};

struct TableFileContent {
    std::vector<TableCellRecord> cells;
    std::vector<FltAreaRecord> areas;
    std::vector<SeparatorRecord> separators;
};

Bytes encodeTableFile(const TableFileContent& file);
// kFltOk, or kFltReadFailed when a count is negative or beyond the file.
int decodeTableFile(std::span<const std::uint8_t> bytes, TableFileContent& file);
void writeCellRecord(ByteWriter& out, const TableCellRecord& cell);
void readCellRecord(ByteReader& in, TableCellRecord& cell);

// One border word from a cell's four side flags and line widths.
std::int32_t PackCellBorders(const Fld& cell, int pixelsPerMillimetre);
int GetBorderSideStyle(std::int32_t border, int side);
int GetSideFlagLevel(std::int32_t word, std::int32_t mask);
int GetAverageCharSize(const Fld& field);

// Writes (or with append extends) a table file from a field list, or the
// layout engine's current one when fields is null.
int WriteFltFile(const std::string& path, int language, bool append, int resolution, LayoutEngine& engine,
                 const Fld* fields);
// The whole table file: kFltOk, kFltNoPath for no path, kFltOpenFailed, or
// kFltReadFailed for a damaged or too large file.
int ReadTableFile(const std::string& path, TableFileContent& file);
int LoadFltAreaRecords(std::vector<FltAreaRecord>& out, const std::string& path);
int SaveFltAreaRecords(const std::string& path, std::span<const FltAreaRecord> areas);
// Filter 1: kinds 0..100; 2: above 100; -1: 0 and below; other: 0 and above.
int LoadFltSeparators(std::vector<SeparatorRecord>& out, const std::string& path, int filter);
// The separators of the kinds filter (as LoadFltSeparators) takes.
std::vector<SeparatorRecord> SeparatorsOfKinds(std::span<const SeparatorRecord> separators, int filter);

// Area records rebuilt from the text of a page of a version 3 work file; the
// line boundaries of the text receive their area numbers.
// Whether an end-of-area record closes a table cell: its row byte from 1
// and its column byte without the outside-table bit.
bool IsTableCellMark(const TextChar& mark);
int BuildFltAreasFromText(std::vector<FltAreaRecord>& out, std::span<TextChar> text, std::span<const TextRect> rects,
                          std::span<const ZoneRectRecord> zones);
// 44-byte cell records of version 3 expanded to 54 bytes with positions
// computed from the table rectangles and the display sizes.
std::vector<TableCellRecord> ExpandOldCellRecords(std::span<const TableCellRecord> oldCells);
// Rewrites a version 3 table file (cells only, 44 bytes each) in the
// current form with the areas rebuilt from the page text.
int UpgradeV3TableFile(const std::string& path, std::span<TextChar> text, std::span<const TextRect> rects,
                       std::span<const ZoneRectRecord> zones);

// The area file: one record per written text, figure or table field and per
// cell of a written table, numbered from 1 (cells carry their table's number).
struct FlaRecord {
    std::int16_t areaNumber;
    std::uint8_t field[kFlaFieldBytes];
};
inline constexpr int kMaxFlaTableCells = 6667;  // largest row times largest column of a written table
Bytes encodeFlaFile(std::span<const FlaRecord> records);
int decodeFlaFile(std::span<const std::uint8_t> bytes, std::vector<FlaRecord>& records);
void writeFlaField(ByteWriter& out, const Fld& field, std::int16_t textLink);
// Appends the fields' records to the file (created when missing); merged
// groups give each cell's text link (0 when none).
int WriteFlaFile(const std::string& path, const Fld* fields, bool append);

}  // namespace varnel::document
