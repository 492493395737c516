// The list form every record type shares: a circular, doubly linked list with
// a head record of the record's own type that is never counted. These verbs
// relink only; allocation and release belong to each record type.
#pragma once

namespace ostrane::list {

template <class T>
void makeEmpty(T* head) {
    head->prev = head;
    head->next = head;
}

template <class T>
bool isEmpty(const T* head) {
    return head == nullptr || head->next == head;
}

// Links record in front of position (at the end of the list when position is the head).
template <class T>
void linkBefore(T* position, T* record) {
    record->prev = position->prev;
    record->next = position;
    position->prev->next = record;
    position->prev = record;
}

template <class T>
void linkAfter(T* position, T* record) {
    linkBefore(position->next, record);
}

template <class T>
void unlink(T* record) {
    record->prev->next = record->next;
    record->next->prev = record->prev;
}

template <class T>
int count(const T* head) {
    if (head == nullptr) return 0;
    int n = 0;
    for (const T* r = head->next; r != head; r = r->next) ++n;
    return n;
}

// Moves every record of the list headed by source, in order, in front of
// position; source is left empty.
template <class T>
void spliceBefore(T* position, T* source) {
    if (isEmpty(source)) return;
    T* first = source->next;
    T* last = source->prev;
    first->prev = position->prev;
    position->prev->next = first;
    last->next = position;
    position->prev = last;
    makeEmpty(source);
}

// Stable insertion sort by relinking: each record moves back past every
// earlier record that mustFollow(earlier, record) says belongs behind it, so
// records with equal keys keep their order.
template <class T, class MustFollow>
void insertionSort(T* head, MustFollow mustFollow) {
    if (head == nullptr) return;
    for (T* record = head->next->next; record != head;) {
        T* following = record->next;
        T* position = record->prev;
        while (position != head && mustFollow(*position, *record)) position = position->prev;
        if (position != record->prev) {
            unlink(record);
            linkAfter(position, record);
        }
        record = following;
    }
}

}  // namespace ostrane::list
