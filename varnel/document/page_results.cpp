/*
 * Turns a page's stored text, area file and table file into a PageResult, and gives the same text
 * as UTF-16 without the layout. Area end records steer the work: a block's area number, cell
 * position and direction stand behind its characters, so several passes run backwards or look
 * ahead before decoding. ReadStoredPageResult loads the files; PageResultReader then estimates
 * missing rectangles, lists the areas, gives each block of text to a matching area and adds the
 * separators. RecordDecoder carries a running character set from record to record and has to see
 * them in page order.
 */
#include "document/page_results.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "document/stored_bytes.h"    // for readWholeFile, ByteReader
#include "document/table_file.h"      // for decodeFlaFile, PackCellBorders, LoadFltSeparators
#include "document/table_model.h"     // for CTableFld
#include "document/text_page_file.h"  // for decodeTextPage
#include "document/text_page_store.h" // for CTextPage
#include "document/text_records.h"    // for ConvertBlockToWide, GetCharsetForLanguage
#include "fld.h"                      // for Fld, to rebuild a cell's border word

namespace varnel::document {


namespace {

constexpr char kAreaFolder[] = "FLA";
constexpr char kAreaExtension[] = ".fla";
// Shrink of a text's rectangle before it must lie inside an area: cells sit
// in a tight table rectangle, text areas get more room.
constexpr double kCellFitShrink = 0.1;
constexpr double kAreaFitShrink = 0.3;
constexpr int kMinFitShrinkPixels = 2;
// Separators thinner than this (pixels) are ruled lines of their direction.
constexpr int kLineThicknessLimit = 20;
// Separator selection 1 of SeparatorsOfKinds: kinds 0 to 100, the ruled lines.
constexpr int kRuledLineSeparators = 1;
constexpr std::uint8_t kVerticalFlag = 0x80;

// Offsets inside the 122-byte field form of an area file record.
constexpr std::size_t kFlaClassOffset = 64 + 18;

// Text records address a cell by one byte each for its row and column, so no
// table has more than this many of either; a larger index in an area file
// means the file is damaged (and would make the writers emit millions of cells).
constexpr std::int32_t kMaxTableIndex = 255;

// Start value for growing a box: its sides lie swapped at the ends of int, so the first include()
// takes over the given rectangle exactly. Until then isSet() is false, which tells a box that
// never got a rectangle from a real one.
constexpr TextRect kEmptyBox{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

bool isEmpty(const TextRect& r) { return r.right <= r.left || r.bottom <= r.top; }
bool isSet(const TextRect& r) { return r.left <= r.right && r.top <= r.bottom; }

void include(TextRect& box, const TextRect& r) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
}

bool pointIn(const TextRect& a, long long x, long long y) {
    return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
}

bool sameRect(const TextRect& a, const TextRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether text placed at t belongs to the area a: t shrunk by a share of its
// size must have both corners inside a.
bool TextFitsArea(const TextRect& t, const TextRect& a, double share) {
    // Equal rectangles pass before any shrinking, so a text that fills its area exactly is taken
    // however small it is. An unset box is refused, as its size would be negative.
    if (sameRect(t, a)) return true;
    if (!isSet(t)) return false;
    const long long w = static_cast<long long>(t.right) - t.left;
    const long long h = static_cast<long long>(t.bottom) - t.top;
    // The shrink is the given share but at least 2 pixels. A text from (0,0) to (100,40) with
    // share 0.3 gives dx = 30 and dy = 12, so the points (30,12) and (70,28) must lie in the area;
    // the text's own edges may stick out.
    const long long dx = std::max<long long>(kMinFitShrinkPixels, static_cast<long long>(w * share));
    const long long dy = std::max<long long>(kMinFitShrinkPixels, static_cast<long long>(h * share));
    return pointIn(a, t.left + dx, t.top + dy) && pointIn(a, t.right - dx, t.bottom - dy);
}

// An area end packs its cell position into rectIndex, the row in the low byte and the column in
// the high one: 0x0302 is row 2, column 3. In characters the same field is a rectangle number.
int rowByte(const TextChar& r) { return static_cast<std::uint16_t>(r.rectIndex) & 0xFF; }
// The column byte is signed: an area end whose column is 0 or less (0xFF
// for the areas of the Latin-script engines) closes a plain area, not a cell.
int columnByte(const TextChar& r) { return static_cast<std::int8_t>(static_cast<std::uint16_t>(r.rectIndex) >> 8); }

// A line boundary keeps the number of its line's last rectangle split over two fields: userByte
// 0x2C and markByte 0x01 give 0x012C = 300.
int lastRectOfLine(const TextChar& r) { return static_cast<std::int16_t>(r.userByte | r.markByte << 8); }

// The area file of a page text file: work/FLA/<name>.fla beside work/TEXT.
std::string areaFilePathFor(const std::string& textPath) {
    // The whole file name is kept and the extension added behind it: work/TEXT/0001.txt leads to
    // work/FLA/0001.txt.fla.
    const std::filesystem::path text(textPath);
    const std::filesystem::path work = text.parent_path().parent_path();
    return (work / kAreaFolder / (text.filename().string() + kAreaExtension)).string();
}

// Area languages that leave the area in the page's own character sets.
constexpr std::int32_t kDefaultLanguage = 0;
constexpr std::int32_t kMixedLanguage = 99;

// Decodes each stored character in its code page. A Chinese or Korean page
// (its display font's set) is wholly in that set; any other page keeps its
// double-byte characters in the second font's set and the single bytes of
// the Latin-script engines (negative rectangle index) in the third's, other
// single bytes following the character before. An area whose language names
// a set of its own is read in it. A page whose double-byte records are not
// all characters of its set holds Western text typed or pasted as bytes (an
// accented letter pairs with the byte after it): every byte of it is read
// in the third font's set.
class RecordDecoder {
public:
    // Settles in advance whether the page holds Western text in double-byte records, since that
    // changes how even the first record is read. One double-byte record without a character in the
    // page's set is enough. A Chinese or Korean page skips the test, and so do records of areas
    // with a set of their own.
    RecordDecoder(const TextPageHeader& header, std::vector<std::int32_t> areaCharsets,
                  std::span<const TextChar> records)
        : pageCharset_(header.fonts[0].charset), doubleByteCharset_(doubleByteSetOf(header.fonts[1].charset)),
          latinCharset_(header.fonts[2].charset), areaCharsets_(std::move(areaCharsets)),
          current_(doubleByteCharset_) {
        if (isChineseOrKoreanCharset(pageCharset_)) return;
        std::u16string units;
        int area = 0;
        // Backwards, because the area number stands in the end record behind the characters it
        // covers. Records after the last area end keep area 0, which has no set of its own.
        for (std::size_t i = records.size(); i-- > 0;) {
            const TextChar& r = records[i];
            if (r.leadByte == 0 && r.codeByte == kTextAreaEnd) area = r.areaNo;
            if (r.leadByte == 0 || ownCharset(area) >= 0) continue;
            ConvertBlockToWide(std::span(&r, 1), 0, 0, units, doubleByteCharset_);
            if (units == kNoCharacter) westernBytes_ = true;
        }
    }

    // The set an area's characters are stored in (area: the running number
    // of its end record).
    int areaCharset(int area) const {
        if (const int own = ownCharset(area); own >= 0) return own;
        if (isChineseOrKoreanCharset(pageCharset_)) return pageCharset_;
        return westernBytes_ ? latinCharset_ : doubleByteCharset_;
    }

    void append(const TextChar& r, int area, std::u16string& out) {
        // The two bytes of such a record are two letters: lead 0xE9 and code 0x72 become é and r
        // when the third font's set is Western. One record can thus give two units, so callers
        // must not count on one unit per record.
        if (r.leadByte != 0 && westernBytes_ && ownCharset(area) < 0) {
            TextChar lead = r, code = r;
            lead.leadByte = 0, lead.codeByte = r.leadByte;
            code.leadByte = 0;
            appendSingle(lead, latinCharset_, out);
            appendSingle(code, latinCharset_, out);
            return;
        }
        if (r.leadByte == 0) {
            appendSingle(r, charsetOf(r, area), out);
            return;
        }
        std::u16string units;
        ConvertBlockToWide(std::span(&r, 1), 0, 0, units, charsetOf(r, area));
        out += units;
    }

    // Picks the set for one record and may note it in current_, which later plain single bytes
    // follow. Records must therefore come in page order. Asking twice in a row for the same record
    // is harmless, as the second call finds and leaves the same state.
    int charsetOf(const TextChar& r, int area) {
        const bool latinByte = r.leadByte == 0 && r.rectIndex < 0;
        const int own = ownCharset(area);
        // A double-byte character in an area of a single-byte language
        // (Japanese read in an English area) is in the page's double-byte set.
        const bool ownHoldsIt = r.leadByte == 0 || own == kCharsetJapanese || isChineseOrKoreanCharset(own);
        if (own >= 0 && ownHoldsIt)
            return latinByte && (own == kCharsetJapanese || isChineseOrKoreanCharset(own)) ? latinCharset_ : own;
        if (isChineseOrKoreanCharset(pageCharset_)) return pageCharset_;
        if (westernBytes_) return latinCharset_;
        // A single byte whose rectangle index is 0 or more leaves current_ as it is: after a
        // double-byte character it is read in that character's set, after a letter of the
        // Latin-script engines in the third font's set.
        if (r.leadByte != 0) current_ = doubleByteCharset_;
        else if (latinByte) current_ = latinCharset_;
        return current_;
    }

private:
    static constexpr std::u16string_view kNoCharacter = u"?";

    // A lead byte cannot be in a single-byte set: a page whose second font
    // names one (a header written without its sets) holds its double-byte
    // characters in Japanese, the set the engines store them in by default.
    static int doubleByteSetOf(int secondFontCharset) {
        return secondFontCharset == kCharsetJapanese || isChineseOrKoreanCharset(secondFontCharset) ? secondFontCharset
                                                                                                     : kCharsetJapanese;
    }

    int ownCharset(int area) const {
        // Area numbers start at 1, so area 1 is entry 0. Numbers outside the list count as an area
        // without a set of its own, which lets a page without area records go through the same
        // code.
        if (area <= 0 || area > static_cast<int>(areaCharsets_.size())) return -1;
        return areaCharsets_[static_cast<std::size_t>(area - 1)];
    }

    // A byte its code page leaves unassigned stands alone outside that page
    // and is read as a Western letter; one the Western page leaves
    // unassigned too keeps its own value (as Windows reads those gaps).
    void appendSingle(const TextChar& r, int charset, std::u16string& out) const {
        std::u16string units;
        ConvertBlockToWide(std::span(&r, 1), 0, 0, units, charset);
        // A failed conversion shows as "?", so a stored question mark has to be told apart by its
        // code byte. The tries go from the given set to the third font's set and end with the bare
        // byte value.
        if (units == kNoCharacter && r.codeByte != '?' && charset != latinCharset_)
            ConvertBlockToWide(std::span(&r, 1), 0, 0, units, latinCharset_);
        if (units == kNoCharacter && r.codeByte != '?') units = std::u16string(1, static_cast<char16_t>(r.codeByte));
        out += units;
    }

    // Members are initialised in the order they are declared, and current_ starts from
    // doubleByteCharset_, so it must stay below this line.
    int pageCharset_, doubleByteCharset_, latinCharset_;
    std::vector<std::int32_t> areaCharsets_;  // by area from 1; -1: the page's sets
    int current_;
    bool westernBytes_ = false;
};

// The line end under a line of ruby: its colour's third byte is 0xFF and
// its low byte 2.
bool isRubyLineEnd(const TextChar& r) {
    const auto colour = static_cast<std::uint32_t>(r.letterColor);
    return ((colour >> 16) & 0xFF) == 0xFF && (colour & 0xFF) == 2;
}

// Area end records, one for each block of records before it.
bool isAreaEnd(const TextChar& r) { return r.leadByte == 0 && r.codeByte == kTextAreaEnd; }

// Cuts the records at the area ends into blocks of lines. Records behind the last area end belong
// to no block and are left out. rects must be the list the records' indexes point into, including
// the rectangles added for typed text.
std::vector<TextBlock> textBlocks(std::span<const TextChar> records, std::span<const TextRect> rects,
                                  RecordDecoder& decoder) {
    std::vector<TextBlock> blocks;
    std::size_t first = 0;
    for (std::size_t end = 0; end < records.size(); ++end) {
        const TextChar& mark = records[end];
        if (!isAreaEnd(mark)) continue;
        TextBlock block;
        block.areaNumber = mark.areaNo;
        block.vertical = (mark.markByte & kVerticalFlag) != 0;
        block.cell = columnByte(mark) > 0;
        block.charset = decoder.areaCharset(mark.areaNo);
        block.lines.emplace_back();
        bool afterBreak = false;
        for (std::size_t i = first; i < end; ++i) {
            const TextChar& r = records[i];
            if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) {
                // Ruby is recognised only when its line ends, so the mark goes back over the
                // characters already gathered, and it has to do so before a new line is opened.
                if (isRubyLineEnd(r))
                    for (ResultChar& c : block.lines.back()) c.ruby = true;
                // No line is opened after an empty one, so repeated boundaries leave no gaps. A
                // block whose last record is a boundary still ends with one empty line.
                if (!block.lines.back().empty()) block.lines.emplace_back();
                afterBreak = false;
                continue;
            }
            // Control codes become no character. A tab or line feed sets afterBreak, which holds
            // until the next line boundary, so the whole rest of the line is marked and not just
            // the character that follows.
            if (r.leadByte == 0 && r.codeByte < kTextSpace) {
                afterBreak = afterBreak || r.codeByte == kTextTab || r.codeByte == kTextLineFeed;
                continue;
            }
            ResultChar c;
            c.followsBreak = afterBreak;
            decoder.append(r, mark.areaNo, c.text);
            if (c.text.empty()) continue;
            // The sign of rectIndex marks the Latin-script engines and its magnitude is the
            // rectangle number, with 0 for none. A number beyond the list leaves the character
            // without a box instead of reading past the end.
            const std::size_t index = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
            c.hasBox = r.rectIndex != 0 && index < rects.size();
            if (c.hasBox) c.box = rects[index];
            c.color = r.letterColor;
            c.latin = r.rectIndex < 0 || (r.leadByte == 0 && r.codeByte < 0x80);
            block.lines.back().push_back(std::move(c));
        }
        blocks.push_back(std::move(block));
        first = end + 1;
    }
    return blocks;
}

// Builds one page's result from its stored files.
class PageResultReader {
public:
    explicit PageResultReader(PageResult& out) : items_(out.items), blocks_(out.blocks), charRects_(out.charRects) {}

