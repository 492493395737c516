// White bands between the blocks of an area and the virtual separators placed
// in them.
#include <algorithm>
#include <new>
#include <vector>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"  // for tallBlockPercent, wideBlockPercent
#include "layout/reading_order/reading_order.h"
#include "layout/vert_pass_params.h"  // for vFieldGapWidthPercent, vFieldGapHeightPercent

namespace ostrane {

namespace {

// Finds the strips of an area that no block covers and runs thin separators through the middle of
// those that are large enough. Block spans are summed along one axis, runs with a zero count
// become temporary band outlines, and a band that passes the size and crossing tests adds a
// separator to one of the context's white-space lists. Both public passes work in two halves, and
// separators placed by the first can rule out bands in the second, so the halves cannot be
// swapped: addVirtualSeparators starts with rows, addSeparatorsBetweenFields with columns.
constexpr int kHorzWhiteSpace = workList5;
constexpr int kVertWhiteSpace = workList6;
// A band is crossed when a separator spans it within its middle three fifths.
constexpr int kBandMarginDivisor = 5;

bool reachesInside(const Fld& b, const LayoutRect& r) {
    return b.bottom > r.top && b.top < r.bottom && b.right > r.left && b.left < r.right;
}

// Appends one band per maximal run of uncovered positions first..last of the
// coverage; make(bandFirst, bandLast) fills the record.
template <class Make>
int appendBands(Outline** bands, const std::vector<int>& coverDelta, int first, Make make) {
    // The running sum of the deltas is the number of blocks over a position, so overlapping blocks
    // need no merging. With first = 100, last = 109 and one block over 103..105, the sum is 1 from
    // index 3 and 0 again from index 6, which yields the bands 100..102 and 106..109.
    int cover = 0;
    int runStart = -1;
    const int count = static_cast<int>(coverDelta.size()) - 1;
    // Goes one step past the last position. That step is never white, so a run reaching the far
    // edge is closed by the same branch as the others.
    for (int i = 0; i <= count; ++i) {
        if (i < count) cover += coverDelta[static_cast<std::size_t>(i)];
        const bool white = i < count && cover == 0;
        if (white && runStart < 0) runStart = i;
        if (!white && runStart >= 0) {
            Outline* band = createOutline(bands);
            // Bands appended before the failure stay in the list, and the caller has to release
            // them.
            if (band == nullptr) return kOutOfMemory;
            make(*band, first + runStart, first + i - 1);
            runStart = -1;
        }
    }
    return kSuccess;
}

// Coverage deltas over positions first..last from the spans [from(b), to(b)]
// of the blocks; false when memory is short.
template <class From, class To>
bool coverage(std::vector<int>& delta, const Fld* blocks, const LayoutRect& r, int first, int last, From from, To to) {
    try {
        // One entry more than there are positions, so that a block reaching last can still put its
        // decrement at last - first + 1. A rectangle turned inside out gets a single entry, which
        // appendBands reads as no positions at all.
        delta.assign(static_cast<std::size_t>(std::max(last - first + 2, 1)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Without blocks the deltas stay 0 and the whole rectangle comes out as one band.
    if (list::isEmpty(blocks)) return true;
    for (const Fld* b = blocks->next; b != blocks; b = b->next) {
        if (!reachesInside(*b, r)) continue;
        // Blocks may stick out of the rectangle; without the clamp their indexes would fall
        // outside delta.
        const int lo = std::max(from(*b), first);
        const int hi = std::min(to(*b), last);
        if (lo > hi) continue;
        ++delta[static_cast<std::size_t>(lo - first)];
        --delta[static_cast<std::size_t>(hi - first + 1)];
    }
    return true;
}

int height(const Outline& r) { return heightOf(r); }
int width(const Outline& r) { return widthOf(r); }

// A vertical separator spans the horizontal band top to bottom inside its middle.
bool crossesHorzBand(const Outline& sep, const Outline& band) {
    // The margin is cut from both ends of the band's length, not from its thickness: at a width of
    // 500, m is 100. The separator must lie wholly between the margins and still reach both long
    // edges of the band.
    const int m = width(band) / kBandMarginDivisor;
    return sep.left >= band.left + m && sep.right <= band.right - m && sep.top <= band.top && sep.bottom >= band.bottom;
}

bool crossesVertBand(const Outline& sep, const Outline& band) {
    const int m = height(band) / kBandMarginDivisor;
    return sep.top >= band.top + m && sep.bottom <= band.bottom - m && sep.left <= band.left && sep.right >= band.right;
}

template <class Test>
bool anyOf(const Outline* list, Test test) {
    // A null list counts as empty, so a context list without a head simply crosses nothing.
    if (list == nullptr) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (test(*s)) return true;
    }
    return false;
}

Outline* appendSeparator(Outline** list, int left, int top, int right, int bottom) {
    Outline* s = createOutline(list);
    if (s == nullptr) return nullptr;
    s->left = left;
    s->top = top;
    s->right = right;
    s->bottom = bottom;
    s->classCode = kVirtualSeparatorClass;
    return s;
}

int addHorzSeparators(const Outline* bands, LayoutContext& context) {
    const LayoutRect& r = context.extractRect;
    const int quarter = widthOf(r) / 4;
    const int minHeight = context.lineSpacing * layoutThresholds[tallBlockPercent] / 100;
    for (const Outline* b = bands->next; b != bands; b = b->next) {
        // A band exactly at the limit is left out too. The loop needs a list head, which the
        // caller checks for.
        if (height(*b) <= minHeight) continue;
        if (anyOf(context.outlineLists[vSeparators], [&](const Outline& s) { return crossesHorzBand(s, *b); }))
            continue;
        // White-space separators must also stand in the middle half of the area. With left 0 and
        // width 1000, a separator from vSeparators at x = 220 blocks the band (margin 200), while
        // a white-space one there does not (quarter 250). Only separators present before
        // addVirtualSeparators was called can be found here, as its column half comes later.
        const bool crossedByWhiteSpace = anyOf(context.outlineLists[kVertWhiteSpace], [&](const Outline& s) {
            return s.left >= r.left + quarter && s.left <= r.right - quarter && crossesHorzBand(s, *b);
        });
        if (crossedByWhiteSpace) continue;
        // The separator has no thickness: a band over rows 10..31 gets top and bottom both at 20.
        const int middle = (b->top + b->bottom) / 2;
        if (appendSeparator(&context.outlineLists[kHorzWhiteSpace], b->left, middle, b->right, middle) == nullptr) {
            return kOutOfMemory;
        }
    }
    return kSuccess;
}

int addVertSeparators(const Outline* bands, LayoutContext& context) {
    const int pitch = context.gapH + context.charWidth;
    const int minWidth = layoutThresholds[wideBlockPercent] * pitch / 100;
    for (const Outline* b = bands->next; b != bands; b = b->next) {
        if (width(*b) <= minWidth) continue;
        const auto crosses = [&](const Outline& s) { return crossesVertBand(s, *b); };
        // A separator placed by the row half runs the full width of the area, and a column band
        // its full height. A single such separator between the height margins therefore keeps out
        // every column band.
        if (anyOf(context.outlineLists[hSeparators], crosses) ||
            anyOf(context.outlineLists[kHorzWhiteSpace], crosses)) {
            continue;
        }
        const int middle = (b->left + b->right) / 2;
        if (appendSeparator(&context.outlineLists[kVertWhiteSpace], middle, b->top, middle, b->bottom) == nullptr) {
            return kOutOfMemory;
        }
    }
    return kSuccess;
}

// Vertical areas: the bands between fields wider than twice the column
// spacing, unless a horizontal separator (or a horizontal white-space
// separator in the middle half of the area) spans them.
int addVertSeparatorsBetweenFields(const Outline* bands, LayoutContext& context) {
    const LayoutRect& r = context.extractRect;
    const int quarter = heightOf(r) / 4;
    const int minWidth = context.columnSpacing * vertPassParams[vFieldGapWidthPercent] / 100;
    for (const Outline* b = bands->next; b != bands; b = b->next) {
        if (width(*b) <= minWidth) continue;
        const auto crosses = [&](const Outline& s) { return crossesVertBand(s, *b); };
        if (anyOf(context.outlineLists[hSeparators], crosses)) continue;
        // The row half of addSeparatorsBetweenFields has not run yet, so this sees only separators
        // that were in the list on entry.
        const bool crossedByWhiteSpace = anyOf(context.outlineLists[kHorzWhiteSpace], [&](const Outline& s) {
            return s.top >= r.top + quarter && s.top <= r.bottom - quarter && crosses(s);
        });
        if (crossedByWhiteSpace) continue;
        const int middle = (b->left + b->right) / 2;
        if (appendSeparator(&context.outlineLists[kVertWhiteSpace], middle, b->top, middle, b->bottom) == nullptr) {
            return kOutOfMemory;
        }
    }
    return kSuccess;
}

// ... and the bands higher than 1.25 vertical pitches that no vertical separator spans.
int addHorzSeparatorsBetweenFields(const Outline* bands, LayoutContext& context) {
    // Integer division rounds the limit down: at 125 percent, a charHeight of 30 and a gapV of 7
    // give 46, so a band of 47 rows qualifies.
    const int minHeight = (context.charHeight + context.gapV) * vertPassParams[vFieldGapHeightPercent] / 100;
    for (const Outline* b = bands->next; b != bands; b = b->next) {
        if (height(*b) <= minHeight) continue;
        const auto crosses = [&](const Outline& s) { return crossesHorzBand(s, *b); };
        // Here the column half came first, and its separators span the area's full height. One
        // within the middle three fifths of the width suppresses every row band, with no
        // middle-half test to soften it.
        if (anyOf(context.outlineLists[vSeparators], crosses) || anyOf(context.outlineLists[kVertWhiteSpace], crosses)) {
            continue;
        }
        const int middle = (b->top + b->bottom) / 2;
        if (appendSeparator(&context.outlineLists[kHorzWhiteSpace], b->left, middle, b->right, middle) == nullptr) {
            return kOutOfMemory;
        }
    }
    return kSuccess;
}

}  // namespace

int findHorzWhiteBands(Outline** bands, const Fld* blocks, const LayoutContext& context) {
    const LayoutRect& r = context.extractRect;
    std::vector<int> delta;
    if (!coverage(
            delta, blocks, r, r.top, r.bottom, [](const Fld& b) { return b.top; },
            [](const Fld& b) { return b.bottom; })) {
        return kOutOfMemory;
    }
    return appendBands(bands, delta, r.top, [&](Outline& band, int top, int bottom) {
        band.left = r.left;
        band.right = r.right;
        band.top = top;
        band.bottom = bottom;
    });
}

int findVertWhiteBands(Outline** bands, const Fld* blocks, const LayoutContext& context) {
    const LayoutRect& r = context.extractRect;
    std::vector<int> delta;
    if (!coverage(
            delta, blocks, r, r.left, r.right, [](const Fld& b) { return b.left; },
            [](const Fld& b) { return b.right; })) {
        return kOutOfMemory;
    }
    return appendBands(bands, delta, r.left, [&](Outline& band, int left, int right) {
        band.left = left;
        band.right = right;
        band.top = r.top;
        band.bottom = r.bottom;
    });
}

int addSeparatorsBetweenFields(const Fld* fields, LayoutContext& context) {
    Outline* bands = nullptr;
    // Columns free of fields first: they decide which row bands count.
    int result = findVertWhiteBands(&bands, fields, context);
    if (result == kSuccess && bands != nullptr) result = addVertSeparatorsBetweenFields(bands, context);
    // Released before the result is tested, so that a partly filled list is freed on failure as
    // well. Separators already added to the context are not taken back.
    releaseOutlines(&bands);
    if (result != kSuccess) return result;
    // New separators were appended behind any the list already held, so the whole list is sorted
    // again.
    sortOutlineByCenterX(context.outlineLists[kVertWhiteSpace]);

    result = findHorzWhiteBands(&bands, fields, context);
    if (result == kSuccess && bands != nullptr) result = addHorzSeparatorsBetweenFields(bands, context);
    releaseOutlines(&bands);
    if (result != kSuccess) return result;
    sortOutlineByCenterY(context.outlineLists[kHorzWhiteSpace]);
    return kSuccess;
}

int addVirtualSeparators(const Fld* blocks, LayoutContext& context) {
    Outline* bands = nullptr;
    // Rows free of blocks first: they decide which column bands count.
    int result = findHorzWhiteBands(&bands, blocks, context);
    // bands is still null when blocks cover every row; that is a success with nothing to place.
    if (result == kSuccess && bands != nullptr) result = addHorzSeparators(bands, context);
    releaseOutlines(&bands);
    if (result != kSuccess) return result;
    sortOutlineByCenterY(context.outlineLists[kHorzWhiteSpace]);

    result = findVertWhiteBands(&bands, blocks, context);
    if (result == kSuccess && bands != nullptr) result = addVertSeparators(bands, context);
    releaseOutlines(&bands);
    if (result != kSuccess) return result;
    sortOutlineByCenterX(context.outlineLists[kVertWhiteSpace]);
    return kSuccess;
}

}  // namespace ostrane
