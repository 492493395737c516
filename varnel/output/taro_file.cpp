/*
 * Builds a document in memory from the items of recognised pages and writes it out as an OLE
 * compound file through libgsf. SetPageInfo comes first for a page, then SetFigureImage if
 * pictures are wanted, then WriteTaroPage, which turns texts, tables and figures into numbered
 * frames. Each frame appends to several parallel buffers (frame records, anchors, and either
 * layout and text blocks or picture data) that are tied together by frameCount_, so the order of
 * the appends matters. Nothing reaches the disk until Finish wraps the buffers in their headers
 * and writes the streams.
 */
#include "output/taro_file.h"

#include <QString>
#include <algorithm>
#include <array>

#include "base/file_helpers.h"  // for IsRectInside
#include "codepage.h"            // for win::utf8ToSjis

// After the platform's headers: GLib defines TRUE and FALSE as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace varnel::writers {

namespace {

using document::OcrResultItem;

// Unit in which both text streams are laid out. The value is also written into the stream headers
// and used to number the blocks, so every size sum here must round up to it.
constexpr int kBlock = 256;
// Papers (1/100 mm) and the share a page may exceed A4 before A3 is taken.
constexpr int kA4Width = 21000, kA4Height = 29700, kA3Height = 42000;
constexpr double kPaperSlack = 0.05;
// A frame is this much (1/100 mm) higher than its area.
constexpr int kFrameHeightRoom = 100;
// Items without text take this size (pixels); table cells without a size this one.
constexpr int kNoTextSize = 40, kNoCellSize = 10;
constexpr char kTableTooWide[] = "罫線がシートより大きいため保存することができません。";
// Right edges (pixels) from which a table needs a larger paper.
constexpr int kA4PortraitTableEdge = 3200, kA4LandscapeTableEdge = 4520, kA3LandscapeTableEdge = 6390;
// Set as the class id of the root storage in Finish.
constexpr std::uint8_t kClassId[16] = {0x01, 0x70, 0x59, 0x78, 0x84, 0x1D, 0xCF, 0x11,
                                       0x97, 0x13, 0x00, 0x20, 0xAF, 0xD8, 0x06, 0xF4};
// Goes out unchanged as the "Font" stream; its size also lands in the directory entry for that
// stream.
constexpr std::uint8_t kFontTable[150] = {
    0x46, 0x6F, 0x6E, 0x74, 0x56, 0x2E, 0x30, 0x31, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x90, 0x00, 0x00, 0x00, 0x80,
    0x03, 0x02, 0x01, 0x11, 0xFF, 0x2D, 0xFF, 0x33, 0x00, 0x20, 0x66, 0x0E, 0x67, 0x1D, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x04, 0x00, 0x82, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x19, 0x6E, 0x96, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x90, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x01, 0x12, 0x00, 0x54, 0x00, 0x69, 0x00, 0x6D, 0x00, 0x65,
    0x00, 0x73, 0x00, 0x20, 0x00, 0x4E, 0x00, 0x65, 0x00, 0x77, 0x00, 0x20, 0x00, 0x52, 0x00, 0x6F, 0x00, 0x6D,
    0x00, 0x61, 0x00, 0x6E, 0x00, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x6A, 0x19, 0x6E, 0x96, 0x00, 0x00};
// Finish fills fixed offsets of a zeroed string of this size and only replaces bytes with equally
// many, so the stream keeps exactly this length.
constexpr int kPageSetupSize = 1706;
// Embedded pictures: the bytes before each bitmap, and the record sizes.
constexpr std::uint8_t kPictureHeader[32] = {0x44, 0x49, 0x42, 0x00, 0x06, 0x30, 0x7B, 0x27, 0xE8, 0xB0, 0x49,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD4, 0xD8,
                                             0x63, 0x00, 0x10, 0x14, 0xF6, 0xBF, 0x00, 0x30, 0x63, 0x00};
// Must stay above the highest offset that addPicture sets, because the record is filled by index
// and not by appending.
constexpr std::size_t kEmbeddingInfoRecord = 126;

// Appends the low 16 bits, high byte first. Higher bits are dropped, so larger values have to go
// through be32 or be split by the caller.
void be16(std::string& out, unsigned v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
void be32(std::string& out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}
void bytes(std::string& out, std::initializer_list<int> list) {
    for (int b : list) out += static_cast<char>(b);
}
void zeros(std::string& out, int n) { out.append(static_cast<std::size_t>(n), '\0'); }
// Overwrites four bytes in place, high byte first; the string must already reach at + 4.
void put32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// Page pixels in 1/100 mm, through single precision as the format's writer does.
int hundredths(int pixels, int dpi) {
    // A dpi of zero or less counts as 400. At 400 dpi, 400 pixels give 400 * 100 * 25.4 / 400 =
    // 2540, one inch. The cast cuts the fraction off.
    return static_cast<int>(static_cast<float>(pixels) * 100.0f * 25.4f / static_cast<float>(dpi > 0 ? dpi : 400));
}

// An item without text still yields one ideographic space, so the text block of a frame is never
// empty.
std::u16string wideText(const OcrResultItem& item) {
    if (!item.hasText || item.text.empty()) return u"\u3000";
    return item.text;
}

// Whether a character takes a full cell of the line (ASCII and half-width
// katakana take half).
bool fullWidth(char16_t c) { return c >= 0x80 && !(c >= 0xFF61 && c <= 0xFF9F); }

// The colour runs of a text as the format's run records.
std::string colourRuns(const OcrResultItem& item, bool table) {
    std::string out;
    const std::u16string& t = item.text;
    const auto colourAt = [&item](std::size_t i) { return i < item.colors.size() ? static_cast<std::uint32_t>(item.colors[i]) : 0u; };
    bool first = true;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::uint32_t colour = colourAt(i);
        std::uint32_t characters = 0;
        while (i < t.size() && colourAt(i) == colour) {
            ++i;
            ++characters;
        }
        bytes(out, {0xFE, 0x0F, 0x04});
        be32(out, colour);
        if (table) bytes(out, {0x14, 0x04, 0x80, 0x00, 0x00, 0x00});
        else if (first) bytes(out, {0x14, 0x04, 0x80, 0x00, 0x00, 0x00});
        bytes(out, {0xFF, 0x00});
        // The record itself stands for one character and the count holds the further ones. Three
        // characters of one colour write 2; a single character writes no count.
        if (characters > 1) {
            out += '\0';
            be32(out, characters - 1);
        }
        first = false;
    }
    return out;
}

}  // namespace

