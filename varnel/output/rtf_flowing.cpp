/*
 * Turns a page of recognised character records into flowing RTF, appended to a string that the
 * caller owns. BuildSections cuts the records into text and table sections at area ends and at
 * jumps in character height, and WritePageItems hands the sections in order to the text and table
 * writers, which number the tables as they go. WriteHeader has to run before the page items,
 * because it fills fonts_, which the character output reads. firstSection_ is set again for each
 * page so that only its first item starts a new sheet. The Taro and Word variants reuse the
 * section, text and table row builders and differ in the control words around them.
 */
#include "output/rtf_flowing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/vocabulary.h"  // for engine modes
#include "document/table_model.h"  // for CTableFld

namespace varnel::writers::rtf {

namespace {

// Sections split where the largest character height changes by more (twips).
constexpr int kHeightTolerance = 60;
// Column boundaries beside a column without cells (pixels).
constexpr int kLoneColumnRoom = 10;
// Cells without characters are written at 12 points.
constexpr int kEmptyCellHalfPoints = 24;
// Read from the markByte of an area-end record, so the direction of an area is known only once its
// end has been found.
constexpr std::uint8_t kVerticalAreaFlag = 0x80;

// The Word transfer writes all text at 10.5 points (half-points).
constexpr int kWordTransferHalfPoints = 21;
// A page's first item opens its section; the others are paragraphs of it.
const char* const kWordPageStart = "\\sectd\\sbkpage\\cols1\\colsx0\n\\pard{";

// Written after a section as a blank 10.5-point line; \sbknone keeps it on the same sheet.
const char* const kEmptySection = "\\sectd\\sbknone\\cols1\\colsx0\\pard{\\f0\\fs21 \\par}\\sect\n";
const char* const kEmptyOtherSection = "\\sectd\\sbknone\\cols1\\colsx0\\pard{\\f1\\fs21 \\par}\\sect\n";
// \sectd resets the section properties, so the spacer repeats the landscape and text flow words;
// without them it would fall back to horizontal flow between two vertical sections.
const char* const kEmptyVerticalSection =
    "\\sectd\\lndscpsxn\\sbknone\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{\\f0\\fs21 \\par}\\sect\n";
const char* const kEmptyVerticalOtherSection =
    "\\sectd\\lndscpsxn\\sbknone\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{\\f1\\fs21 \\par}\\sect\n";

// These records structure the text and hold no character, so BuildSections neither counts nor
// measures them.
bool isMarkOrBreak(const TextChar& r) {
    return isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd) || isControl(r, kTextTab) ||
           isControl(r, kTextLineFeed);
}

// A printable ASCII letter.
bool isPlainLetter(const TextChar& r, const RtfPageText& page) {
    // Digits and punctuation pass as well: the test is for a single UTF-16 unit above the space
    // and below 0x80.
    const std::u16string text = CharacterText(r, page);
    return text.size() == 1 && text[0] > u' ' && text[0] < 0x80;
}

// Whether the area end at index `next` continues the table whose last cell
// ended at `previous`: the cells of one table share its area number.
bool continuesTable(const TextChar& previous, const TextChar& next) {
    return isCellEnd(next) && next.areaNo == previous.areaNo;
}

// The search includes `from` itself, and -1 means that no area end follows.
int nextAreaEnd(std::span<const TextChar> records, int from) {
    for (int i = from; i < static_cast<int>(records.size()); ++i)
        if (isControl(records[static_cast<std::size_t>(i)], kTextAreaEnd)) return i;
    return -1;
}

}  // namespace

// Call this before writing items: the charsets kept in fonts_ must match the font table just
// written, since BuildSectionText and CollectTableCells encode characters by them.
void CRtfConvert2::WriteHeader(std::string& out, const std::string& face, int charset) {
    out += FontTableHeader(face, charset, false);
    fonts_ = FontCharsets(face, charset, false);
}

