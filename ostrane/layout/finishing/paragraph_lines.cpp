// Line kinds of text fields and the measures the paragraph splits read.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/finishing/paragraph_support.h"
#include "layout/finishing/paragraphs.h"
#include "layout/layout_thresholds.h"
#include "records/circular_list.h"
#include "records/rect.h"
#include "recg.h"

namespace ostrane {

namespace {

// A line this much higher (wider when vertical) than the field's line height is tall, percent.
constexpr int kTallLinePercent = 133;
// A ruby line's base line is more than this much higher than it, percent.
constexpr int kRubyBasePercent = 160;
// Lines are looked at for a base line up to this many character heights away.
constexpr int kRubyBaseReachChars = 4;
// A line of more than this many boxes covering more than kDenseLinePercent of its area is dense text, not ruby.
constexpr int kDenseLineBoxes = 40;
constexpr int kDenseLinePercent = 35;
// Vertical fields whose line widths vary more than this raise the ruby limit.
constexpr double kWidthVariationFloor = 0.2;
// The ruby limit is raised only while it is below this percentage.
constexpr int kRaisedPercentCeiling = 90;

// Whether the boxes of the line cover more than kDenseLinePercent of it.
bool isDenseLine(const FldLine& line) {
    if (list::count(line.text) <= kDenseLineBoxes) return false;
    double boxArea = 0;
    for (const Recg* r = line.text->next; r != line.text; r = r->next)
        boxArea += static_cast<double>(widthOf(*r)) * heightOf(*r);
    const double lineArea = static_cast<double>(widthOf(line)) * heightOf(line);
    return boxArea > lineArea * kDenseLinePercent / 100;
}

// A small line with a much larger line just after it (below, or to the left
// when vertical) that overlaps it across the writing direction.
bool isRubyLine(const Fld& field, const FldLine& line, int percent, bool vertical) {
    if (list::count(field.lines) <= 1) return false;
    const int size = vertical ? widthOf(line) : heightOf(line);
    if (size >= field.lineHeight * percent / 100 || isDenseLine(line)) return false;
    const int reach = kRubyBaseReachChars * (vertical ? field.charWidth : field.charHeight);
    for (const FldLine* o = line.next; o != field.lines; o = o->next) {
        if (vertical ? o->right < line.left - reach : o->top > line.bottom + reach) break;
        const bool across = vertical ? (o->top < line.bottom && line.top < o->bottom)
                                     : (o->left < line.right && line.left < o->right);
        const bool near = vertical ? o->right > line.left - field.lineHeight / 2
                                   : o->top < line.bottom + field.lineHeight / 2;
        const int otherSize = vertical ? widthOf(*o) : heightOf(*o);
        if (across && near && otherSize > size * kRubyBasePercent / 100) return true;
    }
    return false;
}

}  // namespace

int rubyPercentOf(const Fld& field) {
    int percent = layoutThresholds[lineHeightPercent];
    const double v = lineWidthVariation(field);
    if (v > kWidthVariationFloor && percent < kRaisedPercentCeiling)
        percent = static_cast<int>((v - kWidthVariationFloor) * 100 + percent);
    return percent;
}

FldLineKind lineKindOf(const Fld& field, const FldLine& line, int rubyPercent) {
    const bool vertical = field.attr.direction != 0;
    const int size = vertical ? widthOf(line) : heightOf(line);
    if (size > field.lineHeight * kTallLinePercent / 100) return kTallLine;
    return isRubyLine(field, line, rubyPercent, vertical) ? kRubyLine : kOrdinaryLine;
}

bool isFinishedTextField(const Fld& field) {
    return field.attr.classCode == kClassText && field.attr.areaType != kAreaTable;
}

std::vector<FldLine*> linesOf(const Fld& field) {
    std::vector<FldLine*> lines;
    if (field.lines == nullptr) return lines;
    for (FldLine* l = field.lines->next; l != field.lines; l = l->next) lines.push_back(l);
    return lines;
}

void classifyLines(Fld* blocks) {
    if (blocks == nullptr) return;
    for (Fld* f = blocks->next; f != blocks; f = f->next) {
        if (!isFinishedTextField(*f) || list::isEmpty(f->lines)) continue;
        const int percent = f->attr.direction == 0 ? layoutThresholds[lineHeightPercent] : rubyPercentOf(*f);
        for (FldLine* line = f->lines->next; line != f->lines; line = line->next)
            line->flag = lineKindOf(*f, *line, percent);
    }
}

namespace {

int indentOf(int offset, int size, int pitch) {
    if (pitch <= 0) return 0;
    const int n = static_cast<int>(static_cast<double>(offset) / pitch + 0.5);
    return offset >= size && n >= 1 ? n : 0;
}

}  // namespace

int lineIndentH(const Fld& field, const FldLine& line) {
    if (list::isEmpty(line.text) || line.flag == kRubyLine) return 0;
    return indentOf(line.text->next->left - field.left + 1, field.charWidth, field.charWidth + field.charGap);
}

int lineIndentV(const Fld& field, const FldLine& line) {
    if (list::isEmpty(line.text) || line.flag == kRubyLine) return 0;
    return indentOf(line.text->next->top - field.top + 1, field.charHeight, field.charHeight + field.charGap);
}

double lineWidthVariation(const Fld& field) {
    const std::vector<FldLine*> lines = linesOf(field);
    if (lines.empty()) return 0;
    double sum = 0, squares = 0;
    for (const FldLine* l : lines) {
        const double w = widthOf(*l);
        sum += w;
        squares += w * w;
    }
    const double n = static_cast<double>(lines.size());
    const double mean = sum / n;
    if (mean <= 0) return 0;
    return std::sqrt(std::max(0.0, squares / n - mean * mean)) / mean;
}

}  // namespace ostrane
