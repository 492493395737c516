#include <cmath>
#include <initializer_list>
#include <numbers>

#include "records/ruled_line.h"
#include "records/list_support.h"
#include "records/record_alloc.h"

namespace ostrane {

namespace {

KeisenSegment* newKeisenHead() {
    KeisenSegment* head = allocKeisen();
    if (head != nullptr) list::makeEmpty(head);
    return head;
}

template <class Drop>
void removeWhere(KeisenSegment* head, Drop drop) {
    if (head == nullptr) return;
    for (KeisenSegment* s = head->next; s != head; s = s->next) {
        if (drop(*s)) s = removeKeisen(s);
    }
}

double degrees(double rise, double run) { return std::atan(rise / run) * 180.0 / std::numbers::pi; }

}  // namespace

KeisenSegment* createKeisen(KeisenSegment** list) { return list::append(list, newKeisenHead, allocKeisen); }

KeisenSegment* removeKeisen(KeisenSegment* segment) { return list::remove(segment, freeKeisen); }

int freeKeisenList(KeisenSegment** list) {
    if (list == nullptr || *list == nullptr) return 0;
    list::release(list, freeKeisen);
    return kSuccess;
}

int numberOfKeisen(const KeisenSegment* head) { return list::count(head); }

int appendKeisenList(KeisenSegment** source, KeisenSegment** destination) {
    return list::move(source, destination, newKeisenHead, freeKeisen);
}

void offsetKeisenSet(KeisenSet& set, std::int32_t dx, std::int32_t dy) {
    for (KeisenSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (KeisenSegment* s = head->next; s != head; s = s->next) {
            s->x1 += dx;
            s->x2 += dx;
            s->y1 += dy;
            s->y2 += dy;
        }
    }
}

void removeShortHorizontalKeisen(KeisenSegment* head, std::int32_t minLength) {
    removeWhere(head, [minLength](const KeisenSegment& s) { return s.x2 - s.x1 + 1 < minLength; });
    sortHorizontalKeisen(head);
}

void removeShortVerticalKeisen(KeisenSegment* head, std::int32_t minLength) {
    removeWhere(head, [minLength](const KeisenSegment& s) { return s.y2 - s.y1 + 1 < minLength; });
    sortVerticalKeisen(head);
}

void removeSlantedKeisen(KeisenSet& set, double angle) {
    auto outside = [angle](double a) { return a < -angle || a > angle; };
    removeWhere(set.horizontal, [&](const KeisenSegment& s) {
        return s.x1 != s.x2 && outside(degrees(s.y1 - s.y2, s.x1 - s.x2));
    });
    removeWhere(set.vertical, [&](const KeisenSegment& s) {
        return s.y1 != s.y2 && outside(degrees(s.x1 - s.x2, s.y1 - s.y2));
    });
}

}  // namespace ostrane
