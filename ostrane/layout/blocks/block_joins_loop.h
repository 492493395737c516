// The visit shared by the block and line joins: each record of a list in turn
// grows by the records a judge accepts, the visit restarting at the first
// record after every join.
#pragma once

#include <algorithm>
#include <cstdint>

#include "records/outline.h"         // for sortOutlineByY
#include "records/status.h"          // for kSuccess, kOutOfMemory
#include "layout/layout_context.h"  // for LayoutRect
#include "layout/lines/strings_area.h"    // for rectOf, setRect, unite, moveMembersAndDelete

namespace ostrane::joins {

// What a judge says about one candidate.
enum class Visit { PassOver, Accept, End };

inline bool overlapsVertically(const LayoutRect& g, const Outline& c) { return c.top <= g.bottom && c.bottom >= g.top; }
inline bool overlapsHorizontally(const LayoutRect& g, const Outline& c) {
    return c.left <= g.right && c.right >= g.left;
}

// Some record of the list other than b and c overlaps the rectangle (inclusive).
inline bool anyOtherOutlineOverlaps(const Outline* head, const LayoutRect& rect, const Outline* b, const Outline* c) {
    if (head == nullptr) return false;
    for (const Outline* x = head->next; x != head; x = x->next) {
        if (x != b && x != c && overlaps(rect, *x)) return true;
    }
    return false;
}

// The gap between the group and c on their line, between their facing edges
// and over both their heights; its edges come reversed when the two overlap
// horizontally.
inline LayoutRect gapBetween(const LayoutRect& g, const Outline& c) {
    const std::int32_t top = std::min(g.top, c.top);
    const std::int32_t bottom = std::max(g.bottom, c.bottom);
    if (g.right < c.left) return {g.right, top, c.left, bottom};
    return {c.right, top, g.left, bottom};
}

// What runs on the record after each join by default: nothing.
struct NoFollowUp {
    int operator()(Outline&) const { return kSuccess; }
};

// judge(group, record, candidate) for every other record c of the list; an
// accepted candidate's members move to the end of the record's member list,
// the candidate is deleted and the group becomes the union. When the visit
// ends the record takes the group's rectangle and, when sortMembers is set and
// something joined, its members are sorted by top edge. followUp(record) runs
// after each join (the record's rectangle is still the one before the visit).
// Returns 1 or -111.
template <class Judge, class FollowUp = NoFollowUp>
int joinRecords(Outline* head, bool sortMembers, Judge judge, FollowUp followUp = {}) {
    if (head == nullptr) return kSuccess;
    for (Outline* b = head->next; b != head; b = b->next) {
        LayoutRect group = rectOf(*b);
        bool joined = false;
        for (Outline* c = head->next; c != head; c = c->next) {
            if (c == b) continue;
            const Visit visit = judge(group, *b, *c);
            if (visit == Visit::End) break;
            if (visit == Visit::PassOver) continue;
            const LayoutRect united = unite(group, *c);
            if (moveMembersAndDelete(c, b) == nullptr) {
                setRect(*b, group);  // the members moved so far stay inside the record
                return kOutOfMemory;
            }
            group = united;
            joined = true;
            if (followUp(*b) != kSuccess) {
                setRect(*b, group);
                return kOutOfMemory;
            }
            c = head;
        }
        setRect(*b, group);
        if (sortMembers && joined) sortOutlineByY(b->subOutlines);
    }
    return kSuccess;
}

}  // namespace ostrane::joins
