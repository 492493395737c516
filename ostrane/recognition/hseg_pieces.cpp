/*
 * Deals with the undecided boxes of a horizontal line that are small against its estimated
 * character width: those standing alone are settled, and close neighbours are joined or marked as
 * a pair. The passes pass work on through the box list and segMark, so a box settled by one ends a
 * run for the next. Their limits are shares of the line's width, gap, pitch and score limit, so
 * the measures must be estimated first. Lower scores are better readings.
 */
#include "recognition/hseg_pieces.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "fld_line.h"
#include "recg.h"
#include "recognition/engine_calls.h"
#include "recognition/horz_seg_params.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_pair_scan.h"
#include "recognition/hseg_rules.h"

namespace ostrane {

namespace {

// Size tolerances of the pieces passes (percent).
constexpr int kPieceSizeTolerance = 30;
constexpr int kPairSizeTolerance = 20;
// A merged narrow pair must read below this share of the score limit.
constexpr double kPairMergeLimitFactor = 0.8;
// A pair is two characters when its union reads above 1.4 S, the first box
// below 0.6 and the second below 0.8 of the union's score, and the first
// box is wider than 20 % of the character width.
constexpr double kTwoCharsUnionFactor = 1.4;
constexpr double kTwoCharsFirstShare = 0.6;
constexpr double kTwoCharsSecondShare = 0.8;
constexpr int kTwoCharsLeastWidthPercent = 20;

int standardWidth(const Recg* box) { return engineCalls().getStdWidth(code(box), widthOf(box)); }

// Codes a merged narrow pair may not be read as (circled and roman numerals).
bool isNumberSymbol(std::uint16_t c) { return inRange(c, 0x8740, 0x876C); }
// Punctuation that never opens a pair of two characters.
bool isPairPunct(std::uint16_t c) {
    return inRange(c, 0x8141, 0x8145) || inRange(c, 0x814A, 0x814F) || inRange(c, 0x8165, 0x8168);
}

// A settled neighbour can no longer claim the box, so it counts as apart at any distance. For box
// 10..19 and neighbour 24..33 the gap is 24 - 19 + 1 = 6 and the centres lie |29 - 57| / 2 = 14
// apart.
bool standsApart(SegLine& seg, const Recg* box, const Recg* neighbour, int small) {
    if (!isUndecided(neighbour)) return true;
    const int gap = neighbour->left > box->left ? neighbour->left - box->right + 1 : box->left - neighbour->right + 1;
    const int centres = std::abs((box->left + box->right) - (neighbour->left + neighbour->right)) / 2;
    return gap > seg.charGap() * horzSegParams[hSegPieceGapPercent] / 100 &&
           centres > seg.charPitch() * horzSegParams[hSegPieceCentrePercent] / 100 && standardWidth(neighbour) < small;
}

}  // namespace

int markSmallPieces(SegLine& seg) {
    Recg* head = seg.head();
    const int small = seg.charWidth() * horzSegParams[hSegSmallWidthPercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || standardWidth(box) >= small) continue;
        Recg* prev = prevIn(head, box);
        Recg* next = nextIn(head, box);
        if (prev != nullptr && !standsApart(seg, box, prev, small)) continue;
        if (next != nullptr && !standsApart(seg, box, next, small)) continue;
        // Between two neighbours the test is stricter: both must be small even when settled, which
        // standsApart does not check.
        if (prev != nullptr && next != nullptr &&
            (standardWidth(prev) >= small || standardWidth(next) >= small ||
             !engineCalls().chkCharSize(box, seg.line, kPieceSizeTolerance)))
            continue;
        // The mark takes effect at once: the next box to the right sees this one as a settled
        // neighbour.
        if (score(box) < seg.scoreLimit()) box->segMark = kSegSettledSmall;
    }
    return 1;
}

int markNarrowPieces(SegLine& seg) {
    Recg* head = seg.head();
    const int narrow = seg.charWidth() * horzSegParams[hSegNarrowPiecePercent] / 100;
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || standardWidth(box) >= narrow || score(box) >= seg.scoreLimit()) continue;
        bool alone = true;
        for (Recg* neighbour : {prevIn(head, box), nextIn(head, box)}) {
            if (neighbour == nullptr) continue;
            const int united = std::max(box->right, neighbour->right) - std::min(box->left, neighbour->left) + 1;
            // With narrow = 20, box 10..17 and neighbour 20..28 span 19, so they may still be one
            // character and the box stays open.
            if (isUndecided(neighbour) && united <= narrow) alone = false;
            // This applies to settled neighbours too; with narrow = 20 a neighbour 22 wide blocks,
            // one 21 wide does not.
            if (widthOf(neighbour) - 2 >= narrow) alone = false;
        }
        if (alone) box->segMark = kSegSettledNarrow;
    }
    return 1;
}

namespace {

// The horizontal rules of the narrow-pair scan.
struct HorizontalPairRules {
    SegLine& seg;
    int reach;  // pair width limit

    bool fits(const Recg* from, const Recg* to) const { return to->right - from->left + 1 < reach; }

    // Weighs d+f followed by h against d followed by f+h. With a limit of 1100 and scores d 900, f
    // 1000, u 600, h 500, v 800, the score tests pass: 600 < 880, 1100 < 1700 and 1200 < 1900.
    bool mergeWanted(const Recg* d, const Recg* f, const Recg* u, const Recg* h, const Recg* v) const {
        const int s = score(u);
        const int afterU = h != nullptr ? score(h) : 0;
        const int afterD = v != nullptr ? score(v) : kSegNoScore;
        return s < kPairMergeLimitFactor * seg.scoreLimit() && s + afterU < score(d) + afterD &&
               2 * s < score(d) + score(f) && engineCalls().chkCharSize(u, seg.line, kPairSizeTolerance) &&
               !isNumberSymbol(code(u)) && !(isFullwidthLetter(code(d)) && isFullwidthLetter(code(f)));
    }

    // With a limit of 1100, a union at 1600 passes 1540, and d must then read below 960 and f
    // below 1280. A refusal clears the scan's clean flag, so no later pair of that run is marked.
    bool twoCharacters(const Recg* d, const Recg* f, const Recg* u, bool clean, bool previousFitted) const {
        const int s = score(u);
        return clean && previousFitted && isUndecided(d) && isUndecided(f) && score(d) < seg.scoreLimit() &&
               s > kTwoCharsUnionFactor * seg.scoreLimit() && score(d) < kTwoCharsFirstShare * s &&
               score(f) < kTwoCharsSecondShare * s && widthOf(d) * 100 > seg.charWidth() * kTwoCharsLeastWidthPercent &&
               !isPairPunct(code(d));
    }

    bool marksTwoBoxRun(const Recg* first) const { return score(first) < seg.scoreLimit(); }
};

}  // namespace

int mergeNarrowPairs(SegLine& seg) {
    return scanNarrowPairs(seg, HorizontalPairRules{seg, seg.charWidth() * horzSegParams[hSegSmallWidthPercent] / 100});
}

}  // namespace ostrane
