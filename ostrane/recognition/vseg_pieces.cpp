#include "recognition/vseg_pieces.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "layout/vert_seg_params.h"
#include "recg.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_pair_scan.h"
#include "recognition/hseg_rules.h"

namespace ostrane {

namespace {

// Neighbours up to this many pixels taller than the limit still count as small.
constexpr int kNeighbourSlack = 2;

bool standsApartV(SegLine& seg, const Recg* box, const Recg* neighbour, int small) {
    if (heightOf(neighbour) >= small + kNeighbourSlack) return false;
    if (!isUndecided(neighbour)) return true;
    const int gap = neighbour->top > box->top ? neighbour->top - box->bottom + 1 : box->top - neighbour->bottom + 1;
    const int centres = std::abs((box->top + box->bottom) - (neighbour->top + neighbour->bottom)) / 2;
    return gap > seg.charGap() * vertSegParams[vSegPieceGapPercent] / 100 &&
           centres > seg.charPitch() * vertSegParams[vSegPieceCentrePercent] / 100;
}

// A merged pair must read below this multiple of the score limit; a pair
// is two characters when its union reads above it, the first box below 0.7
// and the second below 0.8 of the union's score, and the first box is taller
// than 40 % of the character height.
constexpr double kPairLimitFactor = 1.2;
constexpr double kTwoCharsFirstShare = 0.7;
constexpr double kTwoCharsSecondShare = 0.8;
constexpr int kTwoCharsLeastHeightPercent = 40;
// The first box of a two-box run is marked when shorter than 1.5 heights.
constexpr double kTwoBoxRunHeightFactor = 1.5;

// The vertical rules of the narrow-pair scan: no size check, no code exclusions.
struct VerticalPairRules {
    SegLine& seg;
    int reach;  // pair height limit

    bool fits(const Recg* from, const Recg* to) const { return to->bottom - from->top + 1 < reach; }

    bool mergeWanted(const Recg* d, const Recg* f, const Recg* u, const Recg*, const Recg* v) const {
        const int s = score(u);
        return s < kPairLimitFactor * seg.scoreLimit() && s < (v != nullptr ? score(v) : kSegNoScore) &&
               2 * s < score(d) + score(f);
    }

    bool twoCharacters(const Recg* d, const Recg* f, const Recg* u, bool clean, bool) const {
        const int s = score(u);
        return clean && isUndecided(d) && isUndecided(f) && s > kPairLimitFactor * seg.scoreLimit() &&
               score(d) < kTwoCharsFirstShare * s && score(f) < kTwoCharsSecondShare * s &&
               heightOf(d) * 100 > seg.charHeight() * kTwoCharsLeastHeightPercent;
    }

    bool marksTwoBoxRun(const Recg* first) const {
        return score(first) < seg.scoreLimit() && heightOf(first) < kTwoBoxRunHeightFactor * seg.charHeight();
    }
};

}  // namespace

int mergeNarrowPairsV(SegLine& seg) {
    return scanNarrowPairs(seg, VerticalPairRules{seg, seg.charHeight() * vertSegParams[vSegPairHeightPercent] / 100});
}

int markSmallPiecesV(SegLine& seg) {
    Recg* head = seg.head();
    const int small = seg.charHeight() * vertSegParams[vSegSmallHeightPercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || heightOf(box) >= small) continue;
        bool apart = true;
        for (const Recg* neighbour : {prevIn(head, box), nextIn(head, box)})
            if (neighbour != nullptr && !standsApartV(seg, box, neighbour, small)) apart = false;
        if (apart && score(box) < seg.scoreLimit()) box->segMark = kSegSettledSmall;
    }
    return 1;
}

int markNarrowPiecesV(SegLine& seg) {
    Recg* head = seg.head();
    const int narrow = seg.charHeight() * vertSegParams[vSegNarrowPiecePercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || heightOf(box) >= narrow || score(box) >= seg.scoreLimit()) continue;
        bool alone = true;
        for (const Recg* neighbour : {prevIn(head, box), nextIn(head, box)}) {
            if (neighbour == nullptr) continue;
            const int united = std::max(box->bottom, neighbour->bottom) - std::min(box->top, neighbour->top) + 1;
            if (isUndecided(neighbour) && united <= narrow) alone = false;
            if (heightOf(neighbour) - 2 >= narrow) alone = false;
        }
        if (alone) box->segMark = kSegSettledNarrow;
    }
    return 1;
}

}  // namespace ostrane
