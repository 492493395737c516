// Strings to blocks: every string becomes a block of one line, then blocks
// join (overlapping strings in tables, close lines elsewhere) unless a
// separator lies between them.
#include <algorithm>
#include <cstdint>

#include "records/status.h"                     // for kSuccess, kOutOfMemory
#include "layout/blocks/blocks_tree_sort.h"           // for sortOutlineTree
#include "layout/blocks/layout_blocks.h"
#include "layout/lines/layout_lines.h"               // for StringHeightClass
#include "layout/layout_thresholds.h"          // for lineSpacingPercent
#include "layout/lines/strings_area.h"               // for area tests and rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for the separator contact tests

namespace ostrane {

namespace {

// The separator test rectangle is the union shrunk by this share on each side ...
constexpr double kShrinkShare = 0.03;
// ... at most a third of the line height outside tables.
constexpr int kShrinkCapDivisor = 3;
// Lines in alphabetic areas may lie this much further apart, percent.
constexpr int kAlphabeticReachPercent = 125;
// The vertical reach is at least this, 0.1 mm.
constexpr double kMinReachTenths = 15;
// Table areas: a candidate overlaps at least a third of the group's height.
constexpr int kTableOverlapDivisor = 3;

// Which separators are tall or wide enough to keep a candidate out.
struct SeparatorLimits {
    std::int32_t shrinkCap;
    std::int64_t minHSeparatorWidth;   // exclusive; also against minHSeparatorWidth2
    std::int64_t minHSeparatorWidth2;  // exclusive
    std::int64_t minVSeparatorHeight;  // exclusive
    std::int64_t minGapSeparatorHeight;
};

LayoutRect shrunkTestRect(const LayoutRect& u, std::int32_t cap) {
    const std::int32_t q = std::min(static_cast<std::int32_t>(kShrinkShare * widthOf(u)), cap);
    const std::int32_t r = std::min(static_cast<std::int32_t>(kShrinkShare * heightOf(u)), cap);
    return {u.left + q, u.top + r, u.right - q, u.bottom - r};
}

bool hSeparatorMeets(const Outline* list, const LayoutRect& t, const SeparatorLimits& l) {
    if (list == nullptr) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        const bool large = widthOf(*s) > l.minHSeparatorWidth && widthOf(*s) > l.minHSeparatorWidth2;
        if (!large && s->mark != 1) continue;
        const int contact = segmentMeetsRectH(s->left, s->top, s->right, s->bottom, t);
        if (contact == kRectAboveSegment) return false;
        if (contact == 1) return true;
    }
    return false;
}

bool vSeparatorMeets(const Outline* list, const LayoutRect& t, std::int64_t minHeight, bool markCounts) {
    if (list == nullptr) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (heightOf(*s) <= minHeight && !(markCounts && s->mark == 1)) continue;
        const int contact = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, t);
        if (contact == kRectLeftOfSegment) return false;
        if (contact == 1) return true;
    }
    return false;
}

// A separator of any list lies between the blocks of the union.
bool separated(const LayoutContext& context, const LayoutRect& united, const SeparatorLimits& l) {
    const LayoutRect t = shrunkTestRect(united, l.shrinkCap);
    return hSeparatorMeets(context.outlineLists[hSeparators], t, l) ||
           vSeparatorMeets(context.outlineLists[vSeparators], t, l.minVSeparatorHeight, true) ||
           vSeparatorMeets(context.outlineLists[workList6], t, l.minGapSeparatorHeight, false) ||
           anySeparatorMeetsRectH(context.outlineLists[workList7], t) == 1 ||
           anySeparatorMeetsRectV(context.outlineLists[workList8], t) == 1;
}

// Every string becomes a block whose only line holds the string's boxes.
int wrapStringsAsBlocks(Outline* head) {
    for (Outline* s = head->next; s != head; s = s->next) {
        if (s->subOutlines == nullptr) continue;
        Outline* lines = nullptr;
        Outline* line = createOutline(&lines);
        if (line == nullptr) {
            releaseOutlines(&lines);
            return kOutOfMemory;
        }
        setRect(*line, rectOf(*s));
        line->subOutlines = s->subOutlines;
        s->subOutlines = lines;
    }
    return kSuccess;
}

// Outcome of looking at one candidate.
enum class Visit { PassOver, Accept, End };