    bool read(const StoredPageResult& stored, const PageReadOptions& options);

private:
    bool readAreaRecords(std::span<const FlaRecord> records);
    // Characters typed in the text view have no rectangle: estimated ones
    // from their area or cell are appended to charRects_.
    void fillMissingCharRects(std::vector<TextChar>& records, std::span<const FltAreaRecord> areas,
                              std::vector<TableCellRecord> cells);
    void walkText(const std::vector<TextChar>& records, RecordDecoder& decoder);
    void mergeTextItem(OcrResultItem&& block);
    void addSeparatorItems(std::span<const SeparatorRecord> stored);

    std::vector<OcrResultItem>& items_;
    std::vector<TextBlock>& blocks_;
    std::vector<TextRect>& charRects_;
};

}  // namespace

bool isChineseOrKoreanCharset(int charset) {
    return charset == kCharsetKorean || charset == kCharsetSimplifiedChinese || charset == kCharsetTraditionalChinese;
}

// Makes the items that walkText later fills: one for each text area, figure and cell, in file
// order. A table record gives no item; its rectangle is held for the cells that follow, so a table
// has to come before its cells. A cell position outside 1..255 ends the whole read with false.
bool PageResultReader::readAreaRecords(std::span<const FlaRecord> records) {
    items_.clear();
    TextRect table{};
    for (const FlaRecord& record : records) {
        ByteReader in(std::span<const std::uint8_t>(record.field, kFlaFieldBytes));
        TextRect rect{};
        // Each read moves the position on, so the order of these statements is the file's format:
        // four sides, row and column, four cell values, then seven 16-bit values. The comma
        // operator keeps that order within a statement.
        rect.left = in.i32(), rect.top = in.i32(), rect.right = in.i32(), rect.bottom = in.i32();
        const std::int32_t row = in.i32(), column = in.i32();
        const std::int32_t cellLeft = in.i32(), cellTop = in.i32(), cellWidth = in.i32(), cellHeight = in.i32();
        const std::int16_t value1 = in.i16(), value2 = in.i16(), link = in.i16();
        Fld borders{};
        borders.borderTop = in.i16(), borders.borderRight = in.i16();
        borders.borderBottom = in.i16(), borders.borderLeft = in.i16();
        OcrResultItem item;
        item.areaNumber = record.areaNumber;
        switch (record.field[kFlaClassOffset]) {
        case 'f': table = rect; continue;
        case 'g': {
            if (row < 1 || row > kMaxTableIndex || column < 1 || column > kMaxTableIndex) return false;
            item.kind = kItemCell;
            // A cell carries the rectangle of its whole table, so mergeTextItem has to tell the
            // cells of one table apart by row and column.
            item.areaRect = table;
            item.row = row, item.column = column;
            item.cellLeft = cellLeft, item.cellTop = cellTop, item.cellWidth = cellWidth, item.cellHeight = cellHeight;
            item.cellValue1 = value1, item.cellValue2 = value2, item.textLink = link;
            // The file keeps no line widths: a plain side line reads as thin.
            const std::int32_t word = PackCellBorders(borders, 0);
            // The file has the sides as top, right, bottom, left, while borderStyle holds left,
            // top, right, bottom. Going through the packed word does the reordering, one side
            // constant at a time.
            const int sides[4] = {kSideLeft, kSideTop, kSideRight, kSideBottom};
            for (int i = 0; i < 4; ++i) item.borderStyle[i] = GetBorderSideStyle(word, sides[i]);
            break;
        }
        case 'd': item.kind = kItemText, item.areaRect = rect; break;
        case 'e': item.kind = kItemFigure, item.areaRect = rect; break;
        default: continue;
        }
        items_.push_back(std::move(item));
    }
    return true;
}

namespace {

// Gives one entry per area record, so that area number n finds entry n - 1 in RecordDecoder. Areas
// in the default or mixed language get -1 instead of being left out, which would shift the sets of
// the areas after them.
std::vector<std::int32_t> areaCharsetsOf(std::span<const FltAreaRecord> areas) {
    std::vector<std::int32_t> charsets;
    for (const FltAreaRecord& a : areas)
        charsets.push_back(a.language == kDefaultLanguage || a.language == kMixedLanguage
                               ? -1
                               : GetCharsetForLanguage(a.language));
    return charsets;
}

}  // namespace

// Gives a text, a character set and a font height per record, in lists as long as records, so one
// index serves them all. A backward pass finds the area numbers; the forward pass then decodes in
// page order. Control records keep an empty text and their area's set.
StoredCharacters ReadStoredCharacters(const TextPageHeader& header, std::span<const TextChar> records,
                                      std::span<const TextRect> rects, std::span<const FltAreaRecord> areas) {
    RecordDecoder decoder(header, areaCharsetsOf(areas), records);
    StoredCharacters out;
    out.texts.resize(records.size());
    out.charsets.resize(records.size());
    out.fontHeights.resize(records.size());
    int area = 0;
    std::vector<int> areaOf(records.size());
    for (std::size_t i = records.size(); i-- > 0;) {
        if (isAreaEnd(records[i])) area = records[i].areaNo;
        areaOf[i] = area;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        out.charsets[i] = decoder.areaCharset(areaOf[i]);
        const bool control = r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd ||
                                                 r.codeByte == kTextTab || r.codeByte == kTextLineFeed ||
                                                 r.codeByte == kTextEnd);
        if (control) continue;
        out.charsets[i] = decoder.charsetOf(r, areaOf[i]);
        decoder.append(r, areaOf[i], out.texts[i]);
        const std::size_t index = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        if (index == 0 || index >= rects.size()) continue;
        const TextRect& box = rects[index];
        std::int32_t height[2] = {};
        if (box.right >= box.left && box.bottom >= box.top && EstimateFontHeightFromCharBox(r, box, height))
            out.fontHeights[i] = height[0];
    }
    return out;
}

