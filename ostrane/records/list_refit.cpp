/*
 * Shrinks or widens rectangles to fit their contents, from the bottom up: a line is fitted to its
 * text records, then a field to its lines. Lines left without text and excluded fields are removed
 * on the way. Cells and exclusions of a field are not visited.
 */
#include <algorithm>
#include <limits>

#include "records/layout_lists.h"
#include "records/list_support.h"
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace ostrane {

namespace {

constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();

// Fields whose rectangle is their own and not that of their contents.
bool keepsOwnRectangle(const Fld& field) {
    const FldAttr& a = field.attr;
    return a.areaType == kAreaFigure || a.areaType == kAreaDrawnLine || a.classCode == kClassFigure ||
           a.classCode == kClassGroup;
}

template <class Box, class Part>
void widenTo(Box& box, const Part& part) {
    box.left = std::min(box.left, part.left);
    box.top = std::min(box.top, part.top);
    box.right = std::max(box.right, part.right);
    box.bottom = std::max(box.bottom, part.bottom);
}

template <class Box>
void setRect(Box& box, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    box.left = left;
    box.top = top;
    box.right = right;
    box.bottom = bottom;
}

}  // namespace

int refitLineToRecgs(FldLine* line) {
    if (line == nullptr || line->text == nullptr) return kSuccess;
    if (list::isEmpty(line->text)) {
        freeRecgList(&line->text);
        setRect(*line, 0, 0, 0, 0);
        return kSuccess;
    }
    // Inverted start values, so the first record sets left and top: records spanning 10..20 and
    // 15..40 give 10..40. Right and bottom start at 0 and cannot end below it.
    setRect(*line, kLargest, kLargest, 0, 0);
    for (const Recg* r = line->text->next; r != line->text; r = r->next) widenTo(*line, *r);
    return kSuccess;
}

int refitFldToLines(Fld* field) {
    if (field == nullptr || keepsOwnRectangle(*field)) return kSuccess;
    if (list::isEmpty(field->lines)) {
        // A field that has no lines on entry keeps its rectangle; only one that loses its last
        // line below may be zeroed.
        freeLineList(&field->lines);
        return kSuccess;
    }
    // Only the rectangle is used later; the child pointers in this shallow copy may be stale once
    // lines are released.
    const Fld saved = *field;
    setRect(*field, kLargest, kLargest, 0, 0);
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        refitLineToRecgs(line);
        if (list::isEmpty(line->text)) {
            // The predecessor, possibly the head, becomes the current line, so the loop's step
            // reaches the line after the removed one. A null text counts as empty here too.
            line = removeLine(line);
        } else {
            widenTo(*field, *line);
        }
    }
    if (list::isEmpty(field->lines)) {
        freeLineList(&field->lines);
        // A cell keeps its place in the grid even when its text is gone.
        if (field->attr.classCode == kClassLineOrCell) {
            setRect(*field, saved.left, saved.top, saved.right, saved.bottom);
        } else {
            setRect(*field, 0, 0, 0, 0);
        }
    }
    return kSuccess;
}

int refitFldList(Fld* head) {
    if (head == nullptr) return kSuccess;
    for (Fld* field = head->next; field != head; field = field->next) {
        const std::uint8_t type = field->attr.areaType;
        if (type == kAreaFigure || type == kAreaDrawnLine) continue;
        // Tested before refitting, as the record is released and the walk goes on from its
        // predecessor.
        if (type == kAreaExcluded) {
            field = removeFld(field);
        } else {
            refitFldToLines(field);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
