// The white gap beside each string: the space up to the nearest string (or
// the page edge) on its left and on its right, when it is wider than a string
// join and narrower than a page margin. Such gaps, stacked line under line,
// are the gutters between columns.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "cpict_info.h"
#include "records/outline.h"
#include "records/status.h"             // for kSuccess, kOutOfMemory
#include "layout/layout_thresholds.h"  // for stringJoinPercent
#include "layout/lines/strings_area.h"       // for area tests and rectangle helpers
#include "layout/columns_tables/white_gaps.h"

namespace ostrane {

namespace {

constexpr int kGapList = workList11;
// A gap is at most this many string joins wide.
constexpr int kMaxGapJoins = 30;
// Alphabetic text joins words across twice the percentage, in 1/10000.
constexpr int kAlphabeticJoinFactor = 200;
// Strings narrower than this are not looked at, 0.1 mm.
constexpr double kMinStringWidthTenths = 8;
// Neighbours are looked for within this many character heights above and below.
constexpr int kSearchRangeChars = 3;
// Page edges: a gap stops this many pixels inside the image.
constexpr int kPageEdgeInset = 3;
// A string narrower than this, percent of a character width, lying inside a
// gap does not close it.
constexpr int kClosingWidthPercent = 70;

// The white rectangle to the nearest neighbour on one side, and its distance.
struct SideGap {
    std::int32_t distance = INT32_MAX;
    LayoutRect rect{};
};

struct GapScan {
    std::int32_t h;         // character height, px
    std::int32_t minWidth;  // strings narrower than this neither get nor bound gaps, px
};

// A low string (a dash, a dot line) is widened by a third of a character
// height above and below before it counts as beside another.
LayoutRect verticalReach(const Outline& t, std::int32_t h) {
    if (heightOf(t) >= h / 2) return rectOf(t);
    return {t.left, t.top - h / 3, t.right, t.bottom + h / 3};
}

// The gap's vertical span from S and its neighbour, at least one character high.
void spanRows(LayoutRect& gap, std::int32_t top, std::int32_t bottom, std::int32_t h) {
    gap.top = top;
    gap.bottom = bottom;
    if (heightOf(gap) < h) gap.bottom = gap.top + h;
}

// Takes T as S's neighbour when it is nearer than the best so far.
void consider(const Outline& s, const Outline& t, const GapScan& scan, SideGap& right, SideGap& left) {
    const LayoutRect reach = verticalReach(t, scan.h);
    const std::int32_t slack = heightOf(s) < scan.h / 2 ? scan.h / 3 : 0;
    if (reach.top > s.bottom + slack || reach.bottom < s.top - slack) return;
    const std::int32_t top = std::min(s.top, reach.top);
    const std::int32_t bottom = std::max(s.bottom, reach.bottom);
    if (t.left > s.right) {
        const std::int32_t d = t.left - s.right + 1;
        if (d >= right.distance) return;
        right.distance = d;
        right.rect.left = s.right + 1;
        right.rect.right = t.left - 1;
        spanRows(right.rect, top, bottom, scan.h);
    } else if (t.right < s.left) {
        const std::int32_t d = s.left - t.right + 1;
        if (d >= left.distance) return;
        left.distance = d;
        left.rect.left = t.right + 1;
        left.rect.right = s.left - 1;
        spanRows(left.rect, top, bottom, scan.h);
    }
}

// The page edges compete with the nearest strings.
void considerPageEdges(const Outline& s, std::int32_t imageWidth, std::int32_t h, SideGap& right, SideGap& left) {
    if (imageWidth - 1 - s.right < right.distance) {
        right.distance = imageWidth - 1 - s.right;
        right.rect.left = s.right + 1;
        right.rect.right = imageWidth - kPageEdgeInset;
        spanRows(right.rect, s.top, s.bottom, h);
    }
    if (s.left - 1 < left.distance) {
        left.distance = s.left - 1;
        left.rect.left = kPageEdgeInset;
        left.rect.right = s.left - 1;
        spanRows(left.rect, s.top, s.bottom, h);
    }
}

int recordGap(const SideGap& gap, std::int32_t minWidth, std::int32_t maxWidth, Outline** gaps) {
    if (gap.distance <= minWidth || gap.distance >= maxWidth) return kSuccess;
    Outline* g = createOutline(gaps);
    if (g == nullptr) return kOutOfMemory;
    setRect(*g, gap.rect);
    return kSuccess;
}

// Neighbours within three character heights above and below S; the list is
// sorted by top, so the scans stop at the first string out of that range.
void findNeighbours(const Outline* head, const Outline& s, const GapScan& scan, SideGap& right, SideGap& left) {
    const std::int32_t range = kSearchRangeChars * scan.h;
    for (const Outline* t = s.next; t != head && t->top <= s.bottom + range; t = t->next) {
        if (widthOf(*t) >= scan.minWidth) consider(s, *t, scan, right, left);
    }
    for (const Outline* t = s.prev; t != head && t->bottom >= s.top - range; t = t->prev) {
        if (widthOf(*t) >= scan.minWidth) consider(s, *t, scan, right, left);
    }
}

// A string reaching into the gap from one side moves that side; one lying
// inside it closes it when it is nearly a character wide.
void trimGap(Outline& a, const Outline& s, std::int32_t closingWidth) {
    if (s.left < a.left) {
        if (s.right < a.right) {
            a.left = s.right;
        } else {
            a.right = a.left;
        }
    } else if (s.right >= a.right) {
        a.right = s.left;
    } else if (widthOf(s) > closingWidth) {
        a.right = a.left;
    }
}

}  // namespace

void mergeOverlappingGaps(Outline* gaps, GapMergeReach reach) {
    if (isEmptyList(gaps)) return;
    for (Outline* a = gaps->next; a != gaps; a = a->next) {
        for (Outline* b = gaps->next; b != gaps; b = b->next) {
            if (reach == GapMergeReach::untilBelow && b->top > a->bottom) break;
            if (b == a || !overlaps(rectOf(*a), *b)) continue;
            setRect(*a, {std::max(a->left, b->left), std::min(a->top, b->top), std::min(a->right, b->right),
                         std::max(a->bottom, b->bottom)});
            b = removeOutline(b);
        }
    }
}

void trimGapsByStrings(LayoutContext& context, std::int32_t minStringWidth, std::int32_t minGapWidth) {
    Outline* gaps = context.outlineLists[kGapList];
    const Outline* strings = context.outlineLists[outlines];
    if (isEmptyList(gaps) || isEmptyList(strings)) return;
    const std::int32_t closingWidth = context.charWidth * kClosingWidthPercent / 100;
    for (Outline* a = gaps->next; a != gaps; a = a->next) {
        for (const Outline* s = strings->next; s != strings && s->top <= a->bottom; s = s->next) {
            if (widthOf(*s) < minStringWidth || !overlaps(rectOf(*a), *s)) continue;
            trimGap(*a, *s, closingWidth);
            if (widthOf(*a) < minGapWidth) {
                a = removeOutline(a);
                break;
            }
        }
    }
}

int findStringGaps(LayoutContext& context) {
    const Outline* strings = context.outlineLists[outlines];
    if (isEmptyList(strings) || context.image == nullptr) return kSuccess;
    const std::int32_t pitch = context.charWidth + context.gapH;
    const std::int32_t minGap = isAlphabeticArea(context)
                                    ? pitch * layoutThresholds[stringJoinPercent] * kAlphabeticJoinFactor / 10000
                                    : pitch * layoutThresholds[stringJoinPercent] / 100;
    const std::int32_t maxGap = kMaxGapJoins * minGap;
    const GapScan scan{context.charHeight, tenthsOfMillimetre(areaDpi(context), kMinStringWidthTenths)};
    Outline** gaps = &context.outlineLists[kGapList];
    for (const Outline* s = strings->next; s != strings; s = s->next) {
        if (widthOf(*s) < scan.minWidth) continue;
        SideGap right, left;
        findNeighbours(strings, *s, scan, right, left);
        considerPageEdges(*s, context.image->width, scan.h, right, left);
        if (recordGap(right, minGap, maxGap, gaps) != kSuccess || recordGap(left, minGap, maxGap, gaps) != kSuccess) {
            return kOutOfMemory;
        }
    }
    if (isEmptyList(*gaps)) {
        releaseOutlines(gaps);
        return kSuccess;
    }
    sortOutlineByY(*gaps);
    mergeOverlappingGaps(*gaps, GapMergeReach::untilBelow);
    trimGapsByStrings(context, scan.minWidth, minGap);
    return kSuccess;
}

}  // namespace ostrane
