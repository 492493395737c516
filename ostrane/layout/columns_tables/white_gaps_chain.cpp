// Gutters: the gaps beside the strings of successive lines chained downwards
// into tall white gaps, then filtered so that only gutters between columns
// remain.
#include <cstdint>

#include "records/outline.h"
#include "records/status.h"                  // for kSuccess, kOutOfMemory
#include "layout/layout_thresholds.h"       // for whiteGapPercentA, whiteGapPercentB, pitchPercent
#include "layout/lines/strings_area.h"            // for area tests and rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectH
#include "layout/columns_tables/white_gaps.h"

namespace ostrane {

namespace {

constexpr int kGapList = workList11;
// A joined gutter must stay this wide, percent of the chaining pitch.
constexpr int kMinCommonWidthPercent = 70;
// Gaps are looked for this many join distances below the gutter.
constexpr int kReachJoins = 3;
// A gap wider than this many chaining pitches may serve two gutters.
constexpr int kWideGapPitches = 2;
// Shape rules of a join, in character heights and character pitches (percent).
constexpr int kShortGutterChars = 4;
constexpr int kTallGutterChars = 3;
constexpr int kWideJoinPercent = 200;
constexpr int kNarrowGutterPercent = 500;
constexpr int kWideGapPercent = 600;
// Widest gutter outside tables, percent of the character pitch.
constexpr int kMaxGutterPercent = 700;
// Strings allowed to cross a gutter, per line pitch of its height.
constexpr double kCrossingStringsPerLine = 0.5;
// Small components allowed in a gutter, percent per line pitch of its height.
constexpr int kSmallComponentsPercent = 80;
// Metrics taken when none were measured, px.
constexpr std::int32_t kFallbackCharHeight = 48;
constexpr std::int32_t kFallbackGapV = 36;
// Visit counter in the kind word: a gap counted twice is used up.
constexpr std::int16_t kUsedUp = 2;

struct ChainLimits {
    std::int32_t h;            // character height
    std::int32_t pitch;        // character pitch P
    std::int32_t join;         // largest vertical distance of a chained gap
    std::int32_t reach;        // how far below the gutter gaps are looked at
    std::int32_t wide;         // a gap wider than this may serve two gutters
    std::int32_t commonWidth;  // least width of the joined gutter
    std::int32_t minHeight;    // least height of a gutter
};

ChainLimits chainLimits(const LayoutContext& context) {
    const std::int32_t linePitch = context.charHeight + context.gapV;
    const std::int32_t pitch = context.charWidth + context.gapH;
    const std::int32_t chainPitch = pitch * layoutThresholds[pitchPercent] / 100;
    const std::int32_t join = linePitch * layoutThresholds[whiteGapPercentA] / 100;
    return {context.charHeight,
            pitch,
            join,
            kReachJoins * join,
            kWideGapPitches * chainPitch,
            chainPitch * kMinCommonWidthPercent / 100,
            linePitch * layoutThresholds[whiteGapPercentB] / 100};
}

// A short or narrow gutter takes only a gap that is not too narrow, a low
// and narrow one only a gap that is not too wide.
bool shapesFit(const LayoutRect& group, const Outline& t, const ChainLimits& l) {
    const std::int32_t gh = heightOf(group);
    const std::int32_t gw = widthOf(group);
    const std::int32_t tw = widthOf(t);
    const std::int32_t twoP = l.pitch * kWideJoinPercent / 100;
    return (kShortGutterChars * l.h >= gh || l.pitch * kNarrowGutterPercent / 100 >= gw || tw >= twoP) &&
           (gh >= kTallGutterChars * l.h || gw >= twoP || l.pitch * kWideGapPercent / 100 >= tw);
}

// A picture whose top or bottom edge runs across the joined gutter ends it.
bool pictureEdgeCrosses(const Outline* pictureList, const LayoutRect& j) {
    if (isEmptyList(pictureList)) return false;
    for (const Outline* r = pictureList->next; r != pictureList; r = r->next) {
        if (r->left > j.right || r->right < j.left) continue;
        if ((r->top >= j.top && r->top <= j.bottom) || (r->bottom >= j.top && r->bottom <= j.bottom)) return true;
    }
    return false;
}

// The gutter J when T joins the group, or false when it may not.
bool joinGap(const LayoutRect& group, const Outline& t, const LayoutContext& context, const ChainLimits& l,
             LayoutRect& j) {
    if (t.left > group.right || t.right < group.left) return false;
    if (t.bottom < group.top - l.join || t.top > group.bottom + l.join) return false;
    if (!shapesFit(group, t, l)) return false;
    j = {std::max(group.left, t.left), std::min(group.top, t.top), std::min(group.right, t.right),
         std::max(group.bottom, t.bottom)};
    if (widthOf(j) < l.commonWidth) return false;
    if (anySeparatorMeetsRectH(context.outlineLists[hSeparators], j) == 1) return false;
    return !pictureEdgeCrosses(context.outlineLists[pictures], j);
}

// Grows a gutter from A down through the gaps that join it.
LayoutRect chainFrom(const Outline& a, Outline* gaps, const LayoutContext& context, const ChainLimits& l) {
    LayoutRect group = rectOf(a);
    for (Outline* t = gaps->next; t != gaps; t = t->next) {
        if (t == &a || t->classCode >= kUsedUp) continue;
        if (t->top > group.bottom + l.reach) break;
        LayoutRect j;
        if (!joinGap(group, *t, context, l, j)) continue;
        group = j;
        t->classCode = widthOf(*t) <= l.wide ? kUsedUp : static_cast<std::int16_t>(t->classCode + 1);
    }
    return group;
}

template <class Count>
void dropGapsWhere(Outline* gaps, Count tooMany) {
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        if (tooMany(*g)) g = removeOutline(g);
    }
}

// Records of a list sorted by top that meet the gap.
int countOverlapping(const Outline* list, const Outline& gap) {
    int count = 0;
    for (const Outline* o = list->next; o != list && o->top <= gap.bottom; o = o->next) {
        count += overlaps(rectOf(gap), *o);
    }
    return count;
}

void filterGutters(LayoutContext& context, Outline* gaps, const ChainLimits& l) {
    mergeOverlappingGaps(gaps, GapMergeReach::wholeList);
    const std::int32_t linePitch = context.charHeight + context.gapV;
    // Text runs through a gap that many strings cross.
    if (const Outline* strings = context.outlineLists[outlines]; !isEmptyList(strings) && linePitch > 0) {
        dropGapsWhere(gaps, [&](const Outline& g) {
            const auto limit = static_cast<int>(heightOf(g) / static_cast<double>(linePitch) * kCrossingStringsPerLine);
            return countOverlapping(strings, g) > limit;
        });
    }
    dropGapsWhere(gaps, [&](const Outline& g) { return heightOf(g) < l.minHeight; });
    if (!isTableArea(context)) {
        dropGapsWhere(gaps, [&](const Outline& g) { return widthOf(g) > l.pitch * kMaxGutterPercent / 100; });
    }
    // A gap full of dots and punctuation lies inside text.
    if (const Outline* smalls = context.outlineLists[smallOutlines]) {
        if (context.charHeight + context.gapV == 0) {
            context.charHeight = kFallbackCharHeight;
            context.gapV = kFallbackGapV;
        }
        const double pitch = context.charHeight + context.gapV;
        dropGapsWhere(gaps, [&](const Outline& g) {
            return countOverlapping(smalls, g) > heightOf(g) * kSmallComponentsPercent / pitch / 100 + 1;
        });
    }
    sortOutlineByY(gaps);
}

}  // namespace

int chainGapsVertically(LayoutContext& context) {
    Outline* gaps = context.outlineLists[kGapList];
    context.outlineLists[kGapList] = nullptr;
    if (isEmptyList(gaps)) {
        releaseOutlines(&gaps);
        return kSuccess;
    }
    const ChainLimits limits = chainLimits(context);
    setOutlineClass(gaps, 0);
    Outline** gutters = &context.outlineLists[kGapList];
    for (Outline* a = gaps->next; a != gaps; a = a->next) {
        if (++a->classCode >= kUsedUp) continue;
        const LayoutRect group = chainFrom(*a, gaps, context, limits);
        if (heightOf(group) <= limits.minHeight) continue;
        Outline* gutter = createOutline(gutters);
        if (gutter == nullptr) {
            releaseOutlines(&gaps);
            return kOutOfMemory;
        }
        setRect(*gutter, group);
    }
    releaseOutlines(&gaps);
    if (isEmptyList(*gutters)) {
        releaseOutlines(gutters);
        return kSuccess;
    }
    sortOutlineByY(*gutters);
    filterGutters(context, *gutters, limits);
    return kSuccess;
}

}  // namespace ostrane
