// The walk of the narrow-pair passes, shared by horizontal and vertical
// lines: every run of undecided boxes between settled ones is scanned pair
// by pair; a pair is merged, its first box marked, or the run's clean flag
// cleared, as the direction's rules decide.
#pragma once

#include "recg.h"
#include "recognition/candidate.h"  // for mergeIntoGroup
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"

namespace ostrane {

// Rules must offer:
//   bool fits(const Recg* from, const Recg* to): from..to within the pair limit;
//   bool mergeWanted(d, f, u, h, v): u = d ∪ f, h the box after f and v = f ∪ h (both null when not built);
//   bool twoCharacters(d, f, u, bool clean, bool previousFitted);
//   bool marksTwoBoxRun(const Recg* first).
template <class Rules>
class PairScan {
public:
    PairScan(SegLine& seg, const Rules& rules, Recg* last) : seg_(seg), rules_(rules), last_(last) {}

    // Scans the run from first; 1, or the engine's result / -111.
    int run(Recg* first) {
        for (Recg* d = first; d != last_;) {
            if (Recg* beyond = pastCrowd(d)) {
                clean_ = false;
                if (beyond == last_) return 1;
                d = beyond;
                continue;
            }
            Recg* f = d->next;
            if (!rules_.fits(d, f)) {
                clean_ = false;
                previousFitted_ = false;
                d = f;
                continue;
            }
            Recg u{}, v{};
            if (const int r = readUnion(seg_, d, f, &u); r <= 0) return r;
            Recg* h = f != last_ && rules_.fits(f, f->next) ? f->next : nullptr;
            if (h != nullptr)
                if (const int r = readUnion(seg_, f, h, &v); r <= 0) return r;
            if (rules_.mergeWanted(d, f, &u, h, h != nullptr ? &v : nullptr)) {
                previousFitted_ = true;
                const bool wasLast = f == last_;
                Recg* merged = nullptr;
                if (const int r = mergeIntoGroup(&u, d, f, &merged); r <= 0) return r;
                if (wasLast) return 1;
                d = merged->next;
                continue;
            }
            if (rules_.twoCharacters(d, f, &u, clean_, previousFitted_))
                d->segMark = kSegNarrowPairFirst;
            else
                clean_ = false;
            previousFitted_ = true;
            d = f;
        }
        return 1;
    }

private:
    // The first box from d that no longer fits within the limit from d when
    // at least three boxes from d fit; else null.
    Recg* pastCrowd(Recg* d) const {
        int fitting = 0;
        Recg* r = d;
        for (; rules_.fits(d, r); r = r->next) {
            ++fitting;
            if (r == last_) return fitting >= 3 ? last_ : nullptr;
        }
        return fitting >= 3 ? r : nullptr;
    }

    SegLine& seg_;
    const Rules& rules_;
    Recg* last_;
    bool clean_ = true;
    bool previousFitted_ = true;  // no previous pair counts as fitted
};

// Runs the scan over every run of undecided boxes of the line; a two-box
// run only has its first box marked (80) when the rules allow.
template <class Rules>
int scanNarrowPairs(SegLine& seg, const Rules& rules) {
    Recg* head = seg.head();
    for (Recg* first = head->next; first != head;) {
        if (!isUndecided(first)) {
            first = first->next;
            continue;
        }
        Recg* last = first;
        int count = 1;
        while (last->next != head && isUndecided(last->next)) {
            last = last->next;
            ++count;
        }
        Recg* following = last->next;
        if (count == 2 && rules.marksTwoBoxRun(first)) first->segMark = kSegTwoBoxRunFirst;
        if (count >= 3) {
            PairScan<Rules> scan(seg, rules, last);
            if (const int r = scan.run(first); r <= 0) return r;
        }
        first = following;
    }
    return 1;
}

}  // namespace ostrane