// The order of steps matters. Rectangles are estimated first, because blocks are later matched to
// areas by them; the area items must exist before walkText looks for a place for its text;
// separators come last and stand at the end of the list. False without text, without a usable area
// file, or when no item came out.
bool PageResultReader::read(const StoredPageResult& stored, const PageReadOptions& options) {
    if (!stored.text || stored.text->records.empty()) return false;
    // The records get the rectangles estimated for typed text.
    std::vector<TextChar> records = stored.text->records;
    charRects_ = stored.text->rects;
    const std::span<const FltAreaRecord> areas = stored.areas();
    if (!areas.empty()) fillMissingCharRects(records, areas, stored.table->cells);
    std::vector<std::int32_t> areaCharsets = areaCharsetsOf(areas);
    if (!stored.areaFile || !readAreaRecords(*stored.areaFile)) return false;
    RecordDecoder decoder(stored.text->header, std::move(areaCharsets), records);
    // Copied before walkText runs, because the walk changes the decoder's running set and
    // textBlocks has to start from the same state.
    RecordDecoder blockDecoder = decoder;
    walkText(records, decoder);
    blocks_ = textBlocks(records, charRects_, blockDecoder);
    if (options.withLines && stored.table) addSeparatorItems(stored.table->separators);
    return !items_.empty();
}

