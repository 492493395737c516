/*
 * Makes the space and ruby mark records that finishing passes add to a line's result list, and
 * answers their questions about fields and lines. Both kinds of record go through one linking
 * helper, which touches the list only after allocation succeeds, so a null result leaves the line
 * unchanged.
 */
#include "recognition/text_finish_records.h"

#include "records/layout_lists.h"  // for freeRecgList
#include "records/record_alloc.h"  // for newRecg
#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "recognition/char_measures.h"  // for the line measure indices

namespace ostrane {

namespace {

// The list is a ring, so passing its head as next appends at the end.
Recg* linkBefore(Recg* next) {
    Recg* record = newRecg();
    if (record == nullptr) return nullptr;
    record->segMark = -1;
    record->candCount = 1;
    record->prev = next->prev;
    record->next = next;
    // Must run while next->prev is still the old neighbour; after the following assignment it
    // would make the record its own successor.
    next->prev->next = record;
    next->prev = record;
    return record;
}

}  // namespace

Recg* insertSpaceBefore(Recg* next, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Recg* space = linkBefore(next);
    if (space == nullptr) return nullptr;
    space->left = left;
    space->top = top;
    space->right = right;
    space->bottom = bottom;
    space->codes[0] = kFullwidthSpace;
    return space;
}

Recg* insertCodeRecord(Recg* next, std::uint16_t code) {
    Recg* mark = linkBefore(next);
    if (mark == nullptr) return nullptr;
    mark->codes[0] = code;
    // Replaces the -1 from linkBefore, which space records keep.
    mark->segMark = kRubyMarkRecord;
    return mark;
}

bool isEuropeanText(const Fld& field) { return isAlphabeticArea(field.attr); }

bool isHorizontal(const Fld& field) { return field.attr.direction == kDirectionHorizontal; }

bool isTextField(const Fld& field) {
    return field.attr.classCode == kClassText || field.attr.classCode == kClassLineOrCell;
}

// The result lists in chars are left alone.
void releaseSegmentationLists(Fld& field) {
    if (field.lines == nullptr) return;
    for (FldLine* line = field.lines->next; line != field.lines; line = line->next) freeRecgList(&line->text);
}

int lineCharWidth(const FldLine& line) { return line.lineValues[kLineCharWidth]; }
int lineCharHeight(const FldLine& line) { return line.lineValues[kLineCharHeight]; }
int lineCharGap(const FldLine& line) { return line.lineValues[kLineCharGap]; }

}  // namespace ostrane