// Turns figures off for the new page, so SetFigureImage has to be called after this and again for
// each page that wants pictures. It also reads the size and dpi stored here.
void CTaroFile::SetPageInfo(int width, int height, int dpi) {
    figures_ = false;
    imageWidth_ = width;
    imageHeight_ = height;
    imageDpi_ = dpi > 0 ? dpi : 400;
}

// Only the width is measured: against A4's short side for upright pages and its long side for the
// others, square pages included. At 400 dpi an upright page 3472 pixels wide is 22047, 4.99% over
// 21000, and stays A4; 3473 pixels give 22053, 5.01% over, and take A3.
int CTaroFile::DeterminePaperClass(int width, int height, int dpi) {
    const int w = hundredths(width, dpi);
    if (width < height)
        return w > kA4Width && static_cast<double>(w - kA4Width) / kA4Width > kPaperSlack ? kA3Portrait : kA4Portrait;
    return w > kA4Height && static_cast<double>(w - kA4Height) / kA4Height > kPaperSlack ? kA3Landscape : kA4Landscape;
}

// Reserves zeroed blocks at the end of boxText_ and returns the number of the first one. Callers
// overwrite the reserved bytes with equally many, so the buffer stays a multiple of kBlock and the
// division is exact.
int CTaroFile::takeBlocks(int count) {
    const int first = static_cast<int>(boxText_.size() / kBlock);
    zeros(boxText_, count * kBlock);
    return first;
}

// Expects frameCount_ to be raised already, as the record holds both the new number and the one
// before it. For a table it also sets tableBox_, which addTableFrame divides by, so this must run
// first. The widening is done on a copy; the caller's item keeps its area.
void CTaroFile::addFrameRecord(const OcrResultItem& item, bool table) {
    TextRect a = item.areaRect;
    if (table) {
        // A table as wide as its widest row of cells at the average cell size.
        int rows = 0, columns = 0;
        GetTableSize(item.areaNumber, rows, columns);
        long long sum = 0;
        int count = 0, widest = 0;
        for (int r = 1; r <= rows; ++r) {
            // Starts at one pixel per column, on top of the cell widths; cells that FindCell does
            // not find add nothing.
            int row = columns;
            for (int c = 1; c <= columns; ++c) {
                OcrResultItem cell;
                if (FindCell(cell, item.areaNumber, r, c) < 0) continue;
                row += cell.cellWidth;
                if (cell.charSize != 0) sum += cell.charSize, ++count;
            }
            widest = std::max(widest, row);
        }
        // Falls back to kNoCellSize when no cell has a size or the average comes out as 0, so the
        // divisions by tableBox_ never meet zero.
        tableBox_ = count > 0 && sum / count != 0 ? static_cast<int>(sum / count) : kNoCellSize;
        const int b = tableBox_;
        // The frame only grows to fit the cells plus two spare units. With b = 40, a widest row of
        // 420 and an area from 100 to 500, 420 / 40 + 2 = 12 is not below 400 / 40 = 10, so the
        // right edge moves to 100 + 40 * 12 = 580.
        if (widest / b + 2 >= (a.right - a.left) / b) a.right = a.left + b * (widest / b + 2);
    }
    const int before = frameCount_ - 1;
    std::string r;
    bytes(r, {0x01, 0x02, 0x00, 0x38});
    be32(r, static_cast<std::uint32_t>(before));
    be16(r, item.kind == document::kItemFigure ? 1 : 2);
    be32(r, static_cast<std::uint32_t>(frameCount_));
    be16(r, 0);
    be16(r, 2);
    be16(r, 1);
    zeros(r, 6);
    be32(r, static_cast<std::uint32_t>(hundredths(a.left, imageDpi_)));
    be32(r, static_cast<std::uint32_t>(hundredths(a.top, imageDpi_)));
    be32(r, static_cast<std::uint32_t>(hundredths(a.right - a.left, imageDpi_)));
    be32(r, static_cast<std::uint32_t>(hundredths(a.bottom - a.top, imageDpi_) + kFrameHeightRoom));
    be32(r, 200);
    be16(r, 1);
    zeros(r, 12);
    frames_ += r;
}

