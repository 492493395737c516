#include <utility>

#include "records/array_sort.h"
#include "records/ruled_line.h"

namespace ostrane {

namespace {

void swapEnds(KeisenSegment& s) {
    std::swap(s.x1, s.x2);
    std::swap(s.y1, s.y2);
}

void normaliseHorizontal(KeisenSegment* head) {
    if (head == nullptr) return;
    for (KeisenSegment* s = head->next; s != head; s = s->next) {
        if (s->x1 > s->x2) swapEnds(*s);
    }
}

void normaliseVertical(KeisenSegment* head) {
    if (head == nullptr) return;
    for (KeisenSegment* s = head->next; s != head; s = s->next) {
        if (s->y1 > s->y2) swapEnds(*s);
    }
}

std::int64_t xSum(const KeisenSegment& s) { return std::int64_t{s.x1} + s.x2; }
std::int64_t ySum(const KeisenSegment& s) { return std::int64_t{s.y1} + s.y2; }

// Lexicographic "greater" of two keys: the record moves back past it.
template <class First, class Second>
auto greaterBy(First first, Second second) {
    return [=](const KeisenSegment& earlier, const KeisenSegment& s) {
        return first(earlier) > first(s) || (first(earlier) == first(s) && second(earlier) > second(s));
    };
}

}  // namespace

void sortHorizontalKeisen(KeisenSegment* head) {
    normaliseHorizontal(head);
    list::insertionSort(head, greaterBy(ySum, xSum));
}

void sortVerticalKeisen(KeisenSegment* head) {
    normaliseVertical(head);
    list::insertionSort(head, greaterBy(xSum, ySum));
}

int sortHorizontalKeisenByX(KeisenSegment* head) {
    normaliseHorizontal(head);
    return list::arraySortKeepingEquals(head, [](const KeisenSegment& a, const KeisenSegment& b) {
        return a.x1 < b.x1 || (a.x1 == b.x1 && a.y1 < b.y1);
    });
}

int sortVerticalKeisenByMidY(KeisenSegment* head) {
    normaliseVertical(head);
    // Partition by the midpoint, final pass by the sum: the two differ when a sum is odd.
    return list::arraySort(
        head, [](const KeisenSegment& a, const KeisenSegment& b) { return ySum(a) / 2 < ySum(b) / 2; },
        [](const KeisenSegment& earlier, const KeisenSegment& s) { return ySum(earlier) >= ySum(s); });
}

int sortVerticalKeisenByTop(KeisenSegment* head) {
    normaliseVertical(head);
    return list::arraySortEqualsFirst(head, [](const KeisenSegment& a, const KeisenSegment& b) { return a.y1 < b.y1; });
}

int sortKeisenByYSum(KeisenSegment* head) {
    return list::arraySortEqualsFirst(head, [](const KeisenSegment& a, const KeisenSegment& b) { return ySum(a) < ySum(b); });
}

}  // namespace ostrane
