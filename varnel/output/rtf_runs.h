// The shared steps of the RTF writers: a page's text records cut into
// blocks (a text block is a run of lines of one area with a steady line
// pitch, a table block all cells of one table), the blocks measured in
// page pixels, and lines or table cells turned into RTF character runs with
// their font and colour switches and ruby (phonetic guide) fields.
//
// The characters are the page result's Unicode text. They go out in the
// code page of the font in effect where it holds them: a single-byte one as
// a "\'xx" escape, so braces, backslashes and control bytes in the text
// never reach the RTF as syntax, a double-byte one as "\uN" followed by the
// escapes of its bytes for readers without Unicode; a character the font's
// code page cannot hold as "\uN?", so that every script survives.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/table_file.h"  // for FltAreaRecord
#include "textchar.h"             // for TextChar, TextRect

namespace varnel::writers::rtf {

// What the collector found.
enum LayoutBlockKind : int {
    kNoBlock = -1,
    kHorizontalTable = 1,
    kHorizontalText = 2,
    kHorizontalOtherText = 3,   // text of an area in another language
    kVerticalText = 4,
    kVerticalTable = 5,
    kVerticalOtherText = 6,
    kHorizontalOtherTable = 7,
    kVerticalOtherTable = 8,
};

bool isTableBlock(int kind);
bool isVerticalTableBlock(int kind);

// Direction of a run's text, as the area-end records carry it.
inline constexpr int kHorizontalRun = 0;
inline constexpr int kVerticalRun = 128;

// One line of a text block, or one cell line of a table block.
struct LayoutLine {
    int first = 0;               // index of the line's first record
    TextRect box{0, 0, 0, 0};    // pixels
    int line = 0;                // 1-based line number, or the cell's row
    int column = -1;             // -1 for text lines, else the cell's column
    int size = 0;                // mean character height; negative for a ruby line
    int typeface = 0;            // typeface class from the line boundary
};

// A page as the writers read it.
struct RtfPageText {
    std::span<const TextChar> records;
    std::span<const TextRect> rects;
    std::vector<document::FltAreaRecord> areas;  // of the page's table file
    int charset = 128;                           // of the page text's display font
    // Each record's characters in Unicode as the page result reads them
    // (every area in its own code page), one per record: whoever builds the
    // page reads them with ReadStoredCharacters.
    std::vector<std::u16string> texts;
    // The font height (pixels) each record's box shows, from the same
    // reading; 0 when it shows none.
    std::vector<std::int32_t> fontHeights;
};

// The character sets of the document's fonts: f0 is always the Japanese
// font, f1 the Western one or the document's own face.
struct RtfFonts {
    int japanese = 128;
    int western = 0;
};

// The run builder's settings for a page.
struct RunStyle {
    int engineMode = 0;                            // 0 Japanese, 1 multilingual, 2 Asian languages
    const std::vector<std::uint32_t>* colours = nullptr;  // colour table entries, closing black included
    RtfFonts fonts;
    int startFont = 0;  // the font the run's paragraph opens with: 0 Japanese, 1 Western
};

bool isControl(const TextChar& r, std::uint8_t code);
bool isRubyBoundary(const TextChar& r);
int rowOf(const TextChar& areaEnd);
int columnOf(const TextChar& areaEnd);
// Whether an end-of-area record closes a table cell (text areas carry
// column 0, or 255 when the recognition marks them so).
bool isCellEnd(const TextChar& areaEnd);
// The last character rectangle of a line boundary's line.
int lastRectOf(const TextChar& boundary);
// The character's rectangle, or null for index 0, out of range or empty boxes.
const TextRect* rectOf(const RtfPageText& page, const TextChar& r);

// printf-style formatting of RTF control words with integer arguments.
std::string formatRtf(const char* pattern, long long a = 0, long long b = 0, long long c = 0, long long d = 0);
// Appends the bytes as lowercase hexadecimal pairs (picture data).
void appendHexDump(std::string& out, const std::string& bytes);
// Grows box to take r in.
void growBox(TextRect& box, const TextRect& r);
// Appends "\'xx" for each byte.
void appendHexBytes(std::string& out, std::uint8_t lead, std::uint8_t trail);
// Unicode text under a font of the character set, as the header above says.
void appendUnicodeText(std::string& out, std::u16string_view text, int fontCharset);
// A character record's text (as the page result read it) under a font of the set.
void appendCharacter(std::string& out, const TextChar& r, const RtfPageText& page, int fontCharset);
// A character record (one of page.records) in Unicode, as the page result read it.
std::u16string CharacterText(const TextChar& r, const RtfPageText& page);
// A single-byte record that is no ASCII letter: a paragraph mark after it
// keeps a space before it.
bool isSingleNonAscii(const TextChar& r, const RtfPageText& page);
// A font name (UTF-8) for a font table entry of the character set: its
// bytes in the set's code page, those of double-byte characters, those
// above 0x7f and the RTF syntax characters as escapes; a character the code
// page cannot hold as "\uN?".
std::string escapeFontName(const std::string& utf8, int fontCharset);
// 1-based index of the colour in the table, 0 when absent.
int colourIndex(const std::vector<std::uint32_t>& colours, std::uint32_t colour);

// Scans start..end for the next line boundary: out receives its index (or
// end); 2 when that boundary closes a ruby line, else 0.
int FindLineEnd(std::span<const TextChar> records, int start, int end, int& out);

// Cuts the next block from position on: fills lines (one record past the
// last line holds where the next block starts), sets rows and columns of a
// table and the line count. Tolerance k in pixels.
int CollectBlock(std::vector<LayoutLine>& lines, int& position, const RtfPageText& page, int k, int& rows,
                 int& columns, int& lineCount);

struct BlockMetrics {
    int pitch = 0;   // line height (horizontal) or width (vertical), pixels
    int gap = 0;     // between lines, pixels
    TextRect rect{0, 0, 0, 0};
};
BlockMetrics MeasureHorizontalBlock(std::span<const LayoutLine> lines);
BlockMetrics MeasureVerticalBlock(std::span<const LayoutLine> lines);
void TransposeVerticalTable(std::span<LayoutLine> lines, int& rows, int& columns);

struct TableGrid {
    std::vector<int> rowHeights, columnWidths, rowSizes;  // pixels, index 0 = row or column 1
    TextRect rect{0, 0, 0, 0};
};
TableGrid MeasureTableGrid(std::span<const LayoutLine> lines, int rows, int columns);

// What a line run is made of, handed to its writer in order.
class RunSink {
public:
    virtual ~RunSink() = default;
    // The letter colour of the records from here on.
    virtual void colour(std::int32_t letterColor) = 0;
    // A line break; afterSingleHigh when a single-byte letter above 0x7f precedes it.
    virtual void paragraph(bool afterSingleHigh) = 0;
    // Japanese-engine text switching to letters of the other engine and back.
    virtual void westernFont() = 0;
    virtual void japaneseFont() = 0;
    virtual void character(const TextChar& r) = 0;
    // A ruby group: the reading's record indexes over the base records baseFrom..baseTo.
    virtual void ruby(std::span<const int> reading, int baseFrom, int baseTo) = 0;
};

// Walks the run of line number (or row) `line` and column (-1 for text).
// The run covers a ruby line together with its base line; rubySkip (when
// given) grows by one for each ruby line taken in.
void WalkLineRun(const RtfPageText& page, std::span<const LayoutLine> lines, int line, int column,
                 bool lineFeedParagraphs, bool boundaryParagraphs, int* rubySkip, int direction, int engineMode,
                 RunSink& sink);
// The same run as RTF.
std::string BuildLineText(const RtfPageText& page, std::span<const LayoutLine> lines, int line, int column,
                          bool lineFeedParagraphs, bool boundaryParagraphs, int* rubySkip, int direction,
                          const RunStyle& style);

// Ruby characters rubyStart..rubyBoundary paired with the base line
// baseStart..baseEnd into groups; returns the index of the last record handled.
int WalkRubyGroups(const RtfPageText& page, int rubyStart, int rubyBoundary, int baseStart, int baseEnd, int direction,
                   RunSink& sink);
// The same groups as "EQ \o\ad" fields.
// The fields' characters are in the Japanese font.
int WriteRubyField(std::string& out, const RtfPageText& page, int rubyStart, int rubyBoundary, int baseStart,
                   int baseEnd, int direction, const RtfFonts& fonts);

}  // namespace varnel::writers::rtf