// Joins the records first to last, both included, after cutting the range to the list: -5..1000 on
// 20 records reads 0..19. Control records have no decoded text, so line feeds, tabs and the end of
// text are written here. Line boundaries and area ends write nothing, which lets the lines of a
// paragraph run together.
std::u16string JoinStoredCharacters(std::span<const TextChar> records, const StoredCharacters& characters, int first,
                                    int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(records.size()) - 1);
    std::u16string out;
    for (int i = first; i <= last; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        const std::u16string& text = characters.texts[static_cast<std::size_t>(i)];
        if (r.leadByte != 0) {
            out += text;
            continue;
        }
        switch (r.codeByte) {
        case kTextLineBoundary:
        case kTextAreaEnd: break;
        case kTextLineFeed: out += u"\r\n"; break;
        case kTextTab: out += u'\t'; break;
        case kTextEnd: out += kTextEndMark; break;
        default: out += text; break;
        }
    }
    return out;
}

// Stops before the first area end, so one call gives at most one block. Tabs and line feeds have
// empty texts and drop out, unlike in JoinStoredCharacters.
std::u16string JoinStoredBlock(std::span<const TextChar> records, const StoredCharacters& characters, int first,
                               int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(records.size()) - 1);
    std::u16string out;
    for (int i = first; i <= last && !isAreaEnd(records[static_cast<std::size_t>(i)]); ++i)
        out += characters.texts[static_cast<std::size_t>(i)];
    return out;
}

std::u16string JoinStoredBlocksAsLines(std::span<const TextChar> records, const StoredCharacters& characters) {
    std::u16string out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        if (r.leadByte == 0 && r.codeByte == kTextEnd) break;
        if (isAreaEnd(r)) {
            out += u"\r\n";
            continue;
        }
        const bool latinOrUnplacedSpace =
            r.leadByte == 0 && (r.rectIndex < 0 || (r.codeByte == ' ' && r.rectIndex == 0));
        if (!latinOrUnplacedSpace) out += characters.texts[i];
    }
    return out;
}

std::u16string StoredTextWide(const TextPageHeader& header, std::span<const TextChar> records,
                              std::span<const TextRect> rects, std::span<const FltAreaRecord> areas, int first,
                              int last) {
    // The whole page is read: an area's code page is known only at its end.
    return JoinStoredCharacters(records, ReadStoredCharacters(header, records, rects, areas), first, last);
}

