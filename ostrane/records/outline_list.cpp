/*
 * Builds, filters, copies, splices and releases circular outline lists. Every walk starts at
 * head->next and stops on meeting the head again, so the head's own fields are not treated as a
 * record and an empty list is a head linked to itself. Records come from allocOutline and go back
 * through freeOutline, which in turn calls releaseOutlines for a record's sub-outlines, so
 * releasing nested lists recurses.
 */
#include "records/list_support.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/record_alloc.h"
#include "fld.h"

namespace ostrane {

namespace {

constexpr std::int16_t kUnclassified = -1;

// Head of createOutline and ensureOutlineList: class -1.
Outline* newClassifiedHead() {
    Outline* head = allocOutline();
    if (head == nullptr) return nullptr;
    list::makeEmpty(head);
    head->classCode = kUnclassified;
    return head;
}

// Head of appendOutlineList and resetOutlineList: all zero but its links.
Outline* newZeroHead() {
    Outline* head = allocOutline();
    if (head != nullptr) list::makeEmpty(head);
    return head;
}

Outline* newUnclassifiedRecord() {
    Outline* record = allocOutline();
    if (record != nullptr) record->classCode = kUnclassified;
    return record;
}

template <class Drop>
void removeWhere(Outline* head, Drop drop) {
    if (head == nullptr) return;
    for (Outline* r = head->next; r != head; r = r->next) {
        // removeOutline returns the predecessor, so r is again a live record or the head, and
        // r->next then reaches the record after the removed one. Keeping the old r would read a
        // freed link.
        if (drop(*r)) r = removeOutline(r);
    }
}

}  // namespace

Outline* createOutline(Outline** list) { return list::append(list, newClassifiedHead, newUnclassifiedRecord); }

Outline* removeOutline(Outline* record) { return list::remove(record, freeOutline); }

int ensureOutlineList(Outline** list) {
    if (*list != nullptr) return kSuccess;
    *list = newClassifiedHead();
    return *list != nullptr ? kSuccess : kOutOfMemory;
}

int resetOutlineList(Outline** list) {
    releaseOutlines(list);
    *list = newZeroHead();
    return *list != nullptr ? kSuccess : kOutOfMemory;
}

int insertOutlineListAfter(Outline** source, Outline* record) {
    if (record == nullptr || *source == nullptr) return kSuccess;
    // Placing the records before record->next puts them directly after record. When record is the
    // last one, that next is the head, and they land at the end of the list.
    list::spliceBefore(record->next, *source);
    // freeOutline does not follow prev or next, so this releases the head alone and the moved
    // records live on.
    freeOutline(*source);
    *source = nullptr;
    return kSuccess;
}

int copyOutlineList(const Outline* source, Outline** destination) {
    *destination = nullptr;
    if (source == nullptr) return kSuccess;
    for (const Outline* r = source->next; r != source; r = r->next) {
        Outline* copy = createOutline(destination);
        // The copies made so far stay in *destination, and the caller has to release them.
        if (copy == nullptr) return kOutOfMemory;
        // attached and subOutlines are left out and stay null from the zero-filled allocation,
        // because two records owning one block would release it twice.
        copy->left = r->left;
        copy->top = r->top;
        copy->right = r->right;
        copy->bottom = r->bottom;
        copy->classCode = r->classCode;
        copy->mark = r->mark;
        copy->pixelCount = r->pixelCount;
        copy->flag = r->flag;
    }
    return kSuccess;
}

void setOutlineClass(Outline* head, std::int16_t value) {
    if (head == nullptr) return;
    for (Outline* r = head->next; r != head; r = r->next) r->classCode = value;
}

void setOutlineMark(Outline* head, std::int16_t value) {
    if (head == nullptr) return;
    for (Outline* r = head->next; r != head; r = r->next) r->mark = value;
}

int keepMarkedOutlines(Outline** list, std::int16_t mark) {
    removeWhere(*list, [mark](const Outline& r) { return r.mark != mark; });
    const int left = countOutlines(*list);
    if (left == 0) releaseOutlines(list);
    return left;
}

void removeOutlinesCenteredIn(const OutlineRect& rect, Outline* head) {
    removeWhere(head, [&rect](const Outline& r) {
        // The halves are cut to whole pixels: edges 10 and 15 give centre 12, which still counts
        // as inside a rectangle whose right edge is 12.
        const std::int32_t cx = (r.left + r.right) / 2;
        const std::int32_t cy = (r.top + r.bottom) / 2;
        return cx >= rect.left && cx <= rect.right && cy >= rect.top && cy <= rect.bottom;
    });
}

void removeOutlinesOverlapping(const OutlineRect& rect, Outline* head) {
    removeWhere(head, [&rect](const Outline& r) {
        return r.bottom >= rect.top && rect.bottom >= r.top && r.right >= rect.left && rect.right >= r.left;
    });
}

void removeOutlinesInFldList(const Fld* fields, Outline* head) {
    if (fields == nullptr) return;
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        removeOutlinesCenteredIn({f->left, f->top, f->right, f->bottom}, head);
    }
}

}  // namespace ostrane

int ostrane::countOutlines(const Outline* head) { return ostrane::list::count(head); }

void ostrane::releaseOutlines(Outline** list) { ostrane::list::release(list, ostrane::freeOutline); }

int ostrane::appendOutlineList(Outline** source, Outline** destination) {
    return ostrane::list::move(source, destination, ostrane::newZeroHead, ostrane::freeOutline);
}
