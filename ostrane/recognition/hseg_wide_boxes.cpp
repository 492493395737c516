/*
 * Replaces wide or poorly read boxes of a horizontal line by smaller pieces chosen by recognition
 * score, where lower is better. Three passes walk the circular box list, whose head is no box
 * itself. The wide-box pass first asks whether a box deserves splitting, then builds up to two
 * candidate splits and takes one only if its mean beats the box's score; the other two passes
 * replace without that comparison. A replacement changes the list under the walk, so each pass
 * goes on from the box the replacement returns. A result of 0 or less ends a pass, and boxes
 * replaced before it stay replaced.
 */
#include "recognition/hseg_wide_boxes.h"

#include <optional>
#include <vector>

#include "fld_line.h"
#include "recg.h"
#include "recognition/candidate.h"  // for replaceBoxByPiecesSorted, reverseRecgList
#include "recognition/cut_positions.h"
#include "recognition/engine_calls.h"
#include "recognition/horz_seg_params.h"
#include "recognition/hseg_context.h"
#include "recognition/hseg_rules.h"
#include "recognition/hseg_splits.h"

namespace ostrane {

namespace {

// Character widths below this (pixels) are too small to split by.
constexpr int kLeastSplitWidth = 10;
// The tolerance is half the width, or 70 % of it while the pitch is unsettled.
constexpr int kUnsettledTolerancePercent = 70;
// Widths of a box that is split, of the character width.
constexpr double kWideBoxFactor = 1.6;
constexpr double kNarrowBoxFactor = 0.7;
// Neighbours of this share of the width or less keep a box between letters whole.
constexpr double kNarrowLetterFactor = 0.6;
constexpr int kNeighbourTolerance = 20;
// Also applied to the near neighbour, where failing the check leads to the merge split.
constexpr int kFarNeighbourTolerance = 30;
// European split: boxes wider than this share of the width; windows of
// half the width, a fifth of the width either side.
constexpr double kEuropeanLeastWidthFactor = 0.6;
constexpr char kLeftHalf = 'L';
constexpr char kRightHalf = 'R';

int standardWidth(const Recg* box) { return engineCalls().getStdWidth(code(box), widthOf(box)); }

bool isLetterOrDigit(const Recg* box) { return isFullwidthLetter(code(box)) || isFullwidthDigit(code(box)); }

// Whether box x is worth splitting at all.
bool wantsSplit(SegLine& seg, Recg* x, Recg* prev, Recg* next, SplitDirection direction) {
    const EngineCalls& engine = engineCalls();
    const int w = seg.charWidth();
    const int limit = seg.scoreLimit();
    const int width = widthOf(x);
    const int prevStd = prev != nullptr ? standardWidth(prev) : 2 * w;
    const int nextStd = next != nullptr ? standardWidth(next) : 2 * w;
    if (prev != nullptr && next != nullptr && isFullwidthLetter(code(prev)) && isFullwidthLetter(code(next)) &&
        (prevStd <= kNarrowLetterFactor * w || nextStd <= kNarrowLetterFactor * w))
        return false;
    // A box that already reads well needs real width to be split: with w = 40, it must be at least
    // 64 pixels wide.
    if (score(x) < limit) return width >= kWideBoxFactor * w;
    // A poorly read box this narrow is split only when the neighbour on the starting side is a
    // radical half facing it, since a piece cut there may complete that character. With w = 40, a
    // box of 25 pixels comes here, one of 30 does not.
    if (width < kNarrowBoxFactor * w) {
        if (direction == kSplitFromRight) return next != nullptr && engine.isHorizontalRadical(code(next), kRightHalf);
        return prev != nullptr && engine.isHorizontalRadical(code(prev), kLeftHalf);
    }
    // A middling box stays whole between two neighbours that read well, fit the line and are
    // neither letters nor digits. At either end of the line this exemption cannot apply.
    if (width < kWideBoxFactor * w && prev != nullptr && next != nullptr) {
        auto steady = [&](const Recg* n) {
            return score(n) < limit && engine.chkCharHSize(n, seg.line, kNeighbourTolerance) && !isLetterOrDigit(n);
        };
        if (steady(prev) && steady(next)) return false;
    }
    return true;
}

// The list must not be null; its head carries no piece and is left out of the sum.
long scoreSum(const Recg* list) {
    long sum = 0;
    for (const Recg* r = list->next; r != list; r = r->next) sum += score(r);
    return sum;
}

// Mean score of the plain split's pieces, counting the far neighbour merged
// with the adjacent piece when that reads better.
int planMean(SegLine& seg, const SplitPieces& q, Recg* far, SplitDirection direction, int* mean) {
    *mean = kSegNoScore;
    if (q.list == nullptr) return 1;
    long sum = scoreSum(q.list);
    *mean = static_cast<int>(sum / q.count);
    // A far neighbour that passes the size check is taken as complete, so the plain mean stands.
    if (far == nullptr || engineCalls().chkCharHSize(far, seg.line, kFarNeighbourTolerance)) return 1;
    // Relies on the pieces running left to right, so splits from the right must be reversed before
    // this call.
    const Recg* adjacent = direction == kSplitFromLeft ? q.list->prev : q.list->next;
    Recg united{};
    if (const int r = readUnion(seg, adjacent, far, &united); r <= 0) return r;
    // Only the estimate changes; no boxes are merged. Three pieces summing to 2400 have mean 800;
    // if the adjacent piece scores 900 and its union 600, the mean becomes 2100 / 3 = 700.
    if (score(&united) < score(adjacent)) *mean = static_cast<int>((sum + score(&united) - score(adjacent)) / q.count);
    return 1;
}

// Splits box x when one of its splits reads better; *resume is where the
// walk continues.
int splitWideBox(SegLine& seg, Recg* x, SplitDirection direction, int limit, Recg** resume) {
    Recg* head = seg.head();
    Recg* prev = prevIn(head, x);
    Recg* next = nextIn(head, x);
    const int w = seg.charWidth();
    // With w = 40 the tolerance is 20 pixels, or 28 / 2 = 14 while the pitch is unsettled.
    const int tolerance = (seg.measure(kLineUnsettledPitch) == 1 ? w * kUnsettledTolerancePercent / 100 : w) / 2;
    const SplitSettings settings{limit, w, w, tolerance, false};
    const EngineCalls& engine = engineCalls();
    Recg* near = direction == kSplitFromLeft ? prev : next;
    Recg* far = direction == kSplitFromLeft ? next : prev;
    // meanValue has no initial value, so m's may be read only once m.list is set.
    SplitPieces q, m;
    // The directions are not mirror images: the split from the left can keep a poor rest that
    // reads acceptably with the next box, while the one from the right, without fallback, drops
    // its pieces only over a punctuation rest.
    int r = direction == kSplitFromLeft ? splitFromLeft(seg, x, next, settings, &q)
                                        : splitByPitchFromRight(seg, x, settings, &q);
    if (r <= 0) return r;
    // The merge split is tried only when the near neighbour looks incomplete or the plain split
    // found nothing.
    if (near != nullptr && (!engine.chkCharHSize(near, seg.line, kFarNeighbourTolerance) || q.list == nullptr)) {
        r = direction == kSplitFromLeft ? splitWithPrevMerge(seg, x, near, settings, &m)
                                        : splitWithNextMerge(seg, x, near, settings, &m);
        if (r <= 0) return dropPieces(&q), r;
    }
    if (direction == kSplitFromRight) {
        if (q.list != nullptr) reverseRecgList(q.list);
        if (m.list != nullptr) reverseRecgList(m.list);
    }
    int g = kSegNoScore;
    if (r = planMean(seg, q, far, direction, &g); r <= 0) return dropPieces(&q), dropPieces(&m), r;
    const int k = m.list != nullptr ? m.meanValue : kSegNoScore;
    SplitPieces* chosen = nullptr;
    // One mean below the box's own score is enough, and the lower mean wins, a tie going to the
    // merge split. With the box at 900, g = 850 and k = 820, m is chosen.
    if (g < score(x) || k < score(x)) chosen = g < k ? &q : &m;
    if (chosen != nullptr) *resume = replaceBoxByPiecesSorted(x, &chosen->list, head);
    dropPieces(&q);
    dropPieces(&m);
    return 1;
}

}  // namespace

// limit bounds the pieces' scores, while the choice of boxes to split uses the line's own
// scoreLimit().
int splitWideBoxes(SegLine& seg, SplitDirection direction, int limit) {
    if (seg.charWidth() < kLeastSplitWidth) return 1;
    Recg* head = seg.head();
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || !wantsSplit(seg, box, prevIn(head, box), nextIn(head, box), direction)) continue;
        Recg* resume = box;
        if (const int r = splitWideBox(seg, box, direction, limit, &resume); r <= 0) return r;
        box = resume;
    }
    return 1;
}

