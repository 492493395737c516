/*
 * Sorts lists of ruled line segments by position, in several orders. Apart from the sort by y sum,
 * each sort first swaps the ends of segments drawn backwards, since its keys or its callers count
 * on x1 <= x2 or y1 <= y2. Two sorts run as insertion sorts on the linked list and return nothing;
 * the others go through an array sort and hand back its result code, which callers should check.
 */
#include <utility>

#include "records/array_sort.h"
#include "records/ruled_line.h"

namespace ostrane {

namespace {

// x and y are swapped together, so a slanted segment keeps its slope and only its direction
// changes.
void swapEnds(RuledLineSegment& s) {
    std::swap(s.x1, s.x2);
    std::swap(s.y1, s.y2);
}

void normaliseHorizontal(RuledLineSegment* head) {
    if (head == nullptr) return;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        if (s->x1 > s->x2) swapEnds(*s);
    }
}

void normaliseVertical(RuledLineSegment* head) {
    if (head == nullptr) return;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        if (s->y1 > s->y2) swapEnds(*s);
    }
}

// The sum of both ends is twice the midpoint. Leaving it undivided keeps half pixels apart (3 and
// 4 give 7, 3 and 3 give 6), and 64 bits keep large coordinates from overflowing.
std::int64_t xSum(const RuledLineSegment& s) { return std::int64_t{s.x1} + s.x2; }
std::int64_t ySum(const RuledLineSegment& s) { return std::int64_t{s.y1} + s.y2; }

// Lexicographic "greater" of two keys: the record moves back past it.
template <class First, class Second>
auto greaterBy(First first, Second second) {
    return [=](const RuledLineSegment& earlier, const RuledLineSegment& s) {
        return first(earlier) > first(s) || (first(earlier) == first(s) && second(earlier) > second(s));
    };
}

}  // namespace

// Rows come first, by the height of the segment's middle, then left to right within equal heights.
// Equal pairs of keys answer false in greaterBy, so neither counts as greater.
void sortHorizontalRuledLines(RuledLineSegment* head) {
    normaliseHorizontal(head);
    list::insertionSort(head, greaterBy(ySum, xSum));
}

void sortVerticalRuledLines(RuledLineSegment* head) {
    normaliseVertical(head);
    list::insertionSort(head, greaterBy(xSum, ySum));
}

// x1 is the left end only after the normalising pass, so that pass has to come before the
// comparison on x1.
int sortHorizontalRuledLinesByX(RuledLineSegment* head) {
    normaliseHorizontal(head);
    return list::arraySortKeepingEquals(head, [](const RuledLineSegment& a, const RuledLineSegment& b) {
        return a.x1 < b.x1 || (a.x1 == b.x1 && a.y1 < b.y1);
    });
}

// Sums 10 and 11 both halve to 5, so the partition sees them as equal and the final pass puts 10
// before 11. That last test also answers true for equal sums.
int sortVerticalRuledLinesByMidY(RuledLineSegment* head) {
    normaliseVertical(head);
    // Partition by the midpoint, final pass by the sum: the two differ when a sum is odd.
    return list::arraySort(
        head, [](const RuledLineSegment& a, const RuledLineSegment& b) { return ySum(a) / 2 < ySum(b) / 2; },
        [](const RuledLineSegment& earlier, const RuledLineSegment& s) { return ySum(earlier) >= ySum(s); });
}

// The key y1 is the top end only once the ends are in order.
int sortVerticalRuledLinesByTop(RuledLineSegment* head) {
    normaliseVertical(head);
    return list::arraySortEqualsFirst(head, [](const RuledLineSegment& a, const RuledLineSegment& b) { return a.y1 < b.y1; });
}

// Needs no normalising, because the sum is the same whichever end comes first; the ends stay as
// drawn and the list may hold segments of either direction.
int sortRuledLinesByYSum(RuledLineSegment* head) {
    return list::arraySortEqualsFirst(head, [](const RuledLineSegment& a, const RuledLineSegment& b) { return ySum(a) < ySum(b); });
}

}  // namespace ostrane
