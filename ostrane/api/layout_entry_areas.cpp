/*
 * Turns the laid-out fields of a result into the list of areas the caller receives, and holds the
 * list moves and option settings that go with it. convertResultToAreas walks blockFlds, marks the
 * language of each field in place and sends it to one of two builders, which both start from a
 * copied record with its own links and lists. Input areas lend table rectangles and exclusions and
 * are not changed. Lists are circular with a head record, so a walk starts behind the head and
 * ends on reaching it again; a null head counts as empty.
 */
#include "api/layout_entry_areas.h"

#include <algorithm>
#include <cstdint>

#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "records/record_alloc.h"
#include "fld.h"
#include "layout_result.h"

namespace ostrane {

namespace {

// Must run before the record is copied into an area, which then carries the marks. A lineFeedMode
// of 2 drops to 1 while 0 stays 0; fields of other languages keep their blanks and line feed
// settings.
void markLanguage(Fld& field) {
    if (field.attr.language == kLanguageEnglish) {
        field.attr.outputBlanks = 1;
        field.attr.lineFeedMode = std::min<std::uint8_t>(field.attr.lineFeedMode, 1);
        field.attr.multilingual = 1;
    } else {
        field.attr.multilingual = 0;
    }
}

// Appends a rectangle-only record to *list.
bool appendRect(Fld** list, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    Fld* record = createFld(list);
    if (record == nullptr) return false;
    record->left = left;
    record->top = top;
    record->right = right;
    record->bottom = bottom;
    return true;
}

// A new area at the end of *areas with the field's record, its own links,
// its rectangle cut to 16 bits and nothing of the field's lists but a copy
// of its exclusions.
Fld* appendArea(const Fld& field, Fld** areas) {
    Fld* area = createFld(areas);
    if (area == nullptr) return nullptr;
    // The record copy below overwrites the links createFld has set, so they are saved and put
    // back; otherwise the area would point into the field's own list.
    Fld* prev = area->prev;
    Fld* next = area->next;
    *area = field;
    area->prev = prev;
    area->next = next;
    area->left = static_cast<std::int16_t>(field.left);
    area->top = static_cast<std::int16_t>(field.top);
    area->right = static_cast<std::int16_t>(field.right);
    area->bottom = static_cast<std::int16_t>(field.bottom);
    area->laidOut = 1;
    // The copied pointers still belong to the field; cleared, they cannot be released a second
    // time through the area list.
    area->lines = nullptr;
    area->recgs = nullptr;
    area->cells = nullptr;
    area->exclusions = nullptr;
    if (copyFldList(field.exclusions, &area->exclusions) != kSuccess) {
        freeFldList(&area->exclusions);
        return nullptr;
    }
    return area;
}

bool strictlyContains(const Fld& outer, const Fld& inner) {
    return outer.left < inner.left && outer.top < inner.top && outer.right > inner.right &&
           outer.bottom > inner.bottom;
}

bool addTableArea(Fld& field, const Fld* inputs, Fld** areas) {
    // The cells are marked in the source field, since the area gets none.
    if (field.attr.classCode == kClassGroup)
        for (Fld* cell = field.cells ? field.cells->next : nullptr; cell && cell != field.cells; cell = cell->next)
            markLanguage(*cell);
    Fld* area = appendArea(field, areas);
    if (area == nullptr) return false;
    area->attr.areaType = kAreaTable;
    // The first match in list order wins, and an input sharing even one edge with the area does
    // not count.
    for (const Fld* input = inputs ? inputs->next : nullptr; input && input != inputs; input = input->next) {
        if (input->attr.areaType != kAreaTable || !strictlyContains(*input, *area)) continue;
        area->left = input->left;
        area->top = input->top;
        area->right = input->right;
        area->bottom = input->bottom;
        break;
    }
    return true;
}

bool addTextOrFigureArea(const Fld& field, const Fld* inputs, Fld** areas) {
    Fld* area = appendArea(field, areas);
    if (area == nullptr) return false;
    area->attr.areaType = field.attr.classCode == kClassFigure ? kAreaFigure : kAreaText;
    return addClippedExclusions(inputs, *area) == kSuccess;
}

}  // namespace

int addClippedExclusions(const Fld* inputs, Fld& field) {
    for (const Fld* input = inputs ? inputs->next : nullptr; input && input != inputs; input = input->next) {
        if (input->attr.areaType == kAreaFigure) continue;
        const Fld* ex = input->exclusions;
        for (const Fld* e = ex ? ex->next : nullptr; e && e != ex; e = e->next) {
            const std::int32_t left = std::max(e->left, field.left);
            const std::int32_t top = std::max(e->top, field.top);
            const std::int32_t right = std::min(e->right, field.right);
            const std::int32_t bottom = std::min(e->bottom, field.bottom);
            // Edges are inclusive, so left equal to right still counts. An exclusion from 50 to
            // 150 in a field from 100 to 300 gives 100 to 150.
            if (left > right || top > bottom) continue;
            if (!appendRect(&field.exclusions, left, top, right, bottom)) return kOutOfMemory;
        }
    }
    return kSuccess;
}

int insertFldListAfter(Fld** source, Fld** target, int n) {
    if (*source == nullptr) return kSuccess;
    if (*target == nullptr) {
        *target = allocFld();
        if (*target == nullptr) return kOutOfMemory;
        list::makeEmpty(*target);
    }
    Fld* position = (*target)->next;  // insert in front of the (n+1)-th record
    // In a circular list, in front of the head means at the end; the walk below also stops there
    // when n exceeds the number of records.
    if (n < 0) {
        position = *target;
    } else {
        for (int i = 0; i < n && position != *target; ++i) position = position->next;
    }
    list::spliceBefore(position, *source);
    freeFldList(source);
    return kSuccess;
}

int convertResultToAreas(LayoutResult& result, Fld** areas) {
    *areas = nullptr;
    Fld* made = nullptr;
    const Fld* head = result.blockFlds;
    for (Fld* field = head ? head->next : nullptr; field && field != head; field = field->next) {
        markLanguage(*field);
        const bool table = field->attr.areaType == kAreaTable || field->attr.classCode == kClassGroup;
        const bool added = table ? addTableArea(*field, result.inputFlds, &made)
                                 : addTextOrFigureArea(*field, result.inputFlds, &made);
        if (!added) {
            freeFldList(&made);
            return kOutOfMemory;
        }
    }
    *areas = made;
    return 0;
}

void deriveLayoutOptions(FldAttr& a) {
    // A table area with directionFlag3 1 overrides its own choices: layoutChoice2 counts only when
    // layoutChoice1 is set, else layoutOpt2 is 1. The other branch leaves noCellMerge as it was.
    if (a.areaType == kAreaTable && a.directionFlag3 == 1) {
        a.layoutOpt1 = 1;
        a.layoutOpt3 = 0;
        a.noCellMerge = 0;
        a.layoutOpt2 = a.layoutChoice1 != 0 ? a.layoutChoice2 : 1;
    } else {
        a.layoutOpt1 = a.layoutChoice1;
        a.layoutOpt2 = a.layoutChoice2;
        a.layoutOpt3 = static_cast<std::uint8_t>(a.layoutChoice3 & 0xFF);
    }
    a.multilingual = a.language == kLanguageEnglish ||
                     (a.language >= kLanguageFirstEuropean && a.language <= kLanguageLastMultilingual);
    a.userPatterns = libraryState().userPatterns;
}

}  // namespace ostrane