// The paper is at least A4 in the page's orientation, and larger pages keep their own size. A
// square page counts as portrait. The right and bottom margins are measured from the paper's edge,
// not the image's, so the room gained by enlarging a small page to A4 goes into these two margins.
void CRtfConvert2::WritePageSetup(std::string& out, const RtfPage& page) {
    const bool landscape = page.height < page.width;
    const int paperW = std::max(twips(page.width, page.dpi), landscape ? kA4Long : kA4Short);
    const int paperH = std::max(twips(page.height, page.dpi), landscape ? kA4Short : kA4Long);
    out += formatRtf("\\paperw%lld\\paperh%lld", paperW, paperH);
    TextRect e{0, 0, page.width - 1, page.height - 1};
    GetContentExtent(page, e);  // a page without content keeps the whole page
    out += formatRtf("\\margl%lld\\margr%lld\\margt%lld\\margb%lld", twips(e.left, page.dpi),
                  paperW - twips(e.right, page.dpi), twips(e.top, page.dpi), paperH - twips(e.bottom, page.dpi));
    out += "\\gutter0\\formshade\n";
}

// One pass with two accumulators: `line` gathers the characters since the last line boundary,
// `section` the lines already closed. A line is compared with its predecessor before it is added,
// so a jump in height can close the section without it. An area end closes the section too, unless
// the next area end is a further cell of the same table.
std::vector<RtfSection> CRtfConvert2::BuildSections(const RtfPage& page) {
    const auto& records = page.text.records;
    const int n = static_cast<int>(records.size());
    const int tolerance = page.dpi * kHeightTolerance / 1440;
    struct Part {
        // The box starts inside out, so the first rectangle added replaces it, and right < left
        // still tells that nothing was added.
        TextRect box{32767, 32767, -1, -1};
        int records = 0, characters = 0, tallest = 0, widest = 0;
        bool other = false;
        void add(const Part& p) {
            if (p.characters > 0) growBox(box, p.box);
            records += p.records, characters += p.characters;
            tallest = std::max(tallest, p.tallest), widest = std::max(widest, p.widest);
            other = other || p.other;
        }
    };
    std::vector<RtfSection> sections;
    Part section, line;
    // Gathers the places of lines without measured characters; finish falls back on it when the
    // section as a whole has none.
    TextRect emptyBox{32767, 32767, -1, -1};
    int first = 0, lineFirst = 0, previousTallest = 0;
    bool hasLine = false, previousRuby = false, inTable = false;
    int tableRows = 0, tableColumns = 0;
    // `end` is the index of the record that closed the section, a line boundary or an area end.
    // Text is read up to but not including it, while CollectTableCells includes it, because the
    // last cell is stored on reaching its area end. The lambda reads first, emptyBox and the table
    // size by reference, so these may be reset only after the call. A section without character
    // records is dropped, which also holds for a table with nothing but empty cells.
    const auto finish = [&](int end, int type, const Part& p) {
        RtfSection s;
        s.first = first;
        s.end = end;
        s.type = type;
        s.records = p.records;
        s.tallest = p.tallest;
        s.widest = p.widest;
        if (p.characters > 0) s.box = p.box;
        else if (p.records > 0 && emptyBox.right >= emptyBox.left) s.box = emptyBox;
        else if (p.records == 0) return;  // neither characters nor records
        s.rows = tableRows;
        s.columns = tableColumns;
        sections.push_back(s);
    };
    for (int i = 0; i < n; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (!isMarkOrBreak(r)) {
            ++line.records;
            // One such record is enough to make the whole section kSectionOtherText, unless its
            // area is vertical or a table.
            if (r.rectIndex < 0) line.other = true;
            if (const TextRect* box = rectOf(page.text, r)) {
                growBox(line.box, *box);
                line.tallest = std::max(line.tallest, box->bottom - box->top);
                line.widest = std::max(line.widest, box->right - box->left);
                ++line.characters;
            }
            continue;
        }
        if (isControl(r, kTextTab) || isControl(r, kTextLineFeed)) continue;
        if (isControl(r, kTextLineBoundary)) {
            // A boundary record names a range of rectangles, from rectIndex to lastRectOf. The two
            // ends of the range give a line without measured characters its place.
            if (line.characters == 0) {
                TextChar a = r, b = r;
                b.rectIndex = static_cast<std::int16_t>(lastRectOf(r));
                const TextRect* fa = rectOf(page.text, a);
                const TextRect* fb = rectOf(page.text, b);
                if (fa != nullptr) growBox(emptyBox, *fa);
                if (fb != nullptr) growBox(emptyBox, *fb);
            }
            const bool ruby = isRubyBoundary(r);
            // Looking ahead to the area's end tells whether this line lies in a table cell, where
            // a change of height must not split the section.
            const int endIndex = nextAreaEnd(records, i);
            const bool cellNext = endIndex >= 0 && isCellEnd(records[static_cast<std::size_t>(endIndex)]);
            // Each line is compared only with the last measured one, so a gradual change does not
            // split. At 400 dpi the tolerance is 400 * 60 / 1440 = 16 pixels: heights of 40, 50
            // and 60 stay together, while 40 followed by 60 splits. Ruby lines are small by
            // nature, so neither they nor the line after them count as a change.
            if (hasLine && line.characters > 0 && !ruby && !previousRuby && !inTable && !cellNext &&
                std::abs(previousTallest - line.tallest) > tolerance) {
                const bool vertical = endIndex >= 0 && (records[static_cast<std::size_t>(endIndex)].markByte & kVerticalAreaFlag);
                // The current line is not yet part of `section`; it becomes the first line of the
                // next one when it is added below.
                finish(lineFirst - 1, vertical ? kSectionVerticalText : section.other ? kSectionOtherText : kSectionText,
                       section);
                section = Part{};
                first = lineFirst;
            }
            // Lines without measured characters leave the height alone, so the next measured line
            // is compared across them.
            if (line.characters > 0) {
                previousTallest = line.tallest;
                hasLine = true;
            }
            section.add(line);
            line = Part{};
            previousRuby = ruby;
            lineFirst = i + 1;
            continue;
        }
        // An end of area.
        section.add(line);
        // Characters between the last line boundary and the area end were still in `line` and have
        // just been added.
        line = Part{};
        const bool vertical = (r.markByte & kVerticalAreaFlag) != 0;
        if (isCellEnd(r)) {
            if (!inTable) {
                inTable = true;
                tableRows = tableColumns = 0;
            }
            // The size is the highest row and column number met, not a count of cells: ends at
            // (1,1), (1,2) and (2,1) give a 2 by 2 table with one place left empty.
            tableRows = std::max(tableRows, rowOf(r));
            tableColumns = std::max(tableColumns, columnOf(r));
            const int next = nextAreaEnd(records, i + 1);
            // While the table goes on, `first` and the accumulated section stay as they are, so
            // one section spans its cells from first to last.
            if (next >= 0 && continuesTable(r, records[static_cast<std::size_t>(next)])) {
                lineFirst = i + 1;
                continue;
            }
            finish(i, vertical ? kSectionVerticalTable : kSectionTable, section);
            inTable = false;
        } else {
            finish(i, vertical ? kSectionVerticalText : section.other ? kSectionOtherText : kSectionText, section);
        }
        tableRows = tableColumns = 0;
        section = Part{};
        emptyBox = TextRect{32767, 32767, -1, -1};
        hasLine = previousRuby = false;
        first = lineFirst = i + 1;
    }
    // Only an area end or a height change closes a section, so the records must finish with an
    // area end for the last characters to be included.
    return sections;
}

