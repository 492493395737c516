/*
 * Makes, numbers, sorts, copies and releases lists of fields, whose records may own lines,
 * recognition records, exclusions and cells. Creation makes the head on demand, so a caller can
 * start from a null pointer. Deep copying is recursive: appendFldCopy hands cells and exclusions
 * to replaceFldList, which comes back to appendFldCopy for each child field.
 */
#include <initializer_list>

#include "records/layout_lists.h"
#include "records/list_support.h"
#include "records/record_alloc.h"
#include "fld.h"
#include "layout_result.h"

namespace ostrane {

namespace {

// The head links to itself, so linking the first record in front of it needs no special case.
Fld* newFldHead() {
    Fld* head = allocFld();
    if (head != nullptr) list::makeEmpty(head);
    return head;
}

// Copies the fields between the links (rectangle, numbers, cell data, values,
// attributes) and leaves the four child lists empty.
void copyFlatFields(const Fld& from, Fld& to) {
    // The assignment below overwrites the links too; without these saved values the copy would
    // point into the source's list and drop out of its own.
    Fld* const prev = to.prev;
    Fld* const next = to.next;
    to = from;
    to.prev = prev;
    to.next = next;
    to.recgs = nullptr;
    to.lines = nullptr;
    to.cells = nullptr;
    to.exclusions = nullptr;
}

int appendFldCopies(const Fld* source, Fld** target) {
    if (source == nullptr) return kSuccess;
    for (const Fld* f = source->next; f != source; f = f->next) {
        if (appendFldCopy(f, target) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

}  // namespace

Fld* createFld(Fld** list) { return list::append(list, newFldHead, allocFld); }

Fld* removeFld(Fld* record) { return list::remove(record, freeFld); }

void freeFldList(Fld** list) { list::release(list, freeFld); }

void freeLayoutResult(LayoutResult& result) {
    freeFldList(&result.inputFlds);
    freeFldList(&result.blockFlds);
    freeFldList(&result.horzSeparators);
    freeFldList(&result.vertSeparators);
    freeFldList(&result.erasedLines);
}

Fld* setFieldNum(Fld* head) {
    if (head == nullptr) return nullptr;
    int order = 0;
    for (Fld* f = head->next; f != head; f = f->next) {
        f->order = ++order;
        f->column = -1;
    }
    return head;
}

Fld* sortFldByY(Fld* head) {
    list::insertionSort(head, [](const Fld& a, const Fld& b) { return a.top > b.top; });
    return head;
}

Fld* sortFldByX(Fld* head) {
    list::insertionSort(head, [](const Fld& a, const Fld& b) { return a.left > b.left; });
    return head;
}

Fld* sortFldByRightDesc(Fld* head) {
    // Smaller right edges move behind larger ones: 10, 30, 20 becomes 30, 20, 10.
    list::insertionSort(head, [](const Fld& a, const Fld& b) { return a.right < b.right; });
    return head;
}

// Sums in 64 bits: two edges near the i32 limit must not overflow.
Fld* sortFldByCenterX(Fld* head) {
    list::insertionSort(head, [](const Fld& a, const Fld& b) {
        return std::int64_t{a.left} + a.right > std::int64_t{b.left} + b.right;
    });
    return head;
}

Fld* sortFldByCenterY(Fld* head) {
    // Sums stand in for centres without halving: 10..13 (23) sorts after 10..12 (22), where halved
    // integers would tie at 11.
    list::insertionSort(head, [](const Fld& a, const Fld& b) {
        return std::int64_t{a.top} + a.bottom > std::int64_t{b.top} + b.bottom;
    });
    return head;
}

int copyFldList(const Fld* source, Fld** target) {
    *target = nullptr;
    if (source == nullptr) return kSuccess;
    for (const Fld* f = source->next; f != source; f = f->next) {
        Fld* copy = createFld(target);
        if (copy == nullptr) return kOutOfMemory;
        copyFlatFields(*f, *copy);
    }
    return kSuccess;
}

int appendFldCopy(const Fld* field, Fld** list) {
    if (field == nullptr) return kSuccess;
    Fld* copy = createFld(list);
    if (copy == nullptr) return kOutOfMemory;
    // This must come before the child copies: they first release what the copy's pointers hold,
    // which would be the source's own lists had the pointers not been nulled.
    copyFlatFields(*field, *copy);
    if (copyLineList(field->lines, &copy->lines) != kSuccess) return kOutOfMemory;
    if (replaceRecgList(field->recgs, &copy->recgs) != kSuccess) return kOutOfMemory;
    if (replaceFldList(field->exclusions, &copy->exclusions) != kSuccess) return kOutOfMemory;
    return replaceFldList(field->cells, &copy->cells);
}

int replaceFldList(const Fld* source, Fld** target) {
    // After the release *target is null, and an empty source leaves it so, without a head.
    freeFldList(target);
    return appendFldCopies(source, target);
}

int copyLayoutResult(const LayoutResult& source, LayoutResult& target) {
    // On failure the lists already handled hold new copies, the failing one is partial and the
    // later ones keep their old contents.
    for (auto list : {&LayoutResult::blockFlds, &LayoutResult::horzSeparators, &LayoutResult::vertSeparators,
                      &LayoutResult::erasedLines}) {
        if (replaceFldList(source.*list, &(target.*list)) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int addFldList(Fld** source, Fld** target) { return list::move(source, target, newFldHead, freeFld); }

}  // namespace ostrane

int ostrane::countFlds(const Fld* head) { return ostrane::list::count(head); }