// Builds the header that RecordDecoder needs, as loose records have none. For Chinese or Korean
// the first two fonts take the language's set, otherwise Japanese. The third takes the Western set
// for those languages and Japanese, else the language's own. Without area records no area
// overrides these.
std::u16string RunTextWide(int language, std::span<const TextChar> records, std::span<const TextRect> rects) {
    const int charset = GetCharsetForLanguage(language);
    const bool asian = isChineseOrKoreanCharset(charset);
    TextPageHeader header{};
    header.fonts[0].charset = header.fonts[1].charset = static_cast<std::int16_t>(asian ? charset : kCharsetJapanese);
    header.fonts[2].charset =
        static_cast<std::int16_t>(asian || charset == kCharsetJapanese ? kCharsetWestern : charset);
    std::u16string text = StoredTextWide(header, records, rects, {}, 0, static_cast<int>(records.size()) - 1);
    std::erase(text, kTextEndMark);
    return text;
}

bool ReadPageCharacters(CTextPage& textPages, int number, std::vector<TextChar>& records,
                        StoredCharacters& characters) {
    TextPageHeader header{};
    std::vector<TextRect> rects;
    if (textPages.LoadTextPage(header, records, number, &rects, nullptr) < 0) {
        records.clear();
        characters = {};
        return false;
    }
    std::string tablePath;
    textPages.GetTableFilePath(tablePath, number);
    std::vector<FltAreaRecord> areas;
    LoadFltAreaRecords(areas, tablePath);
    characters = ReadStoredCharacters(header, records, rects, areas);
    return true;
}

namespace {

// A whole page's text as ReadPageTextWide gives it: without the end mark.
std::u16string wholePageText(std::span<const TextChar> records, const StoredCharacters& characters) {
    std::u16string out = JoinStoredCharacters(records, characters, 0, static_cast<int>(records.size()) - 1);
    if (!out.empty() && out.back() == kTextEndMark) out.pop_back();
    return out;
}

}  // namespace

bool ReadPageTextWide(CTextPage& textPages, int number, std::u16string& out) {
    out.clear();
    std::vector<TextChar> records;
    StoredCharacters characters;
    if (!ReadPageCharacters(textPages, number, records, characters)) return false;
    out = wholePageText(records, characters);
    return true;
}

// Loads a page's files once for several readers. A text file that is read but cannot be decoded
// puts a message in textFault; one that cannot be read puts none. A table or area file that fails
// stays unset without an error, and the readers decide whether they can do without it.
StoredPageResult ReadStoredPageResult(const std::string& textPath, const std::string& tablePath, bool withAreaFile) {
    StoredPageResult stored;
    Bytes bytes;
    if (readWholeFile(textPath, bytes) == FileResult::kOk) {
        TextPageContent text;
        if (const TextPageError error = decodeTextPage(bytes, text); error == TextPageError::kNone)
            stored.text = std::move(text);
        else
            stored.textFault = unreadableTextPageText(textPath, error);
    }
    // Nothing reads a page's result without its text.
    if (!stored.text) return stored;
    if (TableFileContent table; ReadTableFile(tablePath, table) == kFltOk) stored.table = std::move(table);
    std::vector<FlaRecord> areaRecords;
    if (withAreaFile && readWholeFile(areaFilePathFor(textPath), bytes) == FileResult::kOk &&
        decodeFlaFile(bytes, areaRecords) == kFltOk)
        stored.areaFile = std::move(areaRecords);
    return stored;
}

bool ReadPageTextWide(const StoredPageResult& stored, std::u16string& out) {
    out.clear();
    if (!stored.text) return false;
    const TextPageContent& text = *stored.text;
    out = wholePageText(text.records, ReadStoredCharacters(text.header, text.records, text.rects, stored.areas()));
    return true;
}


std::vector<TextBlock> ReadTextBlocks(const TextPageHeader& header, std::span<const TextChar> records,
                                      std::span<const TextRect> rects) {
    RecordDecoder decoder(header, {}, records);
    return textBlocks(records, rects, decoder);
}

bool ReadPageResult(const std::string& textPath, const std::string& tablePath, const PageReadOptions& options,
                    PageResult& out) {
    return ReadPageResult(ReadStoredPageResult(textPath, tablePath), options, out);
}

// Cleared again after a failure because read() fills the result as it goes and may stop halfway,
// for example at a cell with row 0.
bool ReadPageResult(const StoredPageResult& stored, const PageReadOptions& options, PageResult& out) {
    out = {};
    if (PageResultReader(out).read(stored, options)) return true;
    out = {};
    return false;
}

int COcrResultParserBase::ParsePage(const std::string& textPath, const std::string& tablePath) {
    return ParsePage(ReadStoredPageResult(textPath, tablePath));
}

int COcrResultParserBase::ParsePage(const StoredPageResult& stored) {
    ClearResult();
    if (!ReadPageResult(stored, options_, result_)) return 0;
    return static_cast<int>(result_.items.size());
}