// Joins the section's lines into running text: a line boundary gives at most a space, and only a
// line feed gives \par. A font word is written when the kind of character changes. In Japanese
// mode an A, a kanji and a B come out as \f1 A, \f0 with the kanji, and \f1 B.
std::string CRtfConvert2::BuildSectionText(const RtfPage& page, const RtfSection& section, int direction) const {
    const auto& records = page.text.records;
    std::string out;
    const int end = std::min(section.end, static_cast<int>(records.size()));
    // Both font flags start false, so the first ASCII or double-byte character states its font
    // even if the section opened in it. `check` is true from the start of a paragraph until a
    // double-byte character there turns out not to begin a ruby line.
    bool japanese = false, western = false, check = true, started = false;
    int characters = 0;
    // The section opens in the Western font for other-engine text.
    int charset = section.type == kSectionOtherText ? fonts_.western : fonts_.japanese;
    for (int i = section.first; i < end && characters <= section.records; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (isControl(r, kTextAreaEnd)) break;
        if (isControl(r, kTextTab)) continue;
        if (isControl(r, kTextLineBoundary)) {
            // Lines of a paragraph run on; Latin words either side of the
            // break keep a space between them.
            if (i > section.first && isPlainLetter(records[static_cast<std::size_t>(i - 1)], page.text) && i + 1 < end &&
                isPlainLetter(records[static_cast<std::size_t>(i + 1)], page.text))
                out += ' ';
            continue;
        }
        if (isControl(r, kTextLineFeed)) {
            // Line feeds before the first character would open the section with blank paragraphs.
            // Skipping them also guarantees that record i - 1 exists below.
            if (!started) continue;
            if (isSingleNonAscii(records[static_cast<std::size_t>(i - 1)], page.text)) out += ' ';
            out += "\\par ";
            check = true;
            continue;
        }
        started = true;
        ++characters;
        if (r.leadByte == 0) {
            // ASCII takes the Western font; other single-byte letters stay in the font in effect.
            if (!isSingleNonAscii(r, page.text) && !western) {
                out += "\\f1 ";
                charset = fonts_.western;
                western = true;
                japanese = false;
            }
            appendCharacter(out, r, page.text, charset);
            continue;
        }
        // `charset` has to change together with the font word, since appendCharacter is given it
        // as the set of the font in effect.
        if (!japanese) {
            out += engineMode == kAsianEngineMode ? "\\f1 " : "\\f0 ";
            charset = engineMode == kAsianEngineMode ? fonts_.western : fonts_.japanese;
            japanese = true;
            western = false;
        }
        if (engineMode == kJapaneseEngineMode && check) {
            int boundary = end;
            // A result of 2 is taken as a ruby line, with its base text starting after `boundary`.
            // WriteRubyField returns the index at which it stopped, and the loop goes on with the
            // record after it. `check` stays true, so the following text is tested for ruby too.
            if (FindLineEnd(records, i, end, boundary) == 2) {
                i = WriteRubyField(out, page.text, i, boundary, boundary + 1, end, direction, fonts_);
                continue;
            }
            check = false;
        }
        appendCharacter(out, r, page.text, charset);
    }
    return out;
}

