// Walking and relinking the circular area lists of the layout library (a
// head node whose next is the first area), and the 16-bit limit of image
// coordinates on the area-editing paths.
#pragma once

#include <algorithm>
#include <cstdint>

#include "fld.h"
#include "windef.h"  // for RECT

namespace varnel::picture {

// Image coordinates of areas pass through signed 16-bit values; a value
// beyond them is held at the limit rather than wrapped to the other sign.
inline int clampImage16(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
}

inline RECT clampRect16(const RECT& r) {
    return {clampImage16(r.left), clampImage16(r.top), clampImage16(r.right), clampImage16(r.bottom)};
}

template <typename Visit>
void forEachArea(Fld* head, Visit&& visit) {
    if (head == nullptr) return;
    for (Fld* area = head->next; area != nullptr && area != head;) {
        Fld* following = area->next;  // the visitor may unlink the area
        visit(area);
        area = following;
    }
}

inline int areaCount(Fld* head) {
    int count = 0;
    forEachArea(head, [&](Fld*) { ++count; });
    return count;
}

// 1-based position of area in the list; -1 when it is not there.
inline int areaPosition(Fld* head, const Fld* area) {
    if (area == nullptr) return -1;
    int position = 0;
    int found = -1;
    forEachArea(head, [&](Fld* f) {
        ++position;
        if (f == area) found = position;
    });
    return found;
}

// The n-th area (from 1); null for n <= 0 or past the end.
inline Fld* areaAt(Fld* head, int n) {
    if (n <= 0) return nullptr;
    Fld* found = nullptr;
    int position = 0;
    forEachArea(head, [&](Fld* f) {
        if (++position == n) found = f;
    });
    return found;
}

inline void unlinkNode(Fld* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = node->next = node;
}

inline void linkBefore(Fld* anchor, Fld* node) {
    node->prev = anchor->prev;
    node->next = anchor;
    anchor->prev->next = node;
    anchor->prev = node;
}

inline void linkAfter(Fld* anchor, Fld* node) { linkBefore(anchor->next, node); }

// True when inner lies strictly inside outer on every side.
inline bool isRectInside(const RECT& outer, const RECT& inner) {
    return inner.left > outer.left && inner.right < outer.right && inner.top > outer.top &&
           inner.bottom < outer.bottom;
}

}  // namespace varnel::picture