int splitHalfPitch(SegLine& seg, SplitDirection direction, int limit) {
    const int w = seg.charWidth();
    if (w < kLeastSplitWidth) return 1;
    // Steps are half a width, and fallback lets the walk pass a window without a piece. It also
    // drops the whole split when the rest scores at the limit or above, so every piece returned
    // reads below limit.
    const SplitSettings settings{limit, w, w / 2, (w * horzSegParams[hSegHalfPitchTolerancePercent] / 100) / 2, true};
    const int leastWidth = (w * horzSegParams[hSegHalfPitchWidthPercent] / 100) / 2;
    Recg* head = seg.head();
    for (Recg* box = head->next; box != head; box = box->next) {
        if (!isUndecided(box) || score(box) < seg.scoreLimit() || widthOf(box) <= leastWidth) continue;
        SplitPieces pieces;
        const int r = direction == kSplitFromLeft ? splitByPitchFromLeft(seg, box, settings, &pieces)
                                                  : splitByPitchFromRight(seg, box, settings, &pieces);
        if (r <= 0) return r;
        // Nothing usable was found, so the box stays as it is.
        if (pieces.list == nullptr) continue;
        if (direction == kSplitFromRight) reverseRecgList(pieces.list);
        box = replaceBoxByPiecesSorted(box, &pieces.list, head);
        dropPieces(&pieces);
    }
    return 1;
}

