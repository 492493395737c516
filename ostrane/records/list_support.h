// Creation, release and move steps shared by every record type's list
// operations, parameterised by how the type makes and releases its records.
#pragma once

#include "records/circular_list.h"
#include "records/status.h"

namespace ostrane::list {

// Appends a record from makeRecord, first making the head with makeHead when
// *list is null. Null when either cannot be made (a head already made stays).
template <class T, class MakeHead, class MakeRecord>
T* append(T** list, MakeHead makeHead, MakeRecord makeRecord) {
    if (*list == nullptr) {
        *list = makeHead();
        if (*list == nullptr) return nullptr;
    }
    T* record = makeRecord();
    if (record == nullptr) return nullptr;
    linkBefore(*list, record);
    return record;
}

// Releases every record, then the head, and nulls the pointer.
template <class T, class Release>
void release(T** list, Release releaseRecord) {
    if (list == nullptr || *list == nullptr) return;
    T* head = *list;
    for (T* record = head->next; record != head;) {
        T* following = record->next;
        releaseRecord(record);
        record = following;
    }
    releaseRecord(head);
    *list = nullptr;
}

// Unlinks and releases a record; returns its predecessor (null for null).
template <class T, class Release>
T* remove(T* record, Release releaseRecord) {
    if (record == nullptr) return nullptr;
    T* previous = record->prev;
    unlink(record);
    releaseRecord(record);
    return previous;
}

// Moves the records of *source to the end of *target, making the target head
// when needed, then releases the source head. A null source does nothing; when
// the target head cannot be made the source is left as it was.
template <class T, class MakeHead, class Release>
int move(T** source, T** target, MakeHead makeHead, Release releaseRecord) {
    if (*source == nullptr) return kSuccess;
    if (!isEmpty(*source)) {
        if (*target == nullptr) {
            *target = makeHead();
            if (*target == nullptr) return kOutOfMemory;
        }
        spliceBefore(*target, *source);
    }
    releaseRecord(*source);
    *source = nullptr;
    return kSuccess;
}

}  // namespace ostrane::list
