/*
 * Orders outline lists by edges or centres through two families of sorts. The insertion sorts pass
 * a strict "greater" test, so records with equal keys are not exchanged; the array sorts pass a
 * "goes before" test and return a status, since they can run short of memory.
 */
#include "records/array_sort.h"
#include "records/outline.h"

namespace ostrane {

namespace {

// Sums of two edges in 64 bits, so that keys never overflow.
std::int64_t centerX2(const Outline& r) { return std::int64_t{r.left} + r.right; }
// Leaving the sum unhalved keeps half pixels apart: edges 10 and 15 give 25, edges 10 and 14 give
// 24, though both would halve to 12.
std::int64_t centerY2(const Outline& r) { return std::int64_t{r.top} + r.bottom; }

}  // namespace

Outline* sortOutlineByX(Outline* head) {
    list::insertionSort(head, [](const Outline& a, const Outline& b) { return a.left > b.left; });
    return head;
}

Outline* sortOutlineByY(Outline* head) {
    list::insertionSort(head, [](const Outline& a, const Outline& b) { return a.top > b.top; });
    return head;
}

Outline* sortOutlineByCenterX(Outline* head) {
    list::insertionSort(head, [](const Outline& a, const Outline& b) { return centerX2(a) > centerX2(b); });
    return head;
}

Outline* sortOutlineByCenterY(Outline* head) {
    list::insertionSort(head, [](const Outline& a, const Outline& b) { return centerY2(a) > centerY2(b); });
    return head;
}

int qsortOutlineByXY(Outline* head) {
    return list::arraySortKeepingEquals(head, [](const Outline& a, const Outline& b) {
        return a.left < b.left || (a.left == b.left && a.top < b.top);
    });
}

int qsortOutlineByY(Outline* head) {
    return list::arraySortEqualsFirst(head, [](const Outline& a, const Outline& b) { return a.top < b.top; });
}

int qsortOutlineByYX(Outline* head) {
    return list::arraySortKeepingEquals(head, [](const Outline& a, const Outline& b) {
        return a.top < b.top || (a.top == b.top && a.left < b.left);
    });
}

int sortOutlineList(Outline* head) {
    return list::arraySortEqualsFirst(head, [](const Outline& a, const Outline& b) { return a.right > b.right; });
}

int qsortOutlineByRightY(Outline* head) {
    // A record with right 90 and top 40 goes before one with right 80 and top 10; between two with
    // right 90, the smaller top goes first.
    return list::arraySortKeepingEquals(head, [](const Outline& a, const Outline& b) {
        return a.right > b.right || (a.right == b.right && a.top < b.top);
    });
}

}  // namespace ostrane
