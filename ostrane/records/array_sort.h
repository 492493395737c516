// The fixed array sort of outline and segment lists: a quicksort over a
// pointer array with an explicit stack of 32 ranges that leaves ranges of two
// elements unsorted, then one straight insertion pass. The order it gives to
// equal keys is part of the behaviour, so the procedure is kept exactly.
#pragma once

#include <cstddef>
#include <utility>

#include "records/circular_list.h"
#include "records/status.h"
#include "morvash.h"  // for MALLOC, FREE: the array comes from the record allocator

namespace ostrane::list {

namespace detail {

// Quicksort steps down to ranges of at most two elements. Pushing the larger
// part and working on the smaller keeps the stack within 32 ranges.
template <class T, class Before>
void partitionRanges(T** a, int n, Before before) {
    struct Range {
        int low, high;
    } stack[32];
    int depth = 0;
    int low = 0;
    int high = n - 1;
    for (;;) {
        while (high - low <= 1) {
            if (depth == 0) return;
            --depth;
            low = stack[depth].low;
            high = stack[depth].high;
        }
        const T* pivot = a[(low + high) / 2];
        int i = low;
        int j = high;
        for (;;) {
            while (before(*a[i], *pivot)) ++i;
            while (before(*pivot, *a[j])) --j;
            if (i >= j) break;
            std::swap(a[i], a[j]);
            ++i;
            --j;
        }
        const int leftSize = i - low;
        const int rightSize = high - j;
        if (leftSize > rightSize) {
            if (leftSize > 1) stack[depth++] = {low, i - 1};
            low = j + 1;
        } else {
            if (rightSize > 1) stack[depth++] = {j + 1, high};
            high = i - 1;
        }
    }
}

}  // namespace detail

// before(a, b): a sorts strictly before b by the partition key.
// shiftPast(earlier, element): in the final pass, earlier moves right past element.
// Returns kSuccess, or kOutOfMemory with the list unchanged.
template <class T, class Before, class ShiftPast>
int arraySort(T* head, Before before, ShiftPast shiftPast) {
    const int n = count(head);
    if (n < 2) return kSuccess;
    const std::size_t bytes = sizeof(T*) * static_cast<std::size_t>(n);
    auto** a = static_cast<T**>(MALLOC(bytes));
    if (a == nullptr) return kOutOfMemory;
    int k = 0;
    for (T* r = head->next; r != head; r = r->next) a[k++] = r;

    detail::partitionRanges(a, n, before);
    for (int m = 1; m < n; ++m) {
        T* element = a[m];
        int p = m - 1;
        while (p >= 0 && shiftPast(*a[p], *element)) {
            a[p + 1] = a[p];
            --p;
        }
        a[p + 1] = element;
    }
    makeEmpty(head);
    for (int m = 0; m < n; ++m) linkBefore(head, a[m]);
    FREE(a, bytes);
    return kSuccess;
}

// Final pass for orders with two keys: equal elements stay in place.
template <class T, class Before>
int arraySortKeepingEquals(T* head, Before before) {
    return arraySort(head, before, [&](const T& earlier, const T& element) { return before(element, earlier); });
}

// Final pass for one-key orders: an element lands before every earlier one with the same key.
template <class T, class Before>
int arraySortEqualsFirst(T* head, Before before) {
    return arraySort(head, before, [&](const T& earlier, const T& element) { return !before(earlier, element); });
}

}  // namespace ostrane::list