// Gives typed characters, those with rectIndex 0, an estimated rectangle and writes its number
// into the record. In plain areas they are placed along their line, after neighbours that have a
// rectangle; a cell is filled just when none of its characters has one. b counts text areas from 0
// and t tables from 1.
void PageResultReader::fillMissingCharRects(std::vector<TextChar>& records, std::span<const FltAreaRecord> areas,
                                            std::vector<TableCellRecord> cells) {
    CTableFld table;
    table.TakeCells(std::move(cells), true);

    // The b-th area (from 0) that holds text or cells; figures do not count.
    const auto nthTextArea = [&areas](int b) -> const FltAreaRecord* {
        for (const FltAreaRecord& a : areas) {
            if (a.classLetter != 'd' && a.classLetter != 'f' && a.classLetter != 'g') continue;
            if (b-- == 0) return &a;
        }
        return nullptr;
    };
    const auto isCharacter = [](const TextChar& r) {
        return r.leadByte != 0 || (r.codeByte != kTextLineBoundary && r.codeByte != kTextAreaEnd &&
                                   r.codeByte != kTextTab && r.codeByte != kTextLineFeed && r.codeByte != kTextEnd);
    };
    const auto addRect = [this](TextChar& r, const TextRect& rect) {
        r.rectIndex = static_cast<std::int16_t>(charRects_.size());
        charRects_.push_back(rect);
    };
    const std::size_t count = records.size();
    int b = 0, t = 1, previousRow = -1, previousColumn = -1;
    for (std::size_t start = 0; start < count;) {
        std::size_t end = start;
        while (end < count && !(records[end].leadByte == 0 && records[end].codeByte == kTextAreaEnd)) ++end;
        if (end == count) return;  // records after the last area end belong to no block
        const TextChar& endRecord = records[end];
        if (columnByte(endRecord) <= 0) {
            const FltAreaRecord* area =
                endRecord.areaNo > 0 && endRecord.areaNo <= static_cast<int>(areas.size())
                    ? &areas[static_cast<std::size_t>(endRecord.areaNo - 1)]
                    : nthTextArea(b);
            int lines = 0;
            for (std::size_t i = start; i < end; ++i) lines += records[i].leadByte == 0 && records[i].codeByte == kTextLineBoundary;
            if (area && lines > 0) {
                const TextRect R{area->left, area->top, area->right, area->bottom};
                const bool vertical = area->direction != 0 && area->direction != 4;
                const auto recordsOfLine = [&](std::size_t from) {
                    int g = 0;
                    for (std::size_t i = from; i < end && !(records[i].leadByte == 0 && records[i].codeByte == kTextLineBoundary); ++i)
                        g += !(records[i].leadByte == 0 && (records[i].codeByte == kTextLineFeed || records[i].codeByte == kTextAreaEnd));
                    return std::max(1, g);
                };
                std::size_t firstBoundary = start;
                while (firstBoundary < end && !(records[firstBoundary].leadByte == 0 && records[firstBoundary].codeByte == kTextLineBoundary)) ++firstBoundary;
                int g = std::max(1, static_cast<int>(firstBoundary - start));
                const int h = (R.bottom - R.top) / lines;
                int s = 0, step = 0, inset = 0, pitch = 0;
                TextRect cursor{R.left, R.top, R.left, R.top};
                // Sets the size for the next line and puts the cursor at its start. A horizontal
                // area 800 wide and 200 high, with 2 lines and 20 records in this one, gives h =
                // 100, pitch = 40, s = 40, inset = 25 and step = 5, so typed characters start 0,
                // 45 and 90 from the left. In vertical text s may shrink from line to line but
                // does not grow.
                const auto startLine = [&] {
                    if (vertical) {
                        s = s == 0 ? std::min((R.right - R.left) / lines, (R.bottom - R.top) / g)
                                   : std::min(s, (R.bottom - R.top) / g);
                        step = s / 8, inset = s / 4;
                        cursor.top = cursor.bottom = R.top;
                    } else {
                        pitch = (R.right - R.left) / g;
                        s = std::min(h, pitch), inset = h / 4, step = pitch / 8;
                        cursor.left = cursor.right = R.left;
                    }
                };
                startLine();
                int line = 0;
                for (std::size_t i = start; i < end; ++i) {
                    TextChar& r = records[i];
                    if (r.leadByte == 0 && r.codeByte == kTextLineBoundary) {
                        ++line;
                        g = recordsOfLine(i + 1);
                        startLine();
                        continue;
                    }
                    if (!isCharacter(r)) continue;
                    // A character with a rectangle moves the cursor behind itself, so a typed one
                    // after it continues from the real position and not from the estimate.
                    if (r.rectIndex != 0) {
                        const std::size_t n = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
                        if (n < charRects_.size()) cursor = charRects_[n];
                        if (vertical) cursor.top = cursor.bottom + step;
                        else cursor.left = cursor.right + step;
                        continue;
                    }
                    if (vertical) {
                        const int left = R.left + static_cast<int>(static_cast<long long>(R.right - R.left) * line / lines) + inset;
                        addRect(r, {left, cursor.top, left + s, cursor.top + s});
                        cursor.bottom = cursor.top + s;
                        cursor.top = cursor.bottom + step;
                    } else if (!(r.leadByte == 0 && r.codeByte == kTextSpace)) {
                        // A single-byte space does not come here: in a horizontal line it keeps
                        // rectIndex 0 and takes no room. Multiplying before dividing keeps
                        // rounding errors from adding up: height 100 and 3 lines give tops of 0,
                        // 33 and 66, plus the inset.
                        const int top = R.top + static_cast<int>(static_cast<long long>(R.bottom - R.top) * line / lines) + inset;
                        addRect(r, {cursor.left, top, cursor.left + s, top + s});
                        cursor.right = cursor.left + s;
                        cursor.left = cursor.right + step;
                    }
                }
            }
            ++b;
        } else {
            const FltAreaRecord* area = nthTextArea(b);
            const bool vertical = area && area->direction != 0 && area->direction != 4;
            int n = 0;
            bool placed = false;
            for (std::size_t i = start; i < end; ++i) {
                if (!isCharacter(records[i])) continue;
                ++n;
                placed = placed || records[i].rectIndex != 0;
            }
            if (!placed) {
                const int row = rowByte(endRecord), column = columnByte(endRecord);
                // Cells are expected row by row, so a position not beyond the previous one begins
                // the next table: row 1, column 1 after row 2, column 3 raises t.
                if (row < previousRow || (row == previousRow && column <= previousColumn)) ++t;
                previousRow = row, previousColumn = column;
                TableCellRecord cell{};
                if (n > 0 && table.GetCell(t, row, column, cell) == kFltOk) {
                    const int width = cell.displayWidth > 0 ? cell.displayWidth : cell.width;
                    const int height = cell.displayHeight > 0 ? cell.displayHeight : cell.height;
                    const TextRect C{cell.left, cell.top, cell.left + width - 1, cell.top + height - 1};
                    int k = 0;
                    for (std::size_t i = start; i < end; ++i) {
                        if (!isCharacter(records[i])) continue;
                        if (vertical) {
                            const int p = (C.bottom - C.top) / n, s = std::min(C.right - C.left, p);
                            const int left = C.left + s / 4;
                            const int top = C.top + (C.bottom - C.top) * k / n + s / 8;
                            addRect(records[i], {left, top, left + s, top + s});
                        } else {
                            // The size is bound by half the height and half the room per
                            // character. A box 200 wide and 40 high with 4 characters has hh = 20,
                            // hp = 25 and s = 20, so tops lie at 5 and lefts at 3, 53, 103 and
                            // 153.
                            const int hh = (C.bottom - C.top) / 2, hp = ((C.right - C.left) / n) / 2, s = std::min(hh, hp);
                            const int top = C.top + hh / 4;
                            const int left = C.left + (C.right - C.left) * k / n + hp / 8;
                            addRect(records[i], {left, top, left + s, top + s});
                        }
                        ++k;
                    }
                }
                ++b;
            }
        }
        start = end + 1;
    }
}

