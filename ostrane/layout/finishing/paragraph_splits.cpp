// Paragraph splits of text fields at indentations and at changes of line size.
#include <algorithm>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/finishing/paragraph_support.h"
#include "layout/finishing/paragraphs.h"
#include "layout/layout_thresholds.h"
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/rect.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Lines overlapping by more than this share of both their sizes sit on the same rows, percent.
constexpr int kSameRowPercent = 60;
// Neighbouring lines whose size ratio stays within these bounds are the same size.
constexpr double kSameSizeLow = 0.7;
constexpr double kSameSizeHigh = 1.3;
// Indentation values of lines that take no part (ruby) or sit beside another line.
constexpr int kNoIndent = -1;
constexpr int kBesideAnother = -2;

// The two axes of a field: along its lines' stacking (rows of horizontal
// text, columns of vertical text).
struct Axis {
    bool vertical;
    // Extent of a line across the writing direction and the overlap of two lines there.
    int size(const FldLine& l) const { return vertical ? widthOf(l) : heightOf(l); }
    int overlap(const FldLine& a, const FldLine& b) const {
        return vertical ? std::min(a.right, b.right) - std::max(a.left, b.left) + 1
                        : std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
    }
    // b lies beyond a in reading order across the lines.
    bool beyond(const FldLine& a, const FldLine& b) const { return vertical ? b.right < a.left : b.top > a.bottom; }
    // b lies wholly before a along the writing direction.
    bool before(const FldLine& a, const FldLine& b) const { return vertical ? b.bottom < a.top : b.right < a.left; }
};

bool sharesRows(const Axis& axis, const std::vector<FldLine*>& lines, std::size_t i) {
    const FldLine& line = *lines[i];
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (j == i) continue;
        const FldLine& other = *lines[j];
        if (axis.beyond(line, other)) break;
        const int ov = axis.overlap(line, other);
        const bool sameRows = ov * 100 > axis.size(line) * kSameRowPercent && ov * 100 > axis.size(other) * kSameRowPercent;
        if (sameRows || (ov >= 1 && axis.before(line, other))) return true;
    }
    return false;
}

std::vector<bool> indentSplits(const Fld& field, const Axis& axis) {
    const std::vector<FldLine*> lines = linesOf(field);
    const std::size_t n = lines.size();
    std::vector<bool> split(n, false);
    if (n <= 2) return split;
    std::vector<int> value(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= 1 && sharesRows(axis, lines, i)) {
            value[i] = kBesideAnother;
        } else if (lines[i]->flag == kRubyLine) {
            value[i] = kNoIndent;
        } else {
            value[i] = std::max(axis.vertical ? lineIndentV(field, *lines[i]) : lineIndentH(field, *lines[i]), 0);
        }
    }
    const auto isRuby = [&](std::size_t i) { return lines[i]->flag == kRubyLine; };
    for (std::size_t i = 1; i < n; ++i) {
        const int f = value[i];
        if (f == kNoIndent) continue;
        int d = 0, e = 0;
        for (std::size_t k = i; k-- > 0;)
            if (value[k] != kNoIndent) {
                d = value[k];
                break;
            }
        for (std::size_t k = i + 1; k < n; ++k)
            if (value[k] != kNoIndent) {
                e = value[k];
                break;
            }
        if (f == d || (f > d && f > e && e != d)) continue;
        // A ruby line belongs to the line under it: the split moves before it.
        if (isRuby(i - 1)) {
            split[i - 1] = true;
        } else {
            split[i] = true;
        }
    }
    // The first line of a paragraph may be indented: the body that follows it
    // is no new paragraph.
    if (value[0] > value[1] && value[1] >= 0) split[1] = false;
    for (std::size_t i = 1; i < n; ++i) {
        if (!split[i]) continue;
        if (split[i - 1]) split[i] = false;
        else if (i >= 2 && split[i - 2] && isRuby(i - 2)) split[i] = false;
    }
    split[0] = false;
    return split;
}