// Each call uses up the page's first start, so an item must call this exactly once.
const char* CRtfConvert2::sectionStart(const char* first, const char* next) {
    const bool isFirst = firstSection_;
    firstSection_ = false;
    return isFirst ? first : next;
}

// The page takes one text direction by majority, and a tie is horizontal: two vertical and two
// horizontal sections give a horizontal page. Tables have no vote and keep their own direction.
// Both kinds of table share one numbering from 1, by which writeTableRows looks up the cell model.
void CRtfConvert2::WritePageItems(std::string& out, const RtfPage& page) {
    firstSection_ = true;
    const std::vector<RtfSection> sections = BuildSections(page);
    int vertical = 0, horizontal = 0;
    for (const RtfSection& s : sections) {
        vertical += s.type == kSectionVerticalText;
        horizontal += s.type == kSectionText || s.type == kSectionOtherText;
    }
    const bool verticalPage = vertical > horizontal;
    int table = 0;
    for (const RtfSection& s : sections) {
        if (s.type == kSectionTable) WriteTable(out, page, s, ++table);
        else if (s.type == kSectionVerticalTable) WriteVerticalTable(out, page, s, ++table);
        else if (verticalPage) WriteVerticalSectionText(out, page, s);
        else WriteSectionText(out, page, s);
    }
}

void CRtfConvert2::WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section) {
    out += sectionStart("\\sectd\\sbkpage\\cols1\\colsx0\\pard{", "\\sectd\\sbknone\\cols1\\colsx0\\pard{");
    const int h = twips(section.tallest, page.dpi);
    const bool other = section.type == kSectionOtherText;
    // \fs counts half-points of 10 twips each. Japanese text is rounded and other text truncated,
    // so a height of 217 twips gives 22 and 21 respectively.
    out += other ? formatRtf("\\f1\\fs%lld ", h / 10) : formatRtf("\\f0\\fs%lld ", (h + 5) / 10);
    out += BuildSectionText(page, section, kHorizontalRun);
    out += "\\par}\\sect\n";
    out += other ? kEmptyOtherSection : kEmptySection;
}