// Gathers characters in the block b until an area end, where closeBlock makes an item of it and
// mergeTextItem looks for its area. Line boundaries on the way update the measures that character
// size and line gap are worked out from.
void PageResultReader::walkText(const std::vector<TextChar>& records, RecordDecoder& decoder) {
    // Column byte of the next end-of-area record from each index on: a line
    // break inside a table cell is kept as a line feed.
    // Its running area number tells the code page of the area's characters.
    std::vector<int> nextColumn(records.size() + 1, 0), nextArea(records.size() + 1, 0);
    // Backwards, so that a record learns of the end that closes it. The extra last element stays 0
    // and serves the records behind the last area end: no cell, no area.
    for (std::size_t i = records.size(); i-- > 0;) {
        const TextChar& r = records[i];
        const bool areaEnd = r.leadByte == 0 && r.codeByte == kTextAreaEnd;
        nextColumn[i] = areaEnd ? columnByte(r) : nextColumn[i + 1];
        nextArea[i] = areaEnd ? r.areaNo : nextArea[i + 1];
    }

    // State of the block being gathered. text, colors and boxes stay equally long, one entry per
    // UTF-16 unit, so closeBlock can cut them alike. placed counts the block's characters with a
    // rectangle number, placedInLine those since the last line boundary.
    struct Block {
        std::u16string text;
        std::vector<std::int32_t> colors;
        std::vector<TextRect> boxes;
        std::int32_t lastColor = 0;
        int placed = 0, placedInLine = 0;
        TextRect lineBox = kEmptyBox, textRect = kEmptyBox;
        int lines = 0;
        // Sums for both directions are kept side by side, because the vertical flag is seen only
        // in the area end.
        long long heightSum = 0, widthSum = 0, vGapSum = 0, hGapSum = 0;
        int previousBottom = 0, previousLeft = 0;
        int firstRect = 0, lastRect = 0;
        bool negative = false;
    } b;

    const auto appendBreak = [&] {
        b.text.push_back(u'\n');
        b.colors.push_back(b.lastColor);
        b.boxes.push_back({});
    };
    // A stored character to its units, each with the character's colour and box.
    const auto appendCharacter = [&](const TextChar& r, int area) {
        decoder.append(r, area, b.text);
        const std::size_t n = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        const TextRect box = r.rectIndex != 0 && n < charRects_.size() ? charRects_[n] : TextRect{};
        // Adds as many entries as the decoder added units, which is two for a split pair of
        // Western bytes.
        b.colors.resize(b.text.size(), r.letterColor);
        b.boxes.resize(b.text.size(), box);
    };
    const auto rectangleStep = [&](const TextChar& r) {
        b.lastColor = r.letterColor;
        if (r.rectIndex == 0) return;
        // Overwritten by each placed character, so the last one decides whether a horizontal block
        // counts as Latin text.
        b.negative = r.rectIndex < 0;
        const std::size_t n = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        // An empty rectangle stays out of the boxes but still counts as placed. A block can thus
        // have placed above 0 and an unset textRect; TextFitsArea then refuses it and it becomes
        // an item of its own.
        if (n < charRects_.size() && !isEmpty(charRects_[n])) {
            include(b.lineBox, charRects_[n]);
            include(b.textRect, charRects_[n]);
        }
        ++b.placed;
        ++b.placedInLine;
    };
    // Makes an item from b and resets b on every path, since a leftover would flow into the next
    // block. Text without placed characters is kept too: the rectangle numbers of its line
    // boundaries give it a place, and failing that it becomes an end paragraph that skips the
    // search for an area. A block with neither text nor placed characters gives nothing.
    const auto closeBlock = [&](const TextChar& end) {
        std::u16string text = b.text;
        while (!text.empty() && text.back() == u'\n') text.pop_back();
        OcrResultItem item;
        item.hasText = true;
        item.text = text;
        item.colors.assign(b.colors.begin(), b.colors.begin() + static_cast<std::ptrdiff_t>(text.size()));
        item.charBoxes.assign(b.boxes.begin(), b.boxes.begin() + static_cast<std::ptrdiff_t>(text.size()));
        item.charset = decoder.areaCharset(end.areaNo);
        const bool cell = columnByte(end) > 0 && end.codeByte == kTextAreaEnd;
        if (b.placed > 0) {
            item.kind = (end.markByte & kVerticalFlag) ? kItemVerticalText : b.negative ? kItemLatinText : kItemText;
            const bool vertical = item.kind == kItemVerticalText;
            const long long sum = vertical ? b.widthSum : b.heightSum;
            const auto toInt = [](double v) { return static_cast<int>(std::min<double>(v, INT_MAX)); };
            item.charSize = b.lines == 0 ? 0 : toInt(static_cast<double>(sum) / b.lines * 0.9 + 0.5);
            if (b.lines > 1)
                item.lineGap = toInt(static_cast<double>(vertical ? b.hGapSum : b.vGapSum) / (b.lines - 1) + 0.5);
            item.textRect = b.textRect;
        } else if (!b.text.empty()) {
            const int count = static_cast<int>(charRects_.size());
            if (b.firstRect > 0 && b.lastRect > 0 && b.firstRect < count && b.lastRect < count) {
                const TextRect& f = charRects_[static_cast<std::size_t>(b.firstRect)];
                const TextRect& e = charRects_[static_cast<std::size_t>(b.lastRect)];
                item.kind = kItemText;
                item.textRect = {f.left, f.top, e.right, e.bottom};
                item.charSize = f.bottom - f.top;
            } else {
                item.kind = kItemEndParagraph;
                item.textRect = kEmptyBox;
                items_.push_back(std::move(item));
                b = Block{};
                return;
            }
        } else {
            b = Block{};
            return;
        }
        if (cell) {
            item.row = rowByte(end);
            item.column = columnByte(end);
            // Shifts a text kind to its cell counterpart, which relies on both groups of kinds
            // having the same order and spacing. mergeTextItem shifts it back when no cell takes
            // the text.
            item.kind += kItemCell - kItemText;
        }
        mergeTextItem(std::move(item));
        b = Block{};
    };

    for (std::size_t i = 0; i < records.size(); ++i) {
        const TextChar& r = records[i];
        if (r.leadByte != 0) {
            appendCharacter(r, nextArea[i]);
            rectangleStep(r);
            continue;
        }
        switch (r.codeByte) {
        case kTextLineBoundary:
            // In a cell the line break is kept; in a plain area the lines run on as one paragraph.
            // The break is skipped while the text is empty, so no text begins with one.
            if (!b.text.empty() && nextColumn[i] > 0) appendBreak();
            // A line whose boxes were all empty (a box one pixel wide has no
            // area) has no box of its own to measure. Differences are taken
            // in 64 bits: stored coordinates may span the whole int range.
            if (b.placedInLine > 0 && isSet(b.lineBox)) {
                const auto gap = [](int to, int from) { return std::max(0LL, static_cast<long long>(to) - from); };
                ++b.lines;
                b.heightSum += gap(b.lineBox.bottom, b.lineBox.top);
                b.widthSum += gap(b.lineBox.right, b.lineBox.left);
                if (b.lines > 1) {
                    // Horizontal lines run downwards, so the gap lies between the previous bottom
                    // and this top; vertical lines run from right to left, so it lies between this
                    // right side and the previous left. Overlap counts as 0.
                    b.vGapSum += gap(b.lineBox.top, b.previousBottom);
                    b.hGapSum += gap(b.previousLeft, b.lineBox.right);
                }
                b.previousBottom = b.lineBox.bottom;
                b.previousLeft = b.lineBox.left;
            }
            b.lineBox = kEmptyBox;
            b.placedInLine = 0;
            // Fallback place for a block without placed characters. A first number of 0 is passed
            // over, so a later boundary can still supply it.
            if (b.firstRect == 0) b.firstRect = r.rectIndex;
            b.lastRect = lastRectOfLine(r);
            break;
        case kTextTab: break;
        case kTextLineFeed:
            if (!b.text.empty()) appendBreak();
            break;
        case kTextEnd:
            if (!b.text.empty()) closeBlock(r);
            break;
        case kTextAreaEnd: closeBlock(r); break;
        default:
            appendCharacter(r, nextArea[i]);
            rectangleStep(r);
            break;
        }
    }
}

