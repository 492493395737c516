/*
 * Regroups the boxes of a line by a bit mask, either fusing neighbours in place or hanging the
 * union of a group on its first box as an alternative. Both ways begin at the record after start
 * and stop at end, which is a border and not a box to work on. The horizontal and vertical
 * functions share one template walk and differ in the lambda they pass for the edges. A separate
 * pass thins out the alternative chains afterwards.
 */
#include "recognition/base_list.h"

#include <algorithm>

#include "records/circular_list.h"  // for list::unlink
#include "records/record_alloc.h"   // for newRecg, deleteRecg
#include "records/status.h"         // for kSuccess, kOutOfMemory
#include "recg.h"

namespace ostrane {

namespace {

bool sameRect(const Recg& a, const Recg& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

template <class Absorb>
int joinByMask(Recg* start, Recg* end, std::uint32_t mask, int count, Absorb absorb) {
    // Bits count the original boxes, because i advances on a join as well. With boxes A B C D,
    // mask 0b011 and count 3, A absorbs B at i = 0 and C at i = 1, and at i = 2 the walk moves on
    // to D.
    Recg* current = start->next;
    for (int i = 0; i < count && current != end; ++i) {
        if ((mask >> i) & 1u) {
            Recg* next = current->next;
            if (next == end) break;  // nothing left to absorb before end
            absorb(*current, *next);
            // Unlinking must come before the release: it makes current->next the following box,
            // which the next set bit absorbs.
            list::unlink(next);
            deleteRecg(next);
        } else {
            current = current->next;
        }
    }
    return kSuccess;
}

// Appends an alternative for boxes first..last unless the chain of first
// already offers one with the same extent along the line.
template <class SameExtent>
int offerGroup(Recg* first, Recg* last, SameExtent sameExtent) {
    Recg united{};
    united.left = first->left;
    united.top = first->top;
    united.right = first->right;
    united.bottom = first->bottom;
    // Starts at the second box, so first and last must differ; addAlternatives calls this for
    // groups of two or more.
    for (Recg* r = first->next;; r = r->next) {
        united.left = std::min(united.left, r->left);
        united.top = std::min(united.top, r->top);
        united.right = std::max(united.right, r->right);
        united.bottom = std::max(united.bottom, r->bottom);
        if (r == last) break;
    }
    // tail ends on the null link that closes the chain, so an empty chain and a long one are
    // extended the same way.
    Recg** tail = &first->alternatives;
    for (; *tail != nullptr; tail = &(*tail)->alternatives)
        if (sameExtent(**tail, united)) return kSuccess;
    Recg* alternative = newRecg();
    if (alternative == nullptr) return kOutOfMemory;
    alternative->left = united.left;
    alternative->top = united.top;
    alternative->right = united.right;
    alternative->bottom = united.bottom;
    alternative->segMark = kLatticeMark;
    // No box of the line links to the alternative through next or prev; its own next tells where
    // the line goes on when the group is taken as one character.
    alternative->next = last->next;
    *tail = alternative;
    return kSuccess;
}

template <class SameExtent>
int addAlternatives(Recg* start, Recg* end, std::uint32_t mask, int count, SameExtent sameExtent) {
    Recg* groupStart = start->next;
    Recg* r = groupStart;
    // Runs one position past the count bits so that the last group gets closed. With mask 0b1 and
    // count 1, box 0 joins at j = 0 and the group 0..1 is offered at j = 1.
    for (int j = 0; j <= count && r != end; ++j, r = r->next) {
        // Shifting a 32-bit mask by 32 or more is undefined, hence the test on j. The last box
        // before end joins nothing, which closes a group still open there.
        const bool joinsNext = j < 32 && ((mask >> j) & 1u) && r->next != end;
        if (joinsNext) continue;
        if (r != groupStart)
            if (const int result = offerGroup(groupStart, r, sameExtent); result != kSuccess) return result;
        groupStart = r->next;
    }
    return kSuccess;
}

}  // namespace


int remakeBaseListV(Recg* start, Recg* end, std::uint32_t mask, int count) {
    return joinByMask(start, end, mask, count, [](Recg& box, const Recg& next) {
        box.bottom = next.bottom;
        box.left = std::min(box.left, next.left);
        box.right = std::max(box.right, next.right);
    });
}

int addLatticeAlternatives(Recg* start, Recg* end, std::uint32_t mask, int count) {
    return addAlternatives(start, end, mask, count,
                           [](const Recg& a, const Recg& b) { return a.left == b.left && a.right == b.right; });
}

int addLatticeAlternativesV(Recg* start, Recg* end, std::uint32_t mask, int count) {
    return addAlternatives(start, end, mask, count,
                           [](const Recg& a, const Recg& b) { return a.top == b.top && a.bottom == b.bottom; });
}


int joinBaseBoxes(Recg* start, Recg* end, std::uint32_t mask, int count) {
    return joinByMask(start, end, mask, count, [](Recg& box, const Recg& next) {
        box.right = next.right;
        box.top = std::min(box.top, next.top);
        box.bottom = std::max(box.bottom, next.bottom);
    });
}

int removeRepeatedAlternatives(Recg* start, Recg* end) {
    for (Recg* box = start->next; box != end; box = box->next) {
        for (Recg* kept = box->alternatives; kept != nullptr; kept = kept->alternatives) {
            // Compares each kept alternative with the later ones, so the earliest of equals
            // survives. A chain R S R R becomes R S. After a removal link stays put, since it
            // already leads to the next candidate for removal.
            for (Recg** link = &kept->alternatives; *link != nullptr;) {
                if (sameRect(**link, *kept)) {
                    Recg* repeated = *link;
                    *link = repeated->alternatives;
                    deleteRecg(repeated);
                } else {
                    link = &(*link)->alternatives;
                }
            }
        }
    }
    return kSuccess;
}

}  // namespace ostrane