// Puts the frame's place into the document text. The zero-based frame number among the values
// links the anchor to the frame record, so this runs after frameCount_ is raised and before the
// next frame raises it again.
void CTaroFile::addTextAnchor() {
    for (int v : {28, 0, 14, 0, 48, 65535, 1287, 18, frameCount_ - 1, 0, 14, 0, 0, 31, 28, 1, 7, 0, 0, 0, 29, 2, 30, 5,
                  0, 1, 31})
        be16(anchors_, static_cast<unsigned>(v));
    // Counts 16-bit units and not bytes. It must equal the number of values in the list above,
    // because Finish writes it as the length of the document text.
    textLength_ += 27;
}

// Describes how the text of one box is set: direction, character size, line gap, characters per
// line and number of lines. Sizes arrive in 1/100 mm. The fixed byte groups are position
// dependent, so a value may be changed but not its width.
void CTaroFile::addLayoutRecord(const OcrResultItem&, bool vertical, int charSize, int gap, int maxChars, int lines) {
    std::string r;
    bytes(r, {0x02, 0x01, 0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x66, 0x68, 0x00, 0x00, 0x00,
              vertical ? 0xAC : 0xA6});
    // Vertical text inserts this six-byte group, and the last byte of the opening group is six
    // higher in that case (0xAC against 0xA6). Both conditions must stay in step.
    if (vertical) bytes(r, {0x60, 0x06, 0x00, 0x02, 0x01, 0x01});
    bytes(r, {0x60, 0x09, 0x00, 0x29, 0xFF, 0x01});
    be16(r, static_cast<unsigned>(gap));
    bytes(r, {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01});
    // Stored in half-width cells: 20 full-width characters are written as 40.
    be16(r, static_cast<unsigned>(2 * maxChars));
    bytes(r, {0xFF, 0x01});
    zeros(r, 17);
    bytes(r, {0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08});
    bytes(r, {0x60, 0x04, 0x00, 0x4B, 0x03, 0x00, 0xFF});
    be32(r, static_cast<std::uint32_t>(charSize));
    bytes(r, {0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFD, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00});
    bytes(r, {0x00, 0x64, 0x00, 0x64});
    zeros(r, 8);
    r += '\xFF';
    zeros(r, 9);
    bytes(r, {0x80, 0x80, 0x80});
    zeros(r, 5);
    bytes(r, {0x03, 0xE8, 0x00, 0xFF, 0x03, 0xE8, 0x00, 0x03, 0xE8});
    zeros(r, 13);
    bytes(r, {0x60, 0x05, 0x00, 0x15, 0x07, 0x03, 0x1F, 0x0F, 0x03, 0x01, 0xFF, 0x00, 0x00, 0x03});
    be16(r, static_cast<unsigned>(lines));
    bytes(r, {0x00, 0x01, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00});
    bytes(r, {0x60, 0x07, 0x00, 0x03, 0x02, 0x00, 0x01});
    bytes(r, {0x60, 0x08, 0x00, 0x02, 0x10, 0x00, 0xFF, 0xFF, 0x00, 0x00});
    bytes(r, {0x04, 0x01, 0x00, 0x54});
    for (std::uint32_t v : {150u, 40u, 100u, 200u, 200u, 0u}) be32(r, v);
    bytes(r, {0x00, 0x80, 0x80, 0x80});
    for (std::uint32_t v : {1000u, 1000u, 1000u, 500u}) be32(r, v);
    zeros(r, 25);
    bytes(r, {0x0F, 0x01, 0x00, 0x00, 0x01, 0x0F});
    zeros(r, 9);
    bytes(r, {0x04, 0x03, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80});
    layouts_ += r;
}

// Tells where a box text lies: frame number, 64-bit length in bytes, block count twice, then each
// block number. A text of 432 bytes placed from block 3 writes length 432, count 2, 2 and the
// blocks 3 and 4.
void CTaroFile::addTextIndex(std::uint64_t length, int firstBlock, int blocks) {
    be32(indexes_, static_cast<std::uint32_t>(frameCount_ - 1));
    be32(indexes_, static_cast<std::uint32_t>(length >> 32));
    be32(indexes_, static_cast<std::uint32_t>(length));
    be32(indexes_, static_cast<std::uint32_t>(blocks));
    be32(indexes_, static_cast<std::uint32_t>(blocks));
    for (int b = 0; b < blocks; ++b) be32(indexes_, static_cast<std::uint32_t>(firstBlock + b));
}

