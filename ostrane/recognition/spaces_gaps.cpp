// Indent and gap spaces: blank stretches of at least a character are filled
// with space records one character cell each.
#include <algorithm>
#include <cmath>
#include <vector>

#include "records/status.h"  // for kOutOfMemory
#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/spaces_line.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// A blank run counts as whole cells from 0.8 of a pitch on.
constexpr double kIndentRounding = 0.2;
// Between characters, from 0.6 of a pitch on.
constexpr double kGapRounding = 0.4;
// Vertical gaps round to the nearest cell.
constexpr double kGapRoundingV = 0.5;
// Lines and cells: gaps of a fifth of the character size, none below 5 pixels.
constexpr int kCellGapPercent = 20;
constexpr int kCellMinCharSize = 5;
constexpr char kLineOrCell = 'g';

bool isEmpty(const Recg* list) { return list == nullptr || list->next == list; }

// The records of the list as they are before spaces go in.
std::vector<Recg*> recordsOf(Recg* list) {
    std::vector<Recg*> records;
    for (Recg* r = list->next; r != list; r = r->next) records.push_back(r);
    return records;
}

}  // namespace

// The blank has to reach the line's own character width before it counts, but it is then divided
// by the field's pitch, so indents of different lines fall on the same cells.
int insertIndentSpaces(FldLine* line, const Fld& field) {
    if (isEmpty(line->chars)) return 1;
    Recg* first = line->chars->next;
    const int sw = field.charWidth, sg = field.charGap;
    const int d = first->left - field.left + 1;
    if (d < lineCharWidth(*line) || sw + sg <= 0) return 1;
    // With sw 20, sg 4, the field's left at 100 and the first character at 167, d is 68 and 68 /
    // 24 + 0.2 gives 3 cells: 100 to 120, 124 to 144, and 148 to 163, the last one cut to end sg
    // before the character.
    const int n = static_cast<int>(d / static_cast<double>(sw + sg) + kIndentRounding);
    if (n <= 0) return 1;
    line->left = field.left;
    int x = field.left;
    for (int i = 0; i < n; ++i) {
        const int right = first->left < x + sw ? first->left - sg : x + sw;
        if (insertSpaceBefore(first, x, line->top, right, line->bottom) == nullptr) return kOutOfMemory;
        // The count is rounded, so the loop also ends once less than half a character is left;
        // otherwise a further cell could run into the first character.
        if (first->left < right + sw / 2) break;
        x = right + sg;
    }
    return 1;
}

// Works downwards like insertIndentSpaces: cells of charHeight plus charGap fill the blank above
// the first character, and the line's top moves up to the field's.
int insertIndentSpacesV(FldLine* line, const Fld& field) {
    if (isEmpty(line->chars)) return 1;
    Recg* first = line->chars->next;
    const int sh = field.charHeight, sg = field.charGap;
    const int d = first->top - field.top + 1;
    if (d < lineCharHeight(*line) || sh + sg <= 0) return 1;
    const int n = static_cast<int>(d / static_cast<double>(sh + sg) + kIndentRounding);
    if (n <= 0) return 1;
    line->top = field.top;
    int y = field.top;
    for (int i = 0; i < n; ++i) {
        const int bottom = first->top < y + sh ? first->top - sg : y + sh;
        if (insertSpaceBefore(first, line->left, y, line->right, bottom) == nullptr) return kOutOfMemory;
        if (first->top < bottom + sh / 2) break;
        y = bottom + sg;
    }
    return 1;
}

