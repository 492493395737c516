// Merging of the overlapping pieces of broken characters.
#include <algorithm>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "layout/components/outline_filters.h"

namespace ostrane {

namespace {

// The two overlap measures of pieces a and b (b to the right of a when they
// only touch): the stretch from b's left to a's right and from a's left to b's
// right. Both at least minSize and neither above maxSize: the pieces belong to
// one character.
bool mergeable(const Outline& a, const Outline& b, int minSize, int maxSize) {
    const int m = a.right - b.left + 1;
    const int o = b.right - a.left + 1;
    return m >= minSize && o >= minSize && std::max(m, o) <= maxSize;
}

// a takes b's rectangle, pixels and mark 1; b is released.
void absorb(Outline& a, Outline* b) {
    a.left = std::min(a.left, b->left);
    a.top = std::min(a.top, b->top);
    a.right = std::max(a.right, b->right);
    a.bottom = std::max(a.bottom, b->bottom);
    a.pixelCount += b->pixelCount;
    if (b->mark == 1) a.mark = 1;
    removeOutline(b);
}

// Later records that start no lower than a's bottom and reach down to it.
void mergeForward(Outline* head, Outline& a, int minSize, int maxSize) {
    for (Outline* b = a.next; b != head && b->top <= a.bottom;) {
        if (b->right >= a.left && a.right >= b->left && b->bottom >= a.top && mergeable(a, *b, minSize, maxSize)) {
            absorb(a, b);
            b = a.next;  // a has grown: look again from just after it
        } else {
            b = b->next;
        }
    }
}

// Earlier records that end no more than gap above a's top.
void mergeBackward(Outline* head, Outline& a, int gap, int minSize, int maxSize) {
    for (Outline* p = a.prev; p != head && a.top - p->bottom <= gap;) {
        if (p->right >= a.left && a.right >= p->left && p->bottom >= a.top && a.bottom >= p->top &&
            mergeable(a, *p, minSize, maxSize)) {
            absorb(a, p);
            p = a.prev;
        } else {
            p = p->prev;
        }
    }
}

}  // namespace

int mergeOverlappingOutlines(Outline* head, int gap, int minSize, int maxSize) {
    if (list::isEmpty(head)) return 0;
    for (Outline* a = head->next; a != head; a = a->next) {
        mergeForward(head, *a, minSize, maxSize);
        mergeBackward(head, *a, gap, minSize, maxSize);
    }
    sortOutlineByY(head);
    return countOutlines(head);
}

}  // namespace ostrane