void CRtfConvert2::WriteVerticalSectionText(std::string& out, const RtfPage& page, const RtfSection& section) {
    out += sectionStart("\\sectd\\lndscpsxn\\sbkpage\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{",
                        "\\sectd\\lndscpsxn\\sbknone\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{");
    const int h = twips(section.tallest, page.dpi);
    const bool other = section.type == kSectionOtherText;
    out += other ? formatRtf("\\f1\\fs%lld ", h / 10) : formatRtf("\\f0\\fs%lld ", (h + 5) / 10);
    // A horizontal section on a vertical page still gets the horizontal run direction for its
    // ruby.
    out += BuildSectionText(page, section, section.type == kSectionVerticalText ? kVerticalRun : kHorizontalRun);
    out += "\\par}\\sect\n";
    out += other ? kEmptyVerticalOtherSection : kEmptyVerticalSection;
}

// Returns the cells row by row, rows * columns of them. A cell's text is gathered first and filed
// only at its area end, the record that carries the row and column. Places for which no area end
// came keep an empty Cell.
std::vector<CRtfConvert2::Cell> CRtfConvert2::CollectTableCells(const RtfPage& page, const RtfSection& section) const {
    const auto& records = page.text.records;
    std::vector<Cell> cells(static_cast<std::size_t>(std::max(0, section.rows * section.columns)));
    if (cells.empty()) return cells;
    Cell current;
    TextRect box{32767, 32767, -1, -1};
    int tallest = 0;
    const int end = std::min(section.end, static_cast<int>(records.size()) - 1);
    for (int i = section.first; i <= end; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (isControl(r, kTextTab) || isControl(r, kTextLineFeed)) continue;
        if (isControl(r, kTextLineBoundary)) {
            // Lines in a cell stay separate paragraphs, but the last one gets no \par, which would
            // add an empty line to the cell.
            if (i + 1 <= end && !isControl(records[static_cast<std::size_t>(i + 1)], kTextAreaEnd)) current.text += "\\par ";
            continue;
        }
        if (isControl(r, kTextAreaEnd)) {
            const int row = rowOf(r), column = columnOf(r);
            // Text with a row or column outside the section's table is discarded; the reset below
            // runs in either case, so it cannot run over into the next cell.
            if (row >= 1 && row <= section.rows && column >= 1 && column <= section.columns) {
                Cell& cell = cells[static_cast<std::size_t>((row - 1) * section.columns + column - 1)];
                cell.text = current.text;
                cell.placed = current.placed;
                cell.box = current.placed ? box : TextRect{0, 0, 0, 0};
                cell.font = engineMode == kAsianEngineMode ? 1 : 0;
                // Without a measured character there is no height to derive a size from, so the
                // cell gets 12 points.
                cell.size = current.placed ? (twips(tallest, page.dpi) + 5) / 10 : kEmptyCellHalfPoints;
            }
            current = Cell{};
            box = TextRect{32767, 32767, -1, -1};
            tallest = 0;
            continue;
        }
        appendCharacter(current.text, r, page.text,
                        engineMode == kAsianEngineMode ? fonts_.western : fonts_.japanese);
        if (const TextRect* b = rectOf(page.text, r)) {
            growBox(box, *b);
            tallest = std::max(tallest, b->bottom - b->top);
            // Tells that the box is real; the column boundaries skip cells without it.
            current.placed = true;
        }
    }
    return cells;
}

