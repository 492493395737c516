/*
 * Keeps circular lists of ruled line segments in which a head record closes the ring and carries
 * no segment. Creating, freeing, counting and moving go to shared list templates, which get this
 * record's allocators. The filters walk the ring through removeWhere and take out the segments
 * that fail a length or slope test. The length filters finish with a sort, which also puts each
 * segment's ends in order; the slope filter leaves the order of the list as it was.
 */
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "records/ruled_line.h"
#include "records/list_support.h"
#include "records/record_alloc.h"

namespace ostrane {

namespace {

// Walks over a list start at head->next and stop on reaching the head again, so a new head has to
// be linked into an empty ring before use. A failed allocation is passed on as null.
RuledLineSegment* newRuledLineHead() {
    RuledLineSegment* head = allocRuledLine();
    if (head != nullptr) list::makeEmpty(head);
    return head;
}

template <class Drop>
void removeWhere(RuledLineSegment* head, Drop drop) {
    if (head == nullptr) return;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        // The loop steps on from the record removeRuledLine returns, so that has to be the one
        // before the removed record; with the one after it, a segment would go untested.
        if (drop(*s)) s = removeRuledLine(s);
    }
}

double degrees(double rise, double run) { return std::atan(rise / run) * 180.0 / std::numbers::pi; }

}  // namespace

RuledLineSegment* createRuledLine(RuledLineSegment** list) { return list::append(list, newRuledLineHead, allocRuledLine); }

RuledLineSegment* removeRuledLine(RuledLineSegment* segment) { return list::remove(segment, freeRuledLine); }

int freeRuledLineList(RuledLineSegment** list) {
    if (list == nullptr || *list == nullptr) return 0;
    list::release(list, freeRuledLine);
    return kSuccess;
}

int countRuledLines(const RuledLineSegment* head) { return list::count(head); }

int appendRuledLineList(RuledLineSegment** source, RuledLineSegment** destination) {
    return list::move(source, destination, newRuledLineHead, freeRuledLine);
}

// Both ends move by the same amount, so lengths, slopes and the sorted order stay as they were.
// Either list may be null.
void offsetRuledLineSet(RuledLineSet& set, std::int32_t dx, std::int32_t dy) {
    for (RuledLineSegment* head : {set.horizontal, set.vertical}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            s->x1 += dx;
            s->x2 += dx;
            s->y1 += dy;
            s->y2 += dy;
        }
    }
}

// Length counts both end pixels: x1 = 10 and x2 = 19 make 10, which stays when minLength is 10.
// The test needs x1 <= x2 on entry, because the ends are only put in order by the sort that
// follows.
void removeShortHorizontalRuledLines(RuledLineSegment* head, std::int32_t minLength) {
    removeWhere(head, [minLength](const RuledLineSegment& s) { return s.x2 - s.x1 + 1 < minLength; });
    sortHorizontalRuledLines(head);
}

void removeShortVerticalRuledLines(RuledLineSegment* head, std::int32_t minLength) {
    removeWhere(head, [minLength](const RuledLineSegment& s) { return s.y2 - s.y1 + 1 < minLength; });
    sortVerticalRuledLines(head);
}

// Slope is measured against the list's own axis, x for horizontal and y for vertical segments. An
// angle equal to the limit is kept, and so is a segment with no extent along its axis, for which
// the division has no meaning.
void removeSlantedRuledLines(RuledLineSet& set, double angle) {
    auto outside = [angle](double a) { return a < -angle || a > angle; };
    removeWhere(set.horizontal, [&](const RuledLineSegment& s) {
        return s.x1 != s.x2 && outside(degrees(s.y1 - s.y2, s.x1 - s.x2));
    });
    removeWhere(set.vertical, [&](const RuledLineSegment& s) {
        return s.y1 != s.y2 && outside(degrees(s.x1 - s.x2, s.y1 - s.y2));
    });
}

}  // namespace ostrane