namespace {

// Cuts one box of European text into pieces about half a width wide.
int splitEuropeanBox(SegLine& seg, Recg* box, Recg** resume) {
    const int w = seg.charWidth();
    const int limit = seg.scoreLimit();
    const std::vector<int> cuts = findCutPositions(seg.image, box, w / 2);
    SplitPieces pieces{nullptr, kSegNoScore, 0};
    int x = box->left;
    bool lastWindow = false;
    for (int centre = x + w / 2; centre <= box->right && !lastWindow;) {
        std::optional<Recg> best;
        for (int cut : cuts) {
            // Both ends are excluded: with w = 40 and x = 100 the centre is 120 and cuts 113 to
            // 127 qualify.
            if (cut <= centre - w / 5 || cut >= centre + w / 5) continue;
            Recg piece{};
            if (const int r = readRect(seg, x, box->top, cut, box->bottom, &piece); r <= 0)
                return dropPieces(&pieces), r;
            if (!best || score(&piece) < score(&*best)) best = piece;
            // A poor reading ends the search, but the best piece so far, possibly this one, is
            // still kept; what lies beyond it becomes the rest.
            if (score(&piece) >= limit) {
                lastWindow = true;
                break;
            }
        }
        if (!best) {
            // One more try a whole width on; the walk ends after it.
            if (centre != x + w / 2) break;
            centre = x + w;
            lastWindow = true;
            continue;
        }
        if (const int r = appendSplitPiece(*best, &pieces); r <= 0) return dropPieces(&pieces), r;
        x = best->right + 1;
        centre = x + w / 2;
    }
    // Either there is nothing to put in the box's place, or the last piece reached its right edge
    // and leaves no rest.
    if (pieces.list == nullptr || x > box->right) {
        if (pieces.list != nullptr) *resume = replaceBoxByPiecesSorted(box, &pieces.list, seg.head());
        dropPieces(&pieces);
        return 1;
    }
    Recg rest{};
    if (const int r = readRect(seg, x, box->top, box->right, box->bottom, &rest); r <= 0) return dropPieces(&pieces), r;
    // The rest is kept whatever its score, so that the columns after the last piece are not lost.
    if (const int r = appendSplitPiece(rest, &pieces); r <= 0) return dropPieces(&pieces), r;
    *resume = replaceBoxByPiecesSorted(box, &pieces.list, seg.head());
    dropPieces(&pieces);
    return 1;
}

}  // namespace

int splitEuropeanLine(SegLine& seg) {
    Recg* head = seg.head();
    const int w = seg.charWidth();
    if (w <= 0) return 1;
    for (Recg* box = head->next; box != head; box = box->next) {
        // Marks are not consulted, so settled boxes can be cut too. With w = 40, a box must be
        // wider than 24 pixels and score at the limit or above.
        if (score(box) < seg.scoreLimit() || widthOf(box) <= kEuropeanLeastWidthFactor * w) continue;
        Recg* resume = box;
        if (const int r = splitEuropeanBox(seg, box, &resume); r <= 0) return r;
        box = resume;
    }
    return 1;
}

}  // namespace ostrane
