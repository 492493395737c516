/*
 * Walks a list of fields and flattens it into one stream of records. Lines yield characters, line
 * feeds and boundaries; table cells take the same path through emitFieldRecords, with the table as
 * parent. The writers of recog_output.h hold the counts and refuse to go past the limit, and their
 * kBufferFull is handed up through the callers. The page's area counter is raised before an area
 * is written, so its boundary and end records carry the new number. The fields change too:
 * converted codes and settled directions are stored back into them.
 */
#include "recognition/result_assembly.h"

#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "recg.h"
#include "recognition/box_helpers.h"       // for getLetterColor
#include "recognition/recog_output.h"      // for recogOutput, the writers
#include "recognition/textchar_convert.h"  // for convertRecognisedCode
#include "textchar.h"

namespace ostrane {

namespace {

// The Shift-JIS full-width space, written when a character has no candidate or its code is 0.
constexpr std::uint16_t kUnreadable = 0x8140;
constexpr std::uint16_t kLastSingleByte = 0x8000;
// Line-end hyphens that hyphen joining drops: full-width minus, dash and hyphen.
constexpr std::uint16_t kLineEndHyphens[] = {0x817C, 0x815C, 0x815D};

// The lists of lines, characters and cells are circular around a head that holds no data, so an
// empty list is a head pointing to itself. Callers test the head for null before they read its
// next pointer.
bool isEmptyList(const void* head, const void* next) { return head == nullptr || next == head; }

std::uint8_t directionByte(int direction) {
    if (direction == kDirectionHorizontal) return 0;
    if (direction == kDirectionVertical) return 128;
    return 255;
}

// An explicit direction wins; otherwise the proportions decide. A field 100 wide and 40 high gives
// 0, one 40 wide and 100 high gives 1, and a square gives 1 as well.
std::uint8_t directionByShape(const Fld& field) {
    if (field.attr.direction != kDirectionByPage) return field.attr.direction;
    return field.right - field.left <= field.bottom - field.top ? 1 : 0;
}

// Row in the low byte, column in the high byte: row 3, column 2 gives 0x0203. Only the low eight
// bits of each survive, so column -1 is stored as 0xFF.
std::int16_t rowAndColumn(int row, int column) {
    return static_cast<std::int16_t>((row & 0xFF) | (column & 0xFF) << 8);
}

// In control records rectIndex does not always hold a rectangle: line boundaries and area ends put
// a packed row and column there, and the boundary after a table cell puts the rectangle count.
int appendControl(std::uint8_t code, std::int16_t rectIndex = 0, std::uint8_t direction = 0, std::int16_t areaNo = 0,
                  std::int32_t letterColor = 0) {
    TextChar record{};
    record.codeByte = code;
    record.rectIndex = rectIndex;
    record.markByte = direction;
    record.areaNo = areaNo;
    record.letterColor = letterColor;
    return appendTextChar(record);
}

// Touching edges count as inside, but a character that merely overlaps a rectangle is kept.
bool insideAny(const Recg& r, const std::vector<TextRect>* rects) {
    if (rects == nullptr) return false;
    for (const TextRect& f : *rects)
        if (r.left >= f.left && r.top >= f.top && r.right <= f.right && r.bottom <= f.bottom) return true;
    return false;
}

bool isLineEndHyphen(std::uint16_t code) {
    for (std::uint16_t hyphen : kLineEndHyphens)
        if (code == hyphen) return true;
    return false;
}

// The first character of a mark as the engine codes it: lead byte times 256
// plus trail byte for a double-byte character, else the byte.
int markCode(const char* mark) {
    // A missing mark gives -1, which lies outside the range of unsigned 16-bit codes.
    if (mark == nullptr || mark[0] == '\0') return -1;
    const auto lead = static_cast<std::uint8_t>(mark[0]);
    const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (doubleByte && mark[1] != '\0') return lead << 8 | static_cast<std::uint8_t>(mark[1]);
    return lead;
}

// Characters from a ruby start mark to its end mark get no rectangle.
class RubyBracket {
public:
    explicit RubyBracket(bool enabled)
        : enabled_(enabled), open_(markCode(recogOutput().rubyStartMark)), close_(markCode(recogOutput().rubyEndMark)) {}
    // True when the character lies inside a bracket (its marks included).
    bool hides(const Recg& r) {
        // Only a record with score 0 can open or close a bracket, so a read character that looks
        // like a mark but has another score changes nothing.
        if (!enabled_ || r.scores[0] != 0) return inside_;
        if (!inside_) {
            inside_ = r.codes[0] == open_;
            return inside_;
        }
        // The end mark itself is still hidden; rectangles resume with the character after it.
        if (r.codes[0] == close_) {
            inside_ = false;
            return true;
        }
        return true;
    }

private:
    bool enabled_;
    int open_, close_;
    bool inside_ = false;
};

// Equal edges pass, while a box left at zero does not count as a place on the page.
bool hasUsableBox(const Recg& r) { return r.right > 0 && r.bottom > 0 && r.right >= r.left && r.bottom >= r.top; }

TextChar characterRecord(const Recg& r, std::uint16_t code, const AssemblyInput& input) {
    TextChar record{};
    if (r.candCount == 0 || code == 0) code = kUnreadable;
    // Codes up to 0x8000 get lead byte 0 and keep just their low byte; 0x8140 is split into 0x81
    // and 0x40.
    record.leadByte = code > kLastSingleByte ? static_cast<std::uint8_t>(code >> 8) : 0;
    record.codeByte = static_cast<std::uint8_t>(code);
    record.markByte = static_cast<std::uint8_t>(r.charFlags);
    record.charClass = r.charClass2;
    record.charSize = input.gbkActive ? 10 : static_cast<std::int8_t>(r.candSizes[0]);
    const std::int32_t box[4] = {r.left, r.top, r.right, r.bottom};
    record.letterColor = getLetterColor(box, input.colourImage, input.layoutImage);
    return record;
}

int emitCharacter(Recg& r, const Fld& field, bool hidden, const AssemblyInput& input) {
    const RecogOutput& out = recogOutput();
    const ConversionOptions options{isMultilingualLanguage(field.attr.language), input.gbkActive, out.halfWidthOn,
                                    out.halfWidthList, out.halfWidthListBytes};
    const std::uint16_t code = convertRecognisedCode(r.codes[0], options);
    // The list keeps the converted code, so tests that need the engine's own code, such as those
    // for hyphens and ruby marks, must run before this call.
    r.codes[0] = code;
    const TextChar record = characterRecord(r, code, input);
    const TextRect box{r.left, r.top, r.right, r.bottom};
    // The sign of the stored index sets these characters apart: at rectangle 12, code 0xB1 is
    // stored with -12, while 0x8140 gets +12 unless the GBK engine or a multilingual language is
    // in use.
    const bool negative = input.gbkActive || isMultilingualLanguage(field.attr.language) || (code >= 0x80 && code <= 0xFF);
    const bool withBox = !hidden && hasUsableBox(r);
    return appendCharacter(record, withBox ? &box : nullptr, negative, r.scores[0]);
}

int emitLineCharacters(FldLine& line, const Fld& field, const Fld& parent, const AssemblyInput& input) {
    // A line without characters is no failure: the caller still writes its line end and boundary.
    if (isEmptyList(line.chars, line.chars ? line.chars->next : nullptr)) return 1;
    const RecogOutput& out = recogOutput();
    // Hyphens are dropped only where no line feed would separate the lines, so that the two halves
    // of a divided word can meet.
    const bool joinHyphens = field.attr.language == kLanguageEnglish && field.attr.lineFeedMode == 0 && out.hyphenJoining;
    // A vertical cell in a horizontal automatic table reads as one character per line.
    const bool boundaryPerCharacter = field.attr.areaType == kAreaTable && field.attr.direction == kDirectionVertical &&
                                      parent.attr.direction == kDirectionHorizontal;
    // Each line starts with a fresh bracket, so an unclosed start mark hides nothing beyond its
    // own line.
    RubyBracket bracket(field.attr.insertRuby == 1);
    for (Recg* r = line.chars->next; r != line.chars; r = r->next) {
        const bool lastOfLine = r->next == line.chars;
        if (insideAny(*r, input.figureRects)) continue;
        if (joinHyphens && lastOfLine && isLineEndHyphen(r->codes[0])) continue;
        const bool hidden = bracket.hides(*r);
        if (emitCharacter(*r, field, hidden, input) != 1) return kBufferFull;
        // The last character gets no boundary here, because emitFieldRecords decides about the one
        // after the line.
        if (boundaryPerCharacter && !lastOfLine &&
            appendControl(kTextLineBoundary, rowAndColumn(1, 1), 0, *input.areaCounter) != 1)
            return kBufferFull;
    }
    return 1;
}

int emitLineEnd(const FldLine& line, bool lastLine, const Fld& field) {
    // A field with a column number gets no line end here; for table cells emitTable writes the
    // separator.
    if (field.column != -1) return 1;
    const std::uint8_t mode = field.attr.lineFeedMode;
    if (lastLine) return appendControl(recogOutput().fieldEndCode);
    const bool paragraphEnd = line.lastLine == 1;
    // Mode 1 breaks after each line, mode 2 only at a paragraph end, and other modes not at all.
    // The last line has already taken the field end code, whatever the mode.
    if (mode == 1 || (mode == 2 && paragraphEnd)) return appendControl(kTextLineFeed);
    return 1;
}

// In a boundary record the colour member serves as a flag that marks ruby lines of Japanese
// fields.
std::int32_t boundaryColour(const FldLine& line, const Fld& field) {
    const bool japanese = field.attr.language == kLanguageJapanese || field.attr.language == kLanguageJapaneseWithEuropean;
    return line.flag == kRubyLine && japanese ? kRubyLineBoundaryColor : 0;
}

int emitFieldWithoutLines(const Fld& field, const AssemblyInput& input) {
    if (appendRect({field.left, field.top, field.right, field.bottom}) == kBufferFull) return kBufferFull;
    // A cell needs no more than its rectangle: emitTable adds the separator and a boundary whose
    // rectangle count now includes it.
    if (field.attr.areaType == kAreaTable) return 1;
    if (appendControl(kTextLineFeed, 0, 0, *input.areaCounter) != 1) return kBufferFull;
    return appendControl(kTextLineBoundary, rowAndColumn(1, 1), directionByte(directionByShape(field)),
                         *input.areaCounter);
}

int emitTable(Fld& table, const AssemblyInput& input) {
    if (isEmptyList(table.cells, table.cells ? table.cells->next : nullptr)) return 1;
    // Raised once for the whole table, so its cells share one area number; a table without cells
    // takes none.
    ++*input.areaCounter;
    const RecogOutput& out = recogOutput();
    for (Fld* cell = table.cells->next; cell != table.cells; cell = cell->next) {
        if (emitFieldRecords(*cell, table, input) != 1) return kBufferFull;
        const Fld* next = cell->next;
        // A next cell whose column is not higher begins a new row. Columns 1, 2, 3, 1 give cell
        // separator, cell separator, line feed, and a line feed after the last cell.
        int separator = 0;
        if (next == table.cells || next->column <= cell->column)
            separator = kTextLineFeed;
        else if (cell->column > 0)
            separator = out.cellSeparator;
        if (separator != 0 && appendControl(static_cast<std::uint8_t>(separator)) != 1) return kBufferFull;
        const bool byShape = cell->attr.direction == kDirectionByPage;
        const std::int16_t rowColumn = rowAndColumn(cell->order, cell->column);
        // The count is read after the cell's own records, so it is the last rectangle index up to
        // this cell: if one cell ends at 12 and the next at 17, the second owns 13 to 17.
        if (appendControl(kTextLineBoundary, static_cast<std::int16_t>(out.rectCount),
                          directionByte(byShape ? 0 : cell->attr.direction), *input.areaCounter) != 1)
            return kBufferFull;
        if (appendControl(kTextAreaEnd, rowColumn, directionByte(byShape ? 0 : table.attr.direction),
                          *input.areaCounter) != 1)
            return kBufferFull;
    }
    return 1;
}

}  // namespace

int emitFieldRecords(Fld& field, const Fld& parent, const AssemblyInput& input) {
    if (isEmptyList(field.lines, field.lines ? field.lines->next : nullptr)) return emitFieldWithoutLines(field, input);
    const bool automatic = field.attr.areaType == kAreaTable;
    for (FldLine* line = field.lines->next; line != field.lines; line = line->next) {
        const bool lastLine = line->next == field.lines;
        if (emitLineCharacters(*line, field, parent, input) != 1) return kBufferFull;
        if (emitLineEnd(*line, lastLine, field) != 1) return kBufferFull;
        // The boundary after a cell's last line is left to emitTable, which writes one with the
        // rectangle count; directionFlag 1 keeps this one as well.
        if (automatic && lastLine && field.attr.directionFlag != 1) continue;
        if (appendControl(kTextLineBoundary, rowAndColumn(1, 1), directionByte(directionByShape(field)),
                          *input.areaCounter, boundaryColour(*line, field)) != 1)
            return kBufferFull;
        // A boundary that fills the buffer ends the field; the next record reports the overflow.
        if (recordBufferAtLimit()) return 1;
    }
    return 1;
}

int assembleFldRecords(Fld* first, int count, const AssemblyInput& input) {
    Fld* field = first;
    // Unlike lines and cells, this list has no separate head: first is itself a field, and the
    // walk ends at count or at a null link.
    for (int i = 0; i < count && field != nullptr; ++i, field = field->next) {
        if (field->attr.areaType == kAreaFigure || field->attr.classCode == kClassFigure) {
            // A figure writes no record but uses up a number: with the counter at 1 it takes 2,
            // and the next text field gets 3.
            ++*input.areaCounter;
            continue;
        }
        if (field->attr.areaType == kAreaTable && field->attr.classCode == kClassGroup) {
            if (emitTable(*field, input) != 1) return kBufferFull;
            continue;
        }
        ++*input.areaCounter;
        if (emitFieldRecords(*field, *field, input) != 1) return kBufferFull;
        // Stores the settled direction in the field, by the same rule that the line boundaries
        // used, so later readers no longer find it left to the page.
        field->attr.direction = directionByShape(*field);
        if (appendControl(kTextAreaEnd, rowAndColumn(field->order, field->column),
                          directionByte(field->attr.direction), *input.areaCounter) != 1)
            return kBufferFull;
    }
    return 1;
}

}  // namespace ostrane