// Fills the first item that has no text yet, has the same row and column and holds the shrunken
// text rectangle. hasText lets an item take one block, so a second block for the same area is
// added as an item of its own unless another area fits. The item keeps its area rectangle, number
// and cell values.
void PageResultReader::mergeTextItem(OcrResultItem&& block) {
    const bool cell = block.kind >= kItemCell;
    const int target = cell ? kItemCell : kItemText;
    const double share = cell ? kCellFitShrink : kAreaFitShrink;
    for (OcrResultItem& item : items_) {
        if (item.kind != target || item.hasText || item.row != block.row || item.column != block.column) continue;
        if (!TextFitsArea(block.textRect, item.areaRect, share)) continue;
        item.kind = block.kind;
        item.hasText = true;
        item.text = std::move(block.text);
        item.colors = std::move(block.colors);
        item.charBoxes = std::move(block.charBoxes);
        item.charset = block.charset;
        item.textRect = block.textRect;
        item.charSize = block.charSize;
        item.lineGap = block.lineGap;
        return;
    }
    // No area of the file takes the text (its letters lie outside every
    // area, or the page has no area file entry for it): the text is kept as
    // an area of its own where it lies, so that no writer loses it.
    if (cell) block.kind -= kItemCell - kItemText;
    // With row and column at 0 the text no longer adds to a table's size in GetTableSize.
    block.row = block.column = 0;
    block.areaRect = block.textRect;
    items_.push_back(std::move(block));
}

void PageResultReader::addSeparatorItems(std::span<const SeparatorRecord> stored) {
    for (const SeparatorRecord& s : SeparatorsOfKinds(stored, kRuledLineSeparators)) {
        OcrResultItem item;
        item.areaRect = {s.left, s.top, s.right, s.bottom};
        // The width is tested first, so a mark thin both ways, say 10 by 10, counts as vertical;
        // 400 by 5 is horizontal and 30 by 30 is neither. The four borderStyle entries all hold
        // the separator's kind, and colors has a single entry here instead of one per unit.
        item.kind = std::abs(s.right - s.left) < kLineThicknessLimit    ? kItemVerticalLine
                    : std::abs(s.bottom - s.top) < kLineThicknessLimit ? kItemHorizontalLine
                                                                        : kItemOtherSeparator;
        std::fill(std::begin(item.borderStyle), std::end(item.borderStyle), s.kind);
        item.colors = {s.letterColor};
        items_.push_back(std::move(item));
    }
}

int COcrResultParserBase::GetCellByIndex(int index, OcrResultItem& out) const {
    if (index < 0 || index >= static_cast<int>(items().size())) return 0;
    out = items()[static_cast<std::size_t>(index)];
    return 1;
}

// No size is stored, so the largest row and column among the table's items stand for it. A table
// number without items gives 0 by 0.
void COcrResultParserBase::GetTableSize(int table, int& rows, int& columns) const {
    rows = columns = 0;
    for (const OcrResultItem& item : items()) {
        if (item.areaNumber != table) continue;
        rows = std::max(rows, item.row);
        columns = std::max(columns, item.column);
    }
}

// The first match is copied to out; without one out stays as it was and the answer is 0.
int COcrResultParserBase::FindCell(OcrResultItem& out, int table, int row, int column) const {
    for (const OcrResultItem& item : items()) {
        if (item.areaNumber == table && item.row == row && item.column == column) {
            out = item;
            return 1;
        }
    }
    return 0;
}

}  // namespace varnel::document
