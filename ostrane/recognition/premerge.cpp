/*
 * Joins the boxes of a line's circular list that belong to one character, working on start and end
 * positions along the reading direction so that the same code serves horizontal and vertical
 * lines. A pass sweeps the list, absorbs later boxes into earlier ones and then sorts what is
 * left. untilStable repeats the pass until the box count settles, and premergeLines feeds it line
 * by line with an expected character size from which the pass derives its limits.
 */
#include "recognition/premerge.h"
#include "records/rect.h"  // for widthOf, heightOf

#include <algorithm>
#include <cstdint>

#include "records/circular_list.h"  // for list::unlink
#include "records/layout_lists.h"   // for countRecgs, sortRecgByX, sortRecgByY
#include "records/record_alloc.h"   // for deleteRecg
#include "fld.h"
#include "fld_line.h"
#include "layout/vert_seg_params.h"       // for vertSegParams
#include "recg.h"
#include "recognition/candidate.h"        // for releaseAlternativesOf
#include "recognition/horz_seg_params.h"  // for horzSegParams

namespace ostrane {

namespace {

// Entries 0..3 of either segmentation table mean the same, in percent of the
// expected size; they are read by their horizontal names.
static_assert(+hSegMergeWidestPercent == +vSegMergeWidestPercent && +hSegMergeReachPercent == +vSegMergeReachPercent &&
              +hSegMergeOverlapPercent == +vSegMergeOverlapPercent &&
              +hSegMergeSmallGapPercent == +vSegMergeSmallGapPercent);

// The line's direction: along is the reading direction, across the other.
struct Axis {
    // Both ends are inclusive: a box from 10 to 29 is 20 long.
    bool vertical;
    int start(const Recg& r) const { return vertical ? r.top : r.left; }
    int end(const Recg& r) const { return vertical ? r.bottom : r.right; }
    int along(const Recg& r) const { return end(r) - start(r) + 1; }
    int across(const Recg& r) const { return vertical ? widthOf(r) : heightOf(r); }
    const std::int32_t* params() const { return vertical ? vertSegParams : horzSegParams; }
};

// Pixel limits for one expected size, rounded down: an expected size of 33 at 50 percent gives 16.
struct Limits {
    int reach, widest, overlap, smallGap;
    Limits(const Axis& axis, int expected)
        : reach(expected * axis.params()[hSegMergeReachPercent] / 100),
          widest(expected * axis.params()[hSegMergeWidestPercent] / 100),
          overlap(expected * axis.params()[hSegMergeOverlapPercent] / 100),
          smallGap(expected * axis.params()[hSegMergeSmallGapPercent] / 100) {}
};

// Looks along the line only, so two pieces one above the other in a horizontal line count as
// nested when one's range holds the other's, as 12..20 lies in 10..29. Equal ranges count too.
bool containsOrCovers(const Axis& a, const Recg& x, const Recg& y) {
    const bool inside = a.start(x) <= a.start(y) && a.end(y) <= a.end(x);
    const bool covers = a.start(y) <= a.start(x) && a.end(x) <= a.end(y);
    return inside || covers;
}

int unionAlong(const Axis& a, const Recg& x, const Recg& y) {
    return std::max(a.end(x), a.end(y)) - std::min(a.start(x), a.start(y)) + 1;
}

// Grows x to the union of both boxes and destroys y, so a caller must fetch y's successor first.
// The alternatives are released while y still exists.
void absorb(Recg& x, Recg* y) {
    x.left = std::min(x.left, y->left);
    x.top = std::min(x.top, y->top);
    x.right = std::max(x.right, y->right);
    x.bottom = std::max(x.bottom, y->bottom);
    releaseAlternativesOf(y);
    list::unlink(y);
    deleteRecg(y);
}

// The size of X before it absorbs anything.
struct StartSize {
    int along, across;
};

// Calls decide(X, start size of X, Y) for each X and each following Y within
// reach; a true answer absorbs Y into X.
template <class Decide>
void sweep(const Axis& a, Recg* head, int reach, Decide decide) {
    // The size is taken before any merging and stays fixed for this x, while the reach test uses
    // the growing end of x: each absorbed box can bring further ones within reach. The inner loop
    // stops at the first box starting too far away, which is why the list order along the line
    // matters.
    for (Recg* x = head->next; x != head; x = x->next) {
        const StartSize size{a.along(*x), a.across(*x)};
        for (Recg* y = x->next; y != head && a.start(*y) <= a.end(*x) + reach;) {
            Recg* following = y->next;
            if (decide(*x, size, *y)) absorb(*x, y);
            y = following;
        }
    }
}

// Absorbing can move a box's start backwards, so the list is sorted again before another pass
// relies on its order.
void finish(const Axis& a, Recg* head) {
    for (Recg* r = head->next; r != head; r = r->next) r->segMark = -1;
    if (a.vertical)
        sortRecgByY(head);
    else
        sortRecgByX(head);
}

void mergeOverlappingPass(const Axis& a, int expected, Recg* head) {
    const Limits l(a, expected);
    // Nested boxes join whatever their size. Overlapping ones join only if the union stays within
    // the widest limit, and not when both boxes exceed the reach in both dimensions, since those
    // are likely to be whole characters.
    sweep(a, head, l.reach, [&](const Recg& x, StartSize size, const Recg& y) {
        if (containsOrCovers(a, x, y)) return true;
        const bool overlaps = a.start(y) <= a.end(x) && a.end(y) >= a.start(x);
        if (!overlaps || unionAlong(a, x, y) > l.widest) return false;
        const bool allLarge = size.along > l.reach && size.across > l.reach && a.along(y) > l.reach &&
                              a.across(y) > l.reach;
        return !allLarge;
    });
    // The second sweep ignores the widest limit: a deep enough overlap is sufficient. For 10..29
    // and 25..44 the overlap is 29 - 25 + 1 = 5; a gap makes it negative.
    sweep(a, head, l.reach, [&](const Recg& x, StartSize, const Recg& y) {
        const int overlap = std::min(a.end(x), a.end(y)) - std::max(a.start(x), a.start(y)) + 1;
        return containsOrCovers(a, x, y) || overlap >= l.reach;
    });
    finish(a, head);
}

void mergeClosePass(const Axis& a, int expected, Recg* head) {
    const Limits l(a, expected);
    sweep(a, head, l.reach, [&](const Recg& x, StartSize size, const Recg& y) {
        if (containsOrCovers(a, x, y)) return true;
        if (unionAlong(a, x, y) > l.widest) return false;
        const bool xLarge = size.along > l.reach || size.across > l.reach;
        const bool yLarge = a.along(y) > l.reach || a.across(y) > l.reach;
        // Two large boxes must truly overlap. With x at 10..29 and an overlap limit of 3, y has to
        // end at 13 or later and start at 26 or earlier.
        if (xLarge && yLarge) return !(a.end(y) < a.start(x) + l.overlap || a.start(y) > a.end(x) - l.overlap);
        // If either box is small, a gap is tolerated: with x ending at 29 and a small gap of 2, a
        // y starting at 31 still joins, one at 32 does not.
        return !(a.end(y) < a.start(x) - l.smallGap || a.start(y) > a.end(x) + l.smallGap);
    });
    finish(a, head);
}

template <class Pass>
void untilStable(const Axis& a, int expected, FldLine* line, Pass pass) {
    if (line == nullptr || line->text == nullptr) return;
    int count = countRecgs(line->text);
    pass(a, expected, line->text);
    if (count == 0) return;
    // A pass can only remove boxes, so each repetition starts with fewer of them and the loop must
    // end.
    for (int after = countRecgs(line->text); after != count; after = countRecgs(line->text)) {
        count = after;
        pass(a, expected, line->text);
    }
}

template <class Pass>
int premergeLines(Fld* field, const Axis& a, Pass pass) {
    if (field == nullptr || field->lines == nullptr) return 1;
    const int standard = a.vertical ? field->charHeight : field->charWidth;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        const int size = a.vertical ? widthOf(*line) : heightOf(*line);
        // The percentage is rounded down before it is applied: standard 30, line size 50 and
        // typical size 40 give 125 percent, hence 30 * 125 / 100 = 37.
        const int expected = field->lineHeight > 0 ? standard * (size * 100 / field->lineHeight) / 100 : size;
        untilStable(a, expected, line, pass);
    }
    return 1;
}

constexpr Axis kHorizontal{false};
constexpr Axis kVertical{true};

}  // namespace

void mergeOverlappingBoxesFully(int expected, FldLine* line) { untilStable(kHorizontal, expected, line, mergeOverlappingPass); }
void mergeCloseBoxesFully(int expected, FldLine* line) { untilStable(kHorizontal, expected, line, mergeClosePass); }
void mergeOverlappingBoxesFullyV(int expected, FldLine* line) { untilStable(kVertical, expected, line, mergeOverlappingPass); }
void mergeCloseBoxesFullyV(int expected, FldLine* line) { untilStable(kVertical, expected, line, mergeClosePass); }

// prepareField runs the overlap variant before the close one, so nested and overlapping pieces are
// already joined when gaps are judged.
int premergeFieldLines(Fld* field) { return premergeLines(field, kHorizontal, mergeOverlappingPass); }
int premergeFieldLinesClose(Fld* field) { return premergeLines(field, kHorizontal, mergeClosePass); }
int premergeFieldLinesV(Fld* field) { return premergeLines(field, kVertical, mergeOverlappingPass); }
int premergeFieldLinesCloseV(Fld* field) { return premergeLines(field, kVertical, mergeClosePass); }

}  // namespace ostrane