// Writes the rows for both table directions. `cellFormat` must open exactly one group that it
// leaves open, as the loop closes it before \cell, and it receives the font and then the size. For
// a turned table rows and columns change places: a table of 3 rows and 2 columns becomes 2 RTF
// rows of 3 cells, and the first cell written is row 3, column 1.
void CRtfConvert2::writeTableRows(std::string& out, const RtfPage& page, const RtfSection& section, int table,
                                  bool turned, const char* cellFormat) {
    const std::vector<Cell> cells = CollectTableCells(page, section);
    const int rows = turned ? section.columns : section.rows;
    const int columns = turned ? section.rows : section.columns;
    // Cell of RTF row r and column c; turned tables read the table's column
    // r from its last row up.
    const auto modelOf = [&](int r, int c) { return turned ? std::pair{section.rows - c + 1, r} : std::pair{r, c}; };
    const auto cellOf = [&](int r, int c) -> const Cell& {
        const auto [mr, mc] = modelOf(r, c);
        return cells[static_cast<std::size_t>((mr - 1) * section.columns + mc - 1)];
    };
    // Column boundaries halfway between the cells of neighbouring columns.
    std::vector<int> boundaries(static_cast<std::size_t>(columns), section.box.right);
    // The last column keeps the section's right edge. For the others, 0 stands for a column
    // without placed cells. With the left column ending at 300 and the next starting at 340 the
    // boundary is 300 + 40 / 2 = 320; if the next column is empty it is 310, and if the left one
    // is empty it is 330.
    for (int c = 1; c < columns; ++c) {
        int l = 0, next = 0;
        for (int r = 1; r <= rows; ++r) {
            if (cellOf(r, c).placed) l = std::max(l, cellOf(r, c).box.right);
            if (cellOf(r, c + 1).placed) next = next == 0 ? cellOf(r, c + 1).box.left : std::min(next, cellOf(r, c + 1).box.left);
        }
        int boundary = l + (next - l) / 2;
        if (next == 0) boundary = l + kLoneColumnRoom;
        else if (l == 0) boundary = next - kLoneColumnRoom;
        boundaries[static_cast<std::size_t>(c - 1)] = boundary;
    }
    document::CTableFld model;
    const bool haveModel = TakePageCells(page, model);
    for (int r = 1; r <= rows; ++r) {
        // A height of 0 lets the reader fit the row to its contents. Only turned tables with a
        // cell model get a height, taken from the first table row's cell in column r.
        int height = 0;
        if (turned && haveModel) {
            std::int32_t b = 0;
            int w = 0;
            model.GetCellMergedSize(table, 1, r, b, w, height, nullptr);
        }
        out += formatRtf("\\trowd\\trgaph0\\trleft0\\trrh%lld\\trkeep\n", twips(height, page.dpi));
        for (int c = 1; c <= columns; ++c) {
            std::int32_t border = 0;
            int w = 0, h = 0;
            if (haveModel) {
                const auto [br, bc] = turned ? std::pair{c, r} : std::pair{r, c};
                model.GetCellMergedSize(table, br, bc, border, w, h, nullptr);
            }
            // RTF applies cell properties to the next \cellx, so the borders and the text flow
            // must come before it.
            WriteCellBorders(out, border);
            if (turned) out += "\\cltxtbrlv";
            // \cellx is the cell's right edge measured from the start of the row, not a width,
            // hence the subtraction of the section's left edge.
            out += formatRtf("\\cellx%lld\n", twips(boundaries[static_cast<std::size_t>(c - 1)] - section.box.left, page.dpi));
        }
        // The contents need a loop of their own, because a row's cell definitions must be complete
        // before its first cell's text.
        for (int c = 1; c <= columns; ++c) {
            const Cell& cell = cellOf(r, c);
            out += formatRtf(cellFormat, cell.font, cell.size);
            out += cell.text;
            out += "}\\cell\n";
        }
        out += "\\pard\\intbl\\row\n";
    }
}

void CRtfConvert2::WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) {
    out += sectionStart("\\sectd\\sbkpage\\cols1\\colsx0\\pard{", "\\sectd\\sbknone\\cols1\\colsx0\\pard{");
    writeTableRows(out, page, section, table, false, "\\pard\\intbl\\qc{\\plain\\f%lld\\fs%lld ");
    out += "}\\sect\n";
    out += kEmptySection;
}

void CRtfConvert2::WriteVerticalTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) {
    out += sectionStart("\\sectd\\lndscpsxn\\sbkpage\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{",
                        "\\sectd\\lndscpsxn\\sbknone\\cols1\\colsx0\\stextflow1\\sectdefaultcl\\pard{");
    // The section's text flow is turned, so the rows are written turned as well to match it.
    writeTableRows(out, page, section, table, true, "\\pard\\intbl\\qc{\\plain\\f%lld\\fs%lld ");
    out += "}\\sect\n";
    out += "\\sectd\\lndscpsxn\\sbknone\\cols1\\colsx0\\stextflow1\\pard{\\f0\\fs21 \\par}\\sect\n";
}