FldLine* sizeSplit(const Fld& field, const Axis& axis, int rubyPercent) {
    const std::vector<FldLine*> lines = linesOf(field);
    const auto kindOf = [&](const FldLine& l) {
        return axis.vertical ? lineKindOf(field, l, rubyPercent) : static_cast<FldLineKind>(l.flag);
    };
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const FldLine& l = *lines[i];
        bool alone = true;
        for (std::size_t j = 0; j < lines.size() && alone; ++j)
            if (j != i && axis.overlap(l, *lines[j]) >= 1) alone = false;
        if (!alone) continue;
        const FldLine& next = *lines[i + 1];
        const double ratio = static_cast<double>(axis.size(l)) / axis.size(next);
        if (ratio >= kSameSizeLow && ratio <= kSameSizeHigh) continue;
        const FldLineKind kl = kindOf(l), kn = kindOf(next);
        if ((kl == kOrdinaryLine && kn == kTallLine) || (kl == kTallLine && kn != kTallLine)) return lines[i + 1];
        if (i > 0 && kl == kRubyLine && kn == kTallLine) return lines[i];
    }
    return nullptr;
}

bool wantsSplit(const Fld& field, std::uint8_t option) {
    return isFinishedTextField(field) && option == 1 && field.attr.directionFlag != 1 && field.lines != nullptr;
}

void renumber(Fld* blocks) {
    int order = 0;
    for (Fld* f = blocks->next; f != blocks; f = f->next) f->order = ++order;
}

}  // namespace

std::vector<bool> indentSplitsHorz(const Fld& field) { return indentSplits(field, Axis{false}); }
std::vector<bool> indentSplitsVert(const Fld& field) { return indentSplits(field, Axis{true}); }

FldLine* sizeSplitHorz(const Fld& field) { return sizeSplit(field, Axis{false}, layoutThresholds[lineHeightPercent]); }
FldLine* sizeSplitVert(const Fld& field) { return sizeSplit(field, Axis{true}, rubyPercentOf(field)); }

int splitFldAtLine(Fld* field, FldLine* line, Fld** created) {
    Fld* added = createFld(&field->next);  // links in front of the field after it
    if (added == nullptr) return kOutOfMemory;
    FldLine* lines = nullptr;
    if (createLine(&lines) == nullptr) {
        removeFld(added);
        return kOutOfMemory;
    }
    removeLine(lines->next);
    added->left = field->left, added->top = field->top, added->right = field->right, added->bottom = field->bottom;
    added->attr = field->attr;
    added->order = field->order;
    added->column = field->column;
    added->cellLeft = field->cellLeft, added->cellTop = field->cellTop;
    added->cellWidth = field->cellWidth, added->cellHeight = field->cellHeight;
    added->hAlign = field->hAlign, added->vAlign = field->vAlign;
    added->mergeGroup = field->mergeGroup;
    added->borderTop = field->borderTop, added->borderRight = field->borderRight;
    added->borderBottom = field->borderBottom, added->borderLeft = field->borderLeft;
    added->lineWeight = field->lineWeight;
    added->weightTop = field->weightTop, added->weightRight = field->weightRight;
    added->weightBottom = field->weightBottom, added->weightLeft = field->weightLeft;
    added->charWidth = field->charWidth, added->charHeight = field->charHeight;
    added->charGap = field->charGap, added->lineHeight = field->lineHeight;
    added->laidOut = field->laidOut;
    // The split line and those after it move, in order.
    for (FldLine* l = line; l != field->lines;) {
        FldLine* following = l->next;
        list::unlink(l);
        list::linkBefore(lines, l);
        l = following;
    }
    added->lines = lines;
    refitFldToLines(field);
    refitFldToLines(added);
    *created = added;
    return kSuccess;
}

int splitAtIndentation(Fld* blocks) {
    if (blocks == nullptr) return kSuccess;
    for (Fld* f = blocks->next; f != blocks; f = f->next) {
        if (!wantsSplit(*f, f->attr.splitAtIndentation)) continue;
        const std::vector<FldLine*> lines = linesOf(*f);
        const std::vector<bool> split = f->attr.direction == 0 ? indentSplitsHorz(*f) : indentSplitsVert(*f);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!split[i] || list::count(f->lines) <= 2) continue;
            if (splitFldAtLine(f, lines[i], &f) != kSuccess) return kOutOfMemory;
        }
    }
    renumber(blocks);
    return kSuccess;
}

int splitAtLineSize(Fld* blocks) {
    if (blocks == nullptr) return kSuccess;
    for (Fld* f = blocks->next; f != blocks; f = f->next) {
        if (!wantsSplit(*f, f->attr.splitAtLineSize)) continue;
        while (list::count(f->lines) >= 2) {
            FldLine* at = f->attr.direction == 0 ? sizeSplitHorz(*f) : sizeSplitVert(*f);
            if (at == nullptr) break;
            if (splitFldAtLine(f, at, &f) != kSuccess) return kOutOfMemory;
        }
    }
    renumber(blocks);
    return kSuccess;
}

}  // namespace ostrane