// Measures the text, adds its layout record, then stores the text with its colour runs in blocks
// of its own and indexes them.
void CTaroFile::addTextFrame(const OcrResultItem& item) {
    int lines = 0, maxChars = 0, chars = 0;
    for (char16_t c : item.text) {
        if (c == u'\n') {
            ++lines;
            maxChars = std::max(maxChars, chars);
            chars = 0;
        } else if (fullWidth(c)) {
            // Only full-width characters are counted. "日本A" followed by a line feed and "語" gives
            // 2 lines and a maximum of 2.
            ++chars;
        }
    }
    // Closes a last line that has no line feed of its own. A trailing line feed opens no further
    // line, and an empty text counts as one line.
    if (item.text.empty() || item.text.back() != u'\n') ++lines;
    maxChars = std::max(maxChars, chars);
    const bool vertical = item.kind == document::kItemVerticalText;
    addLayoutRecord(item, vertical, hundredths(item.charSize, imageDpi_), hundredths(item.lineGap, imageDpi_),
                    maxChars, lines);
    const std::u16string text = wideText(item);
    std::string block = "TextV.01";
    be32(block, static_cast<std::uint32_t>(text.size()));
    for (char16_t c : text) be16(block, c);
    block += colourRuns(item, false);
    // Rounded up to whole blocks. 200 characters in one colour take 12 + 400 + 20 = 432 bytes and
    // so 2 blocks; the rest of the second stays zero.
    const int blocks = static_cast<int>((block.size() + kBlock - 1) / kBlock);
    const int first = takeBlocks(blocks);
    boxText_.replace(static_cast<std::size_t>(first) * kBlock, block.size(), block);
    ++textBlocks_;
    addTextIndex(block.size(), first, blocks);
}

