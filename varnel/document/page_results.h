// One page's recognition result as the text document keeps it in the work
// folder (page text file, table file ".flt", area file ".fla") read into an
// ordered list of result items: text areas, table cells, figures, ruled lines
// and end paragraphs. The writers walk these items; reading aloud takes their
// text.
//
// The text is Unicode (UTF-16). Reading the page is the one place on the way
// out where stored code-page text becomes Unicode: each character is decoded
// in the code page of its area (the area's language in the table file) or,
// for an area without one, of the page (the page header's character sets).
// Every character of these code pages is one UTF-16 unit, so colours and
// character boxes go one per unit. Writers convert from Unicode only where
// their own format needs a code page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <optional>

#include "document/table_file.h"      // for TableFileContent, FlaRecord
#include "document/text_page_file.h"  // for TextPageContent
#include "textchar.h"                 // for TextChar, TextRect

namespace varnel::document {

// Character sets (code pages) stored text comes in.
enum StoredCharset : std::int32_t {
    kCharsetWestern = 0,
    kCharsetJapanese = 128,
    kCharsetKorean = 129,
    kCharsetSimplifiedChinese = 134,
    kCharsetTraditionalChinese = 136,
};

// Whether text of the set is Chinese or Korean (it needs a font of its own).
bool isChineseOrKoreanCharset(int charset);

// The code page (an iconv name) of a character set, stored or a font's;
// the Western one for a set without a code page of its own.
const char* CodePageForCharset(int charset);

// Kinds of OcrResultItem.
enum ResultItemKind : std::int32_t {
    kItemEndParagraph = 0,   // text that matched no area
    kItemText = 1,           // horizontal text area
    kItemLatinText = 2,      // horizontal text of the engines for Latin-script languages
    kItemVerticalText = 3,
    kItemCell = 4,           // table cell, empty or with horizontal text
    kItemLatinCell = 5,
    kItemVerticalCell = 6,
    kItemFigure = 7,
    kItemHorizontalLine = 8,
    kItemVerticalLine = 9,
    kItemOtherSeparator = 10,
};

struct OcrResultItem {
    std::int32_t areaNumber = 0;
    TextRect areaRect{};
    std::int32_t kind = kItemEndParagraph;
    bool hasText = false;            // false: no text was matched to the area
    std::u16string text;             // UTF-16; '\n' between lines
    TextRect textRect{};
    std::int32_t charSize = 0;       // pixels
    std::int32_t lineGap = 0;        // pixels; 0 for one line
    std::int32_t row = 0, column = 0;  // from 1 in tables
    std::int32_t cellLeft = 0, cellTop = 0, cellWidth = 0, cellHeight = 0;
    std::int32_t borderStyle[4] = {};  // left, top, right, bottom
    std::int16_t cellValue1 = 0, cellValue2 = 0, textLink = 0;
    std::vector<std::int32_t> colors;  // one letter colour per unit of text
    // One box per unit of text; an empty box ({0, 0, 0, 0}) for a line break
    // or a character placed nowhere.
    std::vector<TextRect> charBoxes;
    // The set the text was stored in: it tells Chinese and Korean text,
    // which needs fonts of its own, from Japanese and Western text.
    std::int32_t charset = kCharsetJapanese;