// Two passes: the first takes mean and deviation from the gaps up to w, the second averages all
// gaps inside that band. For gaps 2, 3, 2, 3, 40 and w 20 the 40 is left out, the band is 1.5 to
// 3.5 and the result 2.5. On false *gap is not written.
bool typicalCharGap(const Recg* list, int w, double* gap) {
    if (list == nullptr || list->next == list || list->next->next == list) return false;
    std::vector<int> gaps;
    for (const Recg* r = list->next; r->next != list; r = r->next)
        gaps.push_back(std::max(0, r->next->left - r->right - 1));
    double sum = 0, squares = 0;
    int count = 0;
    for (int g : gaps) {
        if (g > w) continue;
        sum += g;
        squares += double{1.0} * g * g;
        ++count;
    }
    if (count == 0) return false;
    const double m = sum / count;
    // Rounding can push the variance just below zero, where the square root would be NaN.
    const double sigma = std::sqrt(std::max(0.0, squares / count - m * m));
    double bandSum = 0;
    int bandCount = 0;
    for (int g : gaps) {
        if (g < m - 2 * sigma || g > m + 2 * sigma) continue;
        bandSum += g;
        ++bandCount;
    }
    if (bandCount == 0) return false;
    *gap = bandSum / bandCount;
    return true;
}

int insertGapSpaces(FldLine* line, const CPICT_INFO* image, int classCode) {
    if (isEmpty(line->chars)) return 1;
    const int w = lineCharWidth(*line);
    int b = 0;
    if (classCode == kLineOrCell) {
        // Returns before the alphanumeric pass too, so such small characters get no spaces at all.
        if (w < kCellMinCharSize) return 1;
        b = w * kCellGapPercent / 100;
    } else {
        double typical = 0;
        b = typicalCharGap(line->chars, w, &typical) ? static_cast<int>(typical + 0.5) : lineCharGap(*line);
    }
    if (w + b <= 0) return insertAlnumSpaces(image, line, classCode);
    // The neighbours are fixed before the first insertion, so a new space record is never taken
    // for a character with a gap of its own.
    const std::vector<Recg*> records = recordsOf(line->chars);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const Recg& c = *records[i];
        Recg* next = records[i + 1];
        if (next->left - c.right + 1 < w + b) continue;
        // Measured from where a full-width c would end, so the empty part of a narrow character's
        // cell is not counted as blank. With w 20, b 4, c from 100 to 120 and next at 172, d is 53
        // and two cells go in: 124 to 144 and 148 to 168.
        const int d = next->left - c.left - w + 1;
        int n = static_cast<int>(d / static_cast<double>(w + b) + kGapRounding);
        if (c.right + (n - 1) * d + b >= next->left)
            n = static_cast<int>((d - b) / static_cast<double>(w + b) + kGapRounding);
        int x = c.right + b;
        for (int k = 0; k < n; ++k) {
            const int right = x + w > next->left ? next->left - 1 : x + w;
            if (insertSpaceBefore(next, x, line->top, right, line->bottom) == nullptr) return kOutOfMemory;
            if (right + w / 2 > next->left) break;
            x = right + b;
        }
    }
    return insertAlnumSpaces(image, line, classCode);
}

// Differs from the horizontal form: the gap is a fifth of the height or the line's own value, with
// no measured typical gap, and no alphanumeric pass follows.
int insertGapSpacesV(FldLine* line, int classCode) {
    if (isEmpty(line->chars)) return 1;
    const int h = lineCharHeight(*line);
    const int g = classCode == kLineOrCell ? h / 5 : lineCharGap(*line);
    if (g + h <= 0) return 1;
    const std::vector<Recg*> records = recordsOf(line->chars);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const Recg& c = *records[i];
        Recg* next = records[i + 1];
        if (next->top - c.bottom + 1 < g + h) continue;
        const int n = static_cast<int>((next->top - c.top - h + 1) / static_cast<double>(g + h) + kGapRoundingV);
        int y = c.bottom + g;
        for (int k = 0; k < n; ++k) {
            // A cell that would reach past the next character ends g above it, which keeps the
            // usual gap there.
            const int bottom = y + h > next->top ? next->top - g : y + h;
            if (insertSpaceBefore(next, line->left, y, line->right, bottom) == nullptr) return kOutOfMemory;
            if (next->top < bottom + h / 2) break;
            y = bottom + g;
        }
    }
    return 1;
}

}  // namespace ostrane
