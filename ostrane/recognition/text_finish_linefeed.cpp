// Paragraph ends: a line ends a paragraph when it stops well short of the
// field's far edge, or ends a sentence and the next line is indented or opens
// a quotation.
#include <cstdint>

#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

constexpr std::uint16_t kIdeographicFullStop = 0x8142;  // 。
constexpr std::uint16_t kCloseQuote = 0x8176;           // 」
constexpr std::uint16_t kOpenQuote = 0x8175;            // 「
// A blank run counts as whole characters from 0.8 of a pitch on.
constexpr double kCellRounding = 0.2;

bool hasResult(const FldLine& line) { return line.chars != nullptr && line.chars->next != line.chars; }

// Along the line: horizontal lines measure x, vertical lines y.
struct Axis {
    bool horizontal;
    int start(const Recg& r) const { return horizontal ? r.left : r.top; }
    int end(const Recg& r) const { return horizontal ? r.right : r.bottom; }
    int fieldStart(const Fld& f) const { return horizontal ? f.left : f.top; }
    int fieldEnd(const Fld& f) const { return horizontal ? f.right : f.bottom; }
    int lineSize(const FldLine& l) const { return horizontal ? lineCharWidth(l) : lineCharHeight(l); }
    int pitch(const Fld& f) const { return (horizontal ? f.charWidth : f.charHeight) + f.charGap; }
};

// The number of standard character cells a blank run of length d makes, 0
// when it is shorter than the line's character size.
int blankCells(int d, int lineSize, int pitch) {
    if (d < lineSize || pitch <= 0) return 0;
    return static_cast<int>(d / static_cast<double>(pitch) + kCellRounding);
}

std::uint8_t paragraphEndFlag(const FldLine& line, const Fld& field, Axis axis) {
    const Recg& last = *line.chars->prev;
    const int a = axis.lineSize(line);
    const int trailing = blankCells(axis.fieldEnd(field) - axis.end(last) + 1, a, axis.pitch(field));
    if (last.codes[0] != kIdeographicFullStop && last.codes[0] != kCloseQuote) return trailing > 1 ? 1 : 0;
    if (trailing >= 2) return 1;
    // A sentence ending close to the far edge: the next line decides.
    const FldLine* next = line.next;
    while (next != field.lines && next->flag == kRubyLine) next = next->next;
    if (next == field.lines || !hasResult(*next)) return 1;
    const Recg& first = *next->chars->next;
    if (first.codes[0] == kOpenQuote) return 1;
    const int indent = axis.start(first) - axis.fieldStart(field);
    return blankCells(indent, a, axis.pitch(field)) == 0 ? 0 : 1;
}

}  // namespace

int insertLineFeed(Fld* field) {
    if (field == nullptr) return 1;
    releaseSegmentationLists(*field);
    if (field->lines == nullptr || field->lines->next == field->lines) return 1;
    const Axis axis{isHorizontal(*field)};
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        if (!hasResult(*line)) continue;
        line->lastLine = line->flag == kRubyLine ? 0 : paragraphEndFlag(*line, *field, axis);
    }
    field->lines->prev->lastLine = 1;
    return 1;
}

}  // namespace ostrane
