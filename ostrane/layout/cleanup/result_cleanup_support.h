// Rectangle tests and the list ending shared by the result clean-up passes
// and the merge of a drawn region. Rectangles are inclusive page pixels.
#pragma once

#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"  // for freeFldList
#include "fld.h"

namespace ostrane {

// Whether two rectangles share a pixel (edges included).
template <class A, class B>
bool rectsMeet(const A& a, const B& b) {
    return a.right >= b.left && a.left <= b.right && a.bottom >= b.top && a.top <= b.bottom;
}

// Whether inner lies inside outer (edges included).
template <class A, class B>
bool rectInside(const A& inner, const B& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// A list left without records is released and its pointer nulled.
inline void freeIfEmpty(Fld** list) {
    if (list::isEmpty(*list)) freeFldList(list);
}

}  // namespace ostrane