    // Whether the item is a cell of the table with that area number.
    bool isCellOf(int table) const { return areaNumber == table && kind >= kItemCell && kind <= kItemVerticalCell; }
};

// One stored character in Unicode, as the writers that place characters
// on the page take it.
struct ResultChar {
    std::u16string text;  // one unit, or two for a pair that was no character of its set
    TextRect box{};
    bool hasBox = false;  // stored with a rectangle
    std::int32_t color = 0;
    bool latin = false;   // from the Latin-script engines, or ASCII
    bool ruby = false;    // ruby text over the line after its own
    // A tab or a typed line break stands before it in its line (the block's
    // lines end only at the recognised line ends).
    bool followsBreak = false;
};

// The characters of one area (or table cell) in stored order, line by line;
// control marks are left out.
struct TextBlock {
    std::int32_t areaNumber = 0;  // the running area number of its end
    bool vertical = false;
    bool cell = false;            // a table cell's text
    std::int32_t charset = kCharsetJapanese;
    std::vector<std::vector<ResultChar>> lines;
};

// One page's result: its items in reading order, its text blocks in stored
// order and the page's character rectangles (index 0 unused; estimated ones
// appended for typed text).
struct PageResult {
    std::vector<OcrResultItem> items;
    std::vector<TextBlock> blocks;
    std::vector<TextRect> charRects;
};

class CTextPage;

// Each stored record as the page result reads it, for the writers that walk
// the records themselves: its characters in Unicode (empty for a control
// mark), the set it was read in, and the font height (pixels) its box shows
// (0 when it shows none or it has no box).
struct StoredCharacters {
    std::vector<std::u16string> texts;
    std::vector<std::int32_t> charsets;
    std::vector<std::int32_t> fontHeights;
};
StoredCharacters ReadStoredCharacters(const TextPageHeader& header, std::span<const TextChar> records,
                                      std::span<const TextRect> rects, std::span<const FltAreaRecord> areas);

// The end-of-file record as a character of the page's text.
inline constexpr char16_t kTextEndMark = kTextEnd;

// Records first..last (inclusive, clipped to the records) as Unicode text
// of their characters: CR LF line ends, tabs kept, line marks and area ends
// left out, the end record as kTextEndMark.
std::u16string JoinStoredCharacters(std::span<const TextChar> records, const StoredCharacters& characters, int first,
                                    int last);

// Records first..last (clipped) as one block's characters, as
// ConvertBlockToWide takes them: up to the first area end, line marks,
// tabs and line feeds left out.
std::u16string JoinStoredBlock(std::span<const TextChar> records, const StoredCharacters& characters, int first,
                               int last);

// The records' text with one line per block, as CopyTextBlocksAsLines takes
// it: each area end a CR LF, line feeds and tabs left out, the Latin-script
// engines' single bytes and unplaced spaces left out, up to the end record.
std::u16string JoinStoredBlocksAsLines(std::span<const TextChar> records, const StoredCharacters& characters);

// The page's records first..last as JoinStoredCharacters gives them, each
// character decoded in the code page of its area (ReadStoredCharacters over
// all the page's records and its areas). This is the text every client,
// writer and copy of page text gets.
std::u16string StoredTextWide(const TextPageHeader& header, std::span<const TextChar> records,
                              std::span<const TextRect> rects, std::span<const FltAreaRecord> areas, int first,
                              int last);

// The records of a run kept in no page (a drag's or a screen area's) in
// Unicode as StoredTextWide gives them, their areas counted as read in the
// language: double-byte characters in its Asian set or else in Japanese,
// the Latin engines' single bytes in its code page.
std::u16string RunTextWide(int language, std::span<const TextChar> records, std::span<const TextRect> rects);

// A stored page's records and their characters as ReadStoredCharacters
// reads them, with the areas of the page's table file; false when the page
// does not load.
bool ReadPageCharacters(CTextPage& textPages, int number, std::vector<TextChar>& records,
                        StoredCharacters& characters);

// A stored page's whole text as StoredTextWide gives it (its areas from the
// page's table file), a final end-of-file mark left out; false when the page
// does not load.
bool ReadPageTextWide(CTextPage& textPages, int number, std::u16string& out);

// One page's stored result as its three files hold it, each file read once
// and decoded: the page text file, the table file and the area file. The
// saves read a page into this once and take everything from it.
struct StoredPageResult {
    std::optional<TextPageContent> text;             // none: missing or damaged
    std::string textFault;                           // why a page text file that is there could not be read
    std::optional<TableFileContent> table;           // none: no table file, or a damaged one
    std::optional<std::vector<FlaRecord>> areaFile;  // none: no area file, or a damaged one

    // The table file's areas; none without a table file.
    std::span<const FltAreaRecord> areas() const {
        return table ? std::span<const FltAreaRecord>(table->areas) : std::span<const FltAreaRecord>();
    }
};
// The page's files: its text file, its table file (the path may be empty)
// and, withAreaFile, the area file beside the text file's folder
// (work/FLA/<name>.fla), which only the result items need; the other two
// are left unread when the text cannot be read.
StoredPageResult ReadStoredPageResult(const std::string& textPath, const std::string& tablePath,
                                      bool withAreaFile = true);
// ReadPageTextWide of a page read: false without its text.
bool ReadPageTextWide(const StoredPageResult& stored, std::u16string& out);

// The text blocks of records held in memory, read as ReadPageResult reads
// them (without area languages: each area in the page's own sets).
std::vector<TextBlock> ReadTextBlocks(const TextPageHeader& header, std::span<const TextChar> records,
                                      std::span<const TextRect> rects);

struct PageReadOptions {
    bool withLines = false;  // add the ruled lines of the table file as items
};

// The page's result, or false when the page text file cannot be read, has
// no records or its area file is missing or damaged. The area file is found
// beside the text file's folder (work/FLA/<name>.fla); the table path may be
// empty (no ruled lines, no area languages, no estimated boxes).
bool ReadPageResult(const std::string& textPath, const std::string& tablePath, const PageReadOptions& options,
                    PageResult& out);
bool ReadPageResult(const StoredPageResult& stored, const PageReadOptions& options, PageResult& out);

// A page result with the walking helpers the visitor writers use.
class COcrResultParserBase {
public:
    COcrResultParserBase() = default;
    virtual ~COcrResultParserBase() = default;
    COcrResultParserBase(const COcrResultParserBase&) = delete;
    COcrResultParserBase& operator=(const COcrResultParserBase&) = delete;

    // Number of items built for the page; 0 when it cannot be read or has no
    // records. The area file is found beside the text file's folder
    // (work/FLA/<name>.fla); the table path may be empty.
    int ParsePage(const std::string& textPath, const std::string& tablePath);
    int ParsePage(const StoredPageResult& stored);
    virtual void ClearResult() { result_ = {}; }

    int GetCellByIndex(int index, OcrResultItem& out) const;
    void GetTableSize(int table, int& rows, int& columns) const;
    int FindCell(OcrResultItem& out, int table, int row, int column) const;

    const std::vector<OcrResultItem>& items() const { return result_.items; }
    const std::vector<TextRect>& charRects() const { return result_.charRects; }
    void setWithLines(bool on) { options_.withLines = on; }
    bool withLines() const { return options_.withLines; }

private:
    PageReadOptions options_;
    PageResult result_;
};

}  // namespace varnel::document