// Grows every block by the candidates `judge` accepts, rescanning from the
// first block after each join. judge(group, block, candidate, united).
template <class Judge>
int joinBlocks(Outline* head, Judge judge) {
    for (Outline* b = head->next; b != head; b = b->next) {
        LayoutRect group = rectOf(*b);
        for (Outline* c = head->next; c != head; c = c->next) {
            if (c == b) continue;
            const LayoutRect united = unite(group, *c);
            const Visit visit = judge(group, *b, *c, united);
            if (visit == Visit::End) break;
            if (visit == Visit::PassOver) continue;
            group = united;
            if (moveMembersAndDelete(c, b) == nullptr) return kOutOfMemory;
            c = head;
        }
        setRect(*b, group);
    }
    return kSuccess;
}

// The steps both joins share, around the join itself.
template <class Judge>
int buildBlocks(LayoutContext& context, Judge judge) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    sortOutlineByY(head);
    if (wrapStringsAsBlocks(head) != kSuccess) return kOutOfMemory;
    if (joinBlocks(head, judge) != kSuccess) return kOutOfMemory;
    sortOutlineTree(head, 2);
    if (absorbContainedBlocks(context) != kSuccess) return kOutOfMemory;
    sortOutlineTree(head, 2);
    return dropContainedBoxes(context);
}

bool overlapsHorizontally(const LayoutRect& g, const Outline& c) { return c.left <= g.right && c.right >= g.left; }

// A one-line block never joins a taller one, nor the reverse.
bool classesClash(std::int16_t seed, std::int16_t candidate) {
    const bool seedTaller = seed == kStringTaller;
    const bool candidateLine = candidate == kStringOneLine || candidate == kStringRuby;
    const bool seedLine = seed == kStringOneLine || seed == kStringRuby;
    return (seedTaller && candidateLine) || (seedLine && candidate == kStringTaller);
}

}  // namespace

int mergeOverlappingStrings(LayoutContext& context) {
    return buildBlocks(context, [&context](const LayoutRect& g, const Outline&, const Outline& c,
                                           const LayoutRect& u) {
        if (c.bottom < g.top) return Visit::PassOver;
        if (c.top > g.bottom) return Visit::End;
        const std::int32_t groupHeight = heightOf(g);
        const std::int32_t third = groupHeight / kTableOverlapDivisor;
        if (c.bottom > g.top) {
            if (g.bottom - c.top + 1 < third) return Visit::PassOver;
        } else if (c.top < g.bottom && 1 < third) {  // c.bottom == g.top: touching by one row
            return Visit::PassOver;
        }
        if (!overlapsHorizontally(g, c)) return Visit::PassOver;
        const SeparatorLimits limits{context.lineHeight, std::int64_t{widthOf(u)} * 10 / 100, 0,
                                     2 * std::int64_t{groupHeight}, 4 * std::int64_t{groupHeight}};
        return separated(context, u, limits) ? Visit::PassOver : Visit::Accept;
    });
}

int groupStringsIntoBlocks(LayoutContext& context) {
    std::int64_t reach = std::int64_t{context.lineSpacing} * layoutThresholds[lineSpacingPercent] / 100;
    if (isAlphabeticArea(context)) reach = reach * kAlphabeticReachPercent / 100;
    reach = std::max<std::int64_t>(reach, tenthsOfMillimetre(areaDpi(context), kMinReachTenths));

    return buildBlocks(context, [&context, reach](const LayoutRect& g, const Outline& b, const Outline& c,
                                                  const LayoutRect& u) {
        if (c.bottom < g.top - reach) return Visit::PassOver;
        if (c.top > g.bottom + reach) return Visit::End;
        if (!overlapsHorizontally(g, c)) return Visit::PassOver;
        const bool overlapsVertically = c.top <= g.bottom && c.bottom >= g.top;
        const bool closeBelow = c.top > g.bottom && c.top - g.bottom + 1 <= reach;
        const bool closeAbove = c.bottom < g.top && g.top - c.bottom + 1 <= reach;
        if (!overlapsVertically && !closeBelow && !closeAbove) return Visit::PassOver;
        if (classesClash(b.classCode, c.classCode)) return Visit::PassOver;
        const SeparatorLimits limits{context.lineHeight / kShrinkCapDivisor, std::int64_t{widthOf(u)} * 50 / 100,
                                     2 * reach, 5 * reach, 5 * reach};
        return separated(context, u, limits) ? Visit::PassOver : Visit::Accept;
    });
}

}  // namespace ostrane