// Draws the table as a stream of 16-bit codes, with rules, cell spans and cell texts mixed, and a
// parallel list of run records. Both lists are built in the same order because the runs are
// matched to the codes by their counts alone. Returns false with message_ set when the table is
// wider than the largest paper.
bool CTaroFile::addTableFrame(const OcrResultItem& first) {
    int rows = 0, columns = 0;
    GetTableSize(first.areaNumber, rows, columns);
    const int b = tableBox_;
    // Rows and columns count from 1 while the vector counts from 0: row 2, column 3 of a table
    // with 4 columns is index 6.
    std::vector<OcrResultItem> cells(static_cast<std::size_t>(rows * columns));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            FindCell(cells[static_cast<std::size_t>((r - 1) * columns + c - 1)], first.areaNumber, r, c);
    const auto cell = [&](int r, int c) -> const OcrResultItem& { return cells[static_cast<std::size_t>((r - 1) * columns + c - 1)]; };
    // Divides before multiplying, so a width is always a whole multiple of 4. With b = 40 a cell
    // 100 pixels wide gives 2 * 4 = 8.
    const auto width = [&](int r, int c) { return cell(r, c).cellWidth / b * 4; };
    const auto border = [&](int r, int c, int side) { return cell(r, c).borderStyle[side] != 0; };
    enum { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
    // The paper must hold the table.
    const int x = first.areaRect.right;
    // The paper class belongs to the whole document and is normally fixed by the first page. A
    // wide table has it chosen again from the current page's size, and the check below then sees
    // the new class.
    if ((paperClass_ == kA4Portrait && x >= kA4PortraitTableEdge) ||
        ((paperClass_ == kA4Landscape || paperClass_ == kA3Portrait) && x >= kA4LandscapeTableEdge))
        paperClass_ = DeterminePaperClass(imageWidth_, imageHeight_, imageDpi_);
    if (paperClass_ == kA3Landscape && x >= kA3LandscapeTableEdge) {
        message_ = kTableTooWide;
        return false;
    }
    // The average cell size serves as the character size for the whole table; characters per line
    // are left at 0 and the line count at 1.
    addLayoutRecord(first, first.kind == document::kItemVerticalCell, hundredths(b, imageDpi_),
                    hundredths(first.lineGap, imageDpi_), 0, 1);
    std::vector<unsigned> codes;
    std::string runs;
    // One structural run record covering n codes.
    const auto structural = [&runs](std::size_t n) {
        bytes(runs, {0xFE, 0x0F, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 0x04, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00});
        if (n > 1) {
            runs += '\0';
            be32(runs, static_cast<std::uint32_t>(n - 1));
        }
    };
    const auto add = [&codes](std::initializer_list<int> list) {
        for (int v : list) codes.push_back(static_cast<unsigned>(v));
    };
    // Low half first, although be16 later writes each half high byte first. The value 21 becomes
    // the codes 21 and 0.
    const auto addLong = [&codes](int v) {
        codes.push_back(static_cast<unsigned>(v) & 0xFFFF);
        codes.push_back(static_cast<unsigned>(v) >> 16);
    };
    int widthSum = 0;
    for (int c = 1; c <= columns; ++c) widthSum += width(1, c);
    // One unit for each column's rule and four for the outer edges, plus the cell widths. Widths 8
    // and 4 give 4 + 2 + 12 = 18.
    const int tableWidth = 4 + columns + widthSum;
    std::size_t start = codes.size();
    add({28, 16});
    // The length of the whole group in codes, from its opening 28 to its closing 31, written near
    // both ends. Two columns make 17 + 4 = 21 codes. Adding or removing a code in the group means
    // changing this number in both places.
    addLong(17 + 2 * columns);
    add({143, 5 + 2 * columns, tableWidth, 0, 1});
    for (int c = 1; c <= columns; ++c) add({border(1, c, kTop) ? 8 : 0, width(1, c)});
    add({0, 1, 65535, 0});
    addLong(17 + 2 * columns);
    add({16, 31});
    structural(codes.size() - start);
    start = codes.size();
    add({28, 48});
    addLong(12);
    add({0, tableWidth, 255, 0});
    addLong(12);
    add({48, 31, 14});
    if (!border(1, 1, kTop)) add({10});
    structural(codes.size() - start);
    for (int r = 1; r <= rows; ++r) {
        // The first cell of the row sets the height for the whole row: 130 pixels with b = 40 make
        // 3 text lines.
        const int lines = cell(r, 1).cellHeight / b;
        for (int j = 1; j <= lines; ++j) {
            const bool last = j == lines;
            start = codes.size();
            add({28, 16});
            // Again the length of the group, now with four codes per column and six for the right
            // edge. The smaller count after 143 covers only the codes up to the 65535.
            addLong(19 + 4 * columns);
            add({143, 7 + 4 * columns, tableWidth, 0, 1});
            for (int c = 1; c <= columns; ++c) {
                // A bottom rule belongs to the last text line of the row only. A cell of width 8
                // with left and bottom rules gives 27, 0, 8, 7 on that line and 19, 0, 0, 7 on the
                // lines before.
                const bool bottom = last && border(r, c, kBottom);
                add({(border(r, c, kLeft) ? 19 : 0) + (bottom ? 8 : 0), 0, bottom ? 8 : 0, width(r, c) - 1});
            }
            add({border(r, columns, kRight) ? 19 : 0, 0, 0, 0, 65535, 0});
            addLong(19 + 4 * columns);
            add({16, 31});
            structural(codes.size() - start);
            // Runs along the line in the same units as tableWidth. With ruled cells of widths 8
            // and 4, the first spans 3 to 10 and leaves position at 11, the second spans 12 to 15
            // and leaves it at 16.
            int position = 2;
            for (int c = 1; c <= columns;) {
                const OcrResultItem& here = cell(r, c);
                const bool hasText = here.hasText && !here.text.empty();
                if (!(border(r, c, kLeft) || c == 1 || hasText)) {
                    ++c;
                    continue;
                }
                const int s = position + 1;
                position = s + width(r, c);
                int next = c + 1;
                // Following cells without a left border or text join this one.
                while (next <= columns && !border(r, next, kLeft) && !(cell(r, next).hasText && !cell(r, next).text.empty())) {
                    // The extra unit is the column of the missing rule, which the joined span
                    // takes over. Widths 8 and 4 joined span 3 to 15.
                    position += width(r, next) + 1;
                    ++next;
                }
                // The values 1 and 2 pass through; 0 and anything else become 255.
                const int f = here.cellValue1 == 0 ? 255 : here.cellValue1 == 1 ? 1 : here.cellValue1 == 2 ? 2 : 255;
                start = codes.size();
                add({28, 48});
                addLong(12);
                add({s, position - 1, f, 0});
                addLong(12);
                add({48, 31});
                structural(codes.size() - start);
                // The text goes out on the first line of the row only; later lines repeat just the
                // spans. Its colour runs are added right behind the structural run, in step with
                // the codes.
                if (j == 1 && hasText) {
                    const std::u16string text = wideText(here);
                    for (char16_t u : text) codes.push_back(u);
                    runs += colourRuns(here, true);
                }
                if (!border(r, c, kBottom) && r < rows && cell(r + 1, c).hasText && !cell(r + 1, c).text.empty()) add({10});
                c = next;
            }
            start = codes.size();
            add({28, 48});
            addLong(12);
            add({tableWidth - 1, tableWidth, 255, 0});
            addLong(12);
            add({48, 31, 14});
            structural(codes.size() - start);
        }
    }
    std::string block = "TextV.01";
    // The count covers structural codes and text characters alike, and the runs follow directly
    // behind the codes.
    be32(block, static_cast<std::uint32_t>(codes.size()));
    for (unsigned v : codes) be16(block, v);
    block += runs;
    const int blocks = static_cast<int>((block.size() + kBlock - 1) / kBlock);
    const int firstBlock = takeBlocks(blocks);
    boxText_.replace(static_cast<std::size_t>(firstBlock) * kBlock, block.size(), block);
    ++textBlocks_;
    addTextIndex(block.size(), firstBlock, blocks);
    return true;
}

// Adds the frames of one page, or of the part inside clip. Returns 0 when nothing can be parsed or
// a table does not fit the paper, and 1 otherwise, even if no item qualified for a frame.
int CTaroFile::WriteTaroPage(const document::StoredPageResult& stored, const TextRect* clip) {
    // Only the first page chooses the paper, because Finish writes a single page setup for the
    // whole document.
    if (++pageCounter_ == 1) paperClass_ = DeterminePaperClass(imageWidth_, imageHeight_, imageDpi_);
    ClearResult();
    if (ParsePage(stored) <= 0) return 0;
    const auto& list = items();
    int written = 0;
    // A page written whole may show its whole image (text painted out) in place of its figures.
    const bool pagePicture = figures_ && wholePage_ && clip == nullptr;
    if (pagePicture) {
        OcrResultItem picture;
        picture.kind = document::kItemFigure;
        picture.areaNumber = 1;
        picture.areaRect = picture.textRect = {1, 1, imageWidth_ - 1, imageHeight_ - 1};
        picture.charSize = kNoTextSize;
        if (const document::PackedDib dib = pictureSource_.FigureDib(picture.areaRect, painted_); !dib.empty()) {
            addFigureFrame(picture, dib);
            ++written;
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const OcrResultItem& item = list[i];
        const TextRect& a = item.areaRect;
        // Drops items with an empty or inverted area and those that belong to no area.
        if (a.right <= a.left || a.bottom <= a.top || item.areaNumber == 0) continue;
        // Half a page keeps what lies wholly inside it.
        if (clip && !IsRectInside({a.left, a.top, a.right, a.bottom}, {clip->left, clip->top, clip->right, clip->bottom}))
            continue;
        const bool table = item.kind >= document::kItemCell && item.kind <= document::kItemVerticalCell;
        const bool text = item.kind >= document::kItemText && item.kind <= document::kItemVerticalText;
        if (pagePicture && item.kind == document::kItemFigure) continue;  // inside the page picture
        const bool figure = figures_ && item.kind == document::kItemFigure;
        if (!table && !text && !figure) continue;  // ruled lines have no frame here
        // Fetched before the frame number is raised, so a figure that is left out makes no gap in
        // the numbering.
        document::PackedDib dib;
        // A figure that cannot be read or cut is left out; the page goes on.
        if (figure && (dib = pictureSource_.FigureDib(a)).empty()) continue;
        OcrResultItem framed = item;
        if (!framed.hasText) {
            framed.textRect = framed.areaRect;
            framed.charSize = kNoTextSize;
        }
        if (clip) {
            // Moves the item from page to clip coordinates: a left edge of 2100 with a clip
            // starting at 2000 becomes 100. The inside test and the figure cut above still use the
            // page coordinates.
            for (TextRect* r : {&framed.areaRect, &framed.textRect}) {
                r->left -= clip->left, r->right -= clip->left;
                r->top -= clip->top, r->bottom -= clip->top;
            }
        }
        if (figure) {
            addFigureFrame(framed, dib);
            ++written;
            continue;
        }
        // The number is raised first because the frame record, the anchor and the text index are
        // all derived from it.
        ++frameCount_;
        addFrameRecord(framed, table);
        addTextAnchor();
        if (table) {
            // Leaves at once on a table that is too wide, without closing the page; message_ then
            // holds the reason.
            if (!addTableFrame(framed)) return 0;
            int rows = 0, columns = 0;
            GetTableSize(item.areaNumber, rows, columns);
            // The walk goes on after the table's cells.
            while (i + 1 < list.size() && list[i + 1].isCellOf(item.areaNumber)) ++i;
        } else {
            addTextFrame(framed);
        }
        ++written;
    }
    if (written > 0) flushPage();
    return 1;
}

// Reads the page size and dpi stored by SetPageInfo, which also clears figures_, so it has to
// follow that call.
void CTaroFile::SetFigureImage(const std::string& imagePath, int multiLevel, int rotation, int pictureDpi,
                               bool wholePage, std::vector<TextRect> painted) {
    figures_ = true;
    wholePage_ = wholePage;
    painted_ = std::move(painted);
    // From 200 dpi on the figures keep the page's resolution.
    constexpr int kFullResolutionFrom = 200;
    // On a 400 dpi page a wish for 300 gives 400, while a wish for 150 stays 150.
    const int wanted = pictureDpi >= kFullResolutionFrom ? imageDpi_ : pictureDpi;
    pictureSource_.SetPageImage(imagePath, imageWidth_, imageHeight_, imageDpi_, multiLevel, rotation, wanted, 0);
}

// Keeps the same order as text frames. A figure has no layout box and no text blocks, so
// textBlocks_ does not rise with frameCount_.
void CTaroFile::addFigureFrame(const OcrResultItem& item, const document::PackedDib& dib) {
    ++frameCount_;
    addFrameRecord(item, false);
    addTextAnchor();
    addPicture(item, dib);
}

void CTaroFile::addPicture(const OcrResultItem& item, const document::PackedDib& dib) {
    // Counts from 1 and must match the "Embedding N" storage that Finish creates for this entry of
    // pictures_.
    const int number = static_cast<int>(pictures_.size()) + 1;
    const TextRect& a = item.areaRect;
    const auto width = static_cast<std::uint32_t>(hundredths(a.right - a.left, imageDpi_));
    const auto height = static_cast<std::uint32_t>(hundredths(a.bottom - a.top, imageDpi_));
    // The embedding record, little-endian.
    std::string info(kEmbeddingInfoRecord, '\0');
    const auto le32 = [&info](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) info[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le32(0, 256);
    le32(4, 3);
    le32(8, static_cast<std::uint32_t>(number));
    le32(14, width);
    le32(18, height);
    info[22] = 8;
    info[30] = 1;
    le32(34, 0xFFFFFFFF);
    info[38] = 1;
    // Links the picture to its frame by the number counted from 1, as set by addFigureFrame just
    // before.
    le32(46, static_cast<std::uint32_t>(frameCount_));
    le32(50, width);
    le32(54, height);
    info[82] = 1;
    embeddingInfo_ += info;
    // The frame's picture settings.
    std::string frame;
    bytes(frame, {0x04, 0x01, 0x00, 0x54});
    for (std::uint32_t v : {150u, 40u, 100u, 200u, 200u, 0u}) be32(frame, v);
    bytes(frame, {0x00, 0x80, 0x80, 0x80});
    for (std::uint32_t v : {1000u, 1000u, 1000u, 500u, 0u, 0u, 0u, 0u, 0u}) be32(frame, v);
    zeros(frame, 8);
    bytes(frame, {0x00, 0x00, 0x01, 0x00, 0x00, 0x04, 0x0F, 0x00});
    zeros(frame, 8);
    bytes(frame, {0x04, 0x03, 0x00, 0x08, 0x00, 0x80, 0x80, 0x80});
    embedFrames_ += frame;
    std::string data(reinterpret_cast<const char*>(kPictureHeader), sizeof kPictureHeader);
    data.append(reinterpret_cast<const char*>(dib.data()), dib.byteSize());
    pictures_.push_back(std::move(data));
}

// Runs once for a page that got at least one frame; a page without frames leaves no trace in the
// document text.
void CTaroFile::flushPage() {
    // 40 line feeds close the page in the document text.
    for (int i = 0; i < 40; ++i) be16(anchors_, 10);
    textLength_ += 40;
}

// Assembles the streams from the collected buffers, then writes them. Returns false if the output
// cannot be opened or if creating, writing or closing a child fails.
bool CTaroFile::Finish() {
    // Frame.
    std::string frame;
    bytes(frame, {0x00, 0x01, 0x00, 0x04, 0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x00, 0x04});
    be32(frame, static_cast<std::uint32_t>(frameCount_));
    frame += frames_;
    // Document text: the anchors in blocks, with the block map behind.
    std::string trailer(1, '\0');
    be32(trailer, textLength_);
    zeros(trailer, 5);
    // Stands for the anchors plus 102 bytes, more than the header and trailer around them take, so
    // the resize below only pads and never cuts. One frame on one page gives 67 units, 134 bytes,
    // a total of 236 and one block; a second frame raises it to 290 and two blocks.
    const std::uint32_t total = static_cast<std::uint32_t>(trailer.size() + anchors_.size() + 92);
    const std::uint32_t blocks = (total + kBlock - 1) / kBlock;
    std::string text = "SsmgV.01";
    be32(text, 1);
    be32(text, kBlock);
    be32(text, blocks);
    std::string data = "TextV.01";
    be32(data, textLength_);
    data += anchors_ + trailer;
    data.resize(static_cast<std::size_t>(blocks) * kBlock, '\0');
    text += data;
    // From here the same fields follow as in addTextIndex, with number 0, a high length of 0 and
    // blocks counted from 0.
    zeros(text, 8);
    be32(text, total);
    be32(text, blocks);
    be32(text, blocks);
    for (std::uint32_t b = 0; b < blocks; ++b) be32(text, b);
    zeros(text, 4);
    // Layout boxes and their texts.
    std::string layout;
    bytes(layout, {0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x01});
    layout += layouts_;
    std::string boxText = "SsmgV.01";
    be32(boxText, textBlocks_);
    be32(boxText, kBlock);
    be32(boxText, static_cast<std::uint32_t>(boxText_.size() / kBlock));
    boxText += boxText_ + indexes_;
    zeros(boxText, 4);
    // Page setup: A4 or A3, portrait or landscape, in the format's fields.
    std::string setup(kPageSetupSize, '\0');
    const bool landscape = paperClass_ == kA4Landscape || paperClass_ == kA3Landscape;
    const bool a3 = paperClass_ == kA3Portrait || paperClass_ == kA3Landscape;
    // A3's short side equals A4's long side, so kA4Height serves for both.
    const int shortSide = a3 ? kA4Height : kA4Width, longSide = a3 ? kA3Height : kA4Height;
    put32(setup, 15, static_cast<std::uint32_t>(landscape ? longSide : shortSide));
    put32(setup, 19, static_cast<std::uint32_t>(landscape ? shortSide : longSide));
    setup[23] = landscape ? 1 : 0;
    const std::string name = std::string(a3 ? "A3" : "A4") + " " + win::utf8ToSjis(landscape ? "単票・横" : "単票・縦");
    // Replaces as many bytes as the name has, which keeps the later offsets in place.
    setup.replace(37, name.size(), name);
    std::string margins;
    for (unsigned m : {600u, 716u, 600u, 706u}) be16(margins, m);
    setup.replace(287, margins.size(), margins);

    std::string embedFrame;
    bytes(embedFrame, {0x00, 0x01, 0x00, 0x04, 0x00, 0x01, 0x00, 0x01});
    embedFrame += embedFrames_;
    std::string embeddingInfo;
    for (int i = 0; i < 4; ++i) embeddingInfo += static_cast<char>((pictures_.size() >> (8 * i)) & 0xFF);
    zeros(embeddingInfo, 12);
    embeddingInfo += embeddingInfo_;

    // Holds pointers to the local strings above, so these must not be moved or go out of scope
    // before the writing is done. The order here is also the order in the directory. A null
    // pointer stands for the font table.
    std::vector<std::pair<const char*, const std::string*>> streams{
        {"DocumentViewStyles", &setup}, {"Font", nullptr}, {"Frame", &frame},
        {"LayoutBox", &layout},          {"LayoutBoxText", &boxText}, {"DocumentText", &text}};
    // Recognised by its address and not by its content: it marks the entry that is a storage,
    // which is listed in the directory but not written as a stream.
    const std::string noBytes;
    if (!pictures_.empty()) {
        streams.push_back({"EmbedFrame", &embedFrame});
        streams.push_back({"EmbedItems", &noBytes});  // a storage: listed with size 0
    }
    const std::string font(reinterpret_cast<const char*>(kFontTable), sizeof kFontTable);
    // The directory of the streams with their sizes.
    std::string directory = "VDA_DOC";
    directory += '\0';
    bytes(directory, {0x00, 0x01, 0x01, 0x10, 0x01, 0x18, 0x90, 0x00, 0x60, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00,
                      0x00, 0x08, 0x01, 0x00, 0x00, 0x10, 0xFF, 0xFF, 0x00, 0x01, 0x01, 0x00});
    zeros(directory, 4 + 104);
    for (const auto& [streamName, content] : streams) {
        const std::u16string wide = QString::fromLatin1(streamName).toStdU16String();
        std::string entry;
        for (char16_t c : wide) {
            entry += static_cast<char>(c & 0xFF);
            entry += static_cast<char>(c >> 8);
        }
        // Entries have a fixed size of 64 + 8 + 2 + 22 = 96 bytes. The name is UTF-16 with the low
        // byte first, padded with zeros.
        entry.resize(64, '\0');
        const std::uint64_t size = content ? content->size() : font.size();
        // The high half of the size comes first, yet each half is written low byte first.
        for (std::uint32_t part : {static_cast<std::uint32_t>(size >> 32), static_cast<std::uint32_t>(size)})
            for (int i = 0; i < 4; ++i) entry += static_cast<char>((part >> (8 * i)) & 0xFF);
        const bool storage = content == &noBytes;
        bytes(entry, {storage ? 0x00 : 0x01, 0x00});
        zeros(entry, 22);
        directory += entry;
    }

    gsf_init();
    GError* error = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(outputPath_.c_str(), &error);
    if (sink == nullptr) {
        if (error) g_error_free(error);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    // The compound file holds its own reference to the sink, so the local one can be dropped here.
    g_object_unref(sink);
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), kClassId);
    bool ok = true;
    const auto write = [&ok](GsfOutfile* parent, const std::string& childName, const std::string& content) {
        GsfOutput* child = gsf_outfile_new_child(parent, childName.c_str(), FALSE);
        if (child == nullptr) {
            ok = false;
            return;
        }
        // The call stands before "&& ok" so that it still runs after an earlier failure; otherwise
        // later children would be left unwritten or unclosed.
        ok = gsf_output_write(child, content.size(), reinterpret_cast<const guint8*>(content.data())) && ok;
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    };
    for (const auto& [streamName, content] : streams)
        if (content != &noBytes) write(root, streamName, content ? *content : font);
    if (!pictures_.empty()) {
        // Each picture in a storage of its own inside "EmbedItems".
        GsfOutput* items = gsf_outfile_new_child(root, "EmbedItems", TRUE);
        if (items == nullptr) {
            ok = false;
        } else {
            write(GSF_OUTFILE(items), "EmbeddingInfo", embeddingInfo);
            for (std::size_t i = 0; i < pictures_.size(); ++i) {
                GsfOutput* storage =
                    gsf_outfile_new_child(GSF_OUTFILE(items), ("Embedding " + std::to_string(i + 1)).c_str(), TRUE);
                if (storage == nullptr) {
                    ok = false;
                    continue;
                }
                // The control character is joined on separately because in one literal the E after
                // \x03 would be read as another hex digit.
                write(GSF_OUTFILE(storage), std::string(1, '\x03') + "EmbeddedPress", pictures_[i]);
                ok = gsf_output_close(storage) && ok;
                g_object_unref(storage);
            }
            // A storage is closed after the children inside it and before the root, whose close
            // completes the compound file.
            ok = gsf_output_close(items) && ok;
            g_object_unref(items);
        }
    }
    write(root, std::string(1, '\x04') + "JSRV_SegmentInformation", directory);
    ok = gsf_output_close(GSF_OUTPUT(root)) && ok;
    g_object_unref(root);
    return ok;
}

}  // namespace varnel::writers