// The goal size comes from the area on the page, not from the JPEG's own pixels, so a picture
// stored at another resolution still appears at its size on the page. The data is written as
// hexadecimal digits, the default form for \pict. The pictures open no section and leave
// firstSection_ alone.
void CRtfConvert2::WritePictures(std::string& out, const std::vector<PagePicture>& pictures, int dpi) const {
    for (const PagePicture& picture : pictures) {
        const TextRect& a = picture.area;
        out += "\\pard{";
        out += formatRtf("{\\pict\\jpegblip\\picwgoal%lld\\pichgoal%lld\\picscalex100\\picscaley100\n",
                      twips(a.right - a.left, dpi), twips(a.bottom - a.top, dpi));
        appendHexDump(out, picture.jpeg);
        out += "}\\par}";
        out += "\\pard{\\f0\\fs20 \\par}\n";
    }
}

// The paper is set once and is plain A4, whatever the size of the page. Pages written later by the
// same converter keep the first page's orientation.
void CRtfConvertTaro::WritePageSetup(std::string& out, const RtfPage& page) {
    if (paperWritten_) return;
    out += page.height >= page.width ? formatRtf("\\paperw%lld\\paperh%lld", kA4Short, kA4Long)
                                     : formatRtf("\\paperw%lld\\paperh%lld", kA4Long, kA4Short);
    paperWritten_ = true;
}

// There is no vote on direction here: vertical text and vertical tables go through the horizontal
// writers, and vertical tables are not turned.
void CRtfConvertTaro::WritePageItems(std::string& out, const RtfPage& page) {
    firstSection_ = true;
    int table = 0;
    for (const RtfSection& s : BuildSections(page)) {
        if (s.type == kSectionTable || s.type == kSectionVerticalTable) WriteTable(out, page, s, ++table);
        else WriteSectionText(out, page, s);
    }
}

void CRtfConvertTaro::WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section) {
    out += sectionStart("\\sectd\\sbkpage\\cols1\\colsx0\\pard{", "\\sectd\\sbknone\\cols1\\colsx0\\pard{");
    const int h = twips(section.tallest, page.dpi);
    // \expnd0 sets the extra character spacing to none; the sizes round as in the flowing form.
    out += section.type == kSectionOtherText ? formatRtf("\\expnd0\\f1\\fs%lld ", h / 10)
                                             : formatRtf("\\expnd0\\f0\\fs%lld ", (h + 5) / 10);
    out += BuildSectionText(page, section, kHorizontalRun);
    out += "\\par}\\sect\n";
    out += kEmptySection;
}

void CRtfConvertTaro::WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) {
    out += sectionStart("\\sectd\\sbkpage\\cols1\\colsx0\\pard{", "\\sectd\\sbknone\\cols1\\colsx0\\pard{");
    writeTableRows(out, page, section, table, false, "\\pard\\intbl\\qc{\\plain\\expnd0\\f%lld\\fs%lld ");
    out += "}\\sect\n";
    out += kEmptySection;
}

// Items after the first are plain paragraphs of the page's section, so no \sect follows them. The
// second \par leaves the blank line that the other converters make with an empty section. The
// measured height is not used.
void CRtfConvertFwdToWord::WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section) {
    out += sectionStart(kWordPageStart, "\\pard{");
    out += formatRtf(section.type == kSectionOtherText ? "\\f1\\fs%lld " : "\\f0\\fs%lld ", kWordTransferHalfPoints);
    out += BuildSectionText(page, section, kHorizontalRun);
    out += "\\par\\par}\n";
}

void CRtfConvertFwdToWord::WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) {
    // The 21 in the cell format below repeats kWordTransferHalfPoints, so the two must be changed
    // together.
    out += sectionStart(kWordPageStart, "\\pard{");
    // The cell size argument is left unused: every cell is at 10.5 points.
    writeTableRows(out, page, section, table, false, "\\pard\\intbl\\qc{\\plain\\f%lld\\fs21 ");
    out += "}\\par\n";
}

}  // namespace varnel::writers::rtf
