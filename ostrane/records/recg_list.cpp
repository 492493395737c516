/*
 * Manages circular lists of Recg together with the alternatives that hang from single records. The
 * segMark of a record tells how its alternatives are linked, and so how they are released.
 * deleteRecg frees one record alone, so freeRecgList releases the alternatives in a first walk and
 * the list itself afterwards. Copies are made without alternatives, which leaves each set with one
 * owner.
 */
#include <cstring>

#include "records/layout_lists.h"
#include "records/list_support.h"
#include "records/record_alloc.h"
#include "recg.h"

namespace ostrane {

namespace {

// Segmentation marks that decide the shape of a record's alternatives.
constexpr std::int16_t kNoSegMark = -1;
constexpr std::int16_t kSegMarkRun = 60;
constexpr std::int16_t kSegMarkChain = 150;

Recg* newRecgHead() {
    Recg* head = newRecg();
    if (head == nullptr) return nullptr;
    list::makeEmpty(head);
    head->left = head->top = head->right = head->bottom = -1;
    head->segMark = kNoSegMark;
    return head;
}

Recg* newRecgRecord() {
    Recg* record = newRecg();
    if (record != nullptr) record->segMark = kNoSegMark;
    return record;
}

// Chain through alternatives links, ending at null or at the list head.
void freeRecgDp(const Recg* head, Recg* first) {
    while (first != nullptr && first != head) {
        // The link is read before the record is deleted, because it lies in the block that is
        // freed.
        Recg* following = first->alternatives;
        deleteRecg(first);
        first = following;
    }
}

// Run through next links that leads back to the owner.
void freeRecgF(Recg* first, Recg* owner) {
    // The walk begins at the second record of the run and ends at the owner or at null; first is
    // deleted after the loop, since its next link starts the walk.
    for (Recg* r = first->next; r != owner && r != nullptr;) {
        Recg* following = r->next;
        deleteRecg(r);
        r = following;
    }
    deleteRecg(first);
    owner->alternatives = nullptr;
}

void releaseAlternatives(const Recg* head, Recg* record) {
    if (record->alternatives == nullptr) return;
    // Marks -1 and 150 mean a chain through alternatives, mark 60 a run through next. Changing
    // segMark while alternatives are attached would send them down the wrong path.
    if (record->segMark == kNoSegMark || record->segMark == kSegMarkChain) {
        freeRecgDp(head, record->alternatives);
        record->alternatives = nullptr;
    } else if (record->segMark == kSegMarkRun) {
        freeRecgF(record->alternatives, record);
    }
}

int appendRecgCopies(const Recg* source, Recg** target) {
    if (source == nullptr) return kSuccess;
    for (const Recg* r = source->next; r != source; r = r->next) {
        if (appendRecgCopy(r, target) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

}  // namespace

Recg* createRecg(Recg** list) { return list::append(list, newRecgHead, newRecgRecord); }

Recg* freeRecgBp(Recg* record) { return list::remove(record, deleteRecg); }

void freeRecgList(Recg** list) {
    if (list == nullptr || *list == nullptr) return;
    Recg* head = *list;
    // This must come before list::release, after which the pointers to the alternatives are gone.
    for (Recg* r = head->next; r != head; r = r->next) releaseAlternatives(head, r);
    list::release(list, deleteRecg);
}

Recg* sortRecgByX(Recg* head) {
    list::insertionSort(head, [](const Recg& a, const Recg& b) { return a.left > b.left; });
    return head;
}

Recg* sortRecgByY(Recg* head) {
    list::insertionSort(head, [](const Recg& a, const Recg& b) { return a.top > b.top; });
    return head;
}

int appendRecgCopy(const Recg* record, Recg** list) {
    if (record == nullptr) return kSuccess;
    Recg* copy = createRecg(list);
    if (copy == nullptr) return kOutOfMemory;
    // The memcpy below overwrites the whole record, links included. The links that createRecg set
    // are kept here and put back, or the copy would point into the source list.
    Recg* const prev = copy->prev;
    Recg* const next = copy->next;
    std::memcpy(static_cast<void*>(copy), record, sizeof(Recg));
    copy->prev = prev;
    copy->next = next;
    copy->alternatives = nullptr;
    return kSuccess;
}

int copyRecgList(const Recg* source, Recg** target) {
    *target = nullptr;
    return appendRecgCopies(source, target);
}

int replaceRecgList(const Recg* source, Recg** target) {
    // The old target is released before source is read, so source must not be the same list as
    // *target.
    freeRecgList(target);
    return appendRecgCopies(source, target);
}

int addRecgList(Recg** source, Recg** target) { return list::move(source, target, newRecgHead, deleteRecg); }

}  // namespace ostrane

int ostrane::countRecgs(const Recg* head) { return ostrane::list::count(head); }
