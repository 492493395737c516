// Vertical lines to blocks: every line becomes a block of one line, and
// blocks join with their neighbours unless a separator, a tier band, a
// frame edge or a rule drawn in the image runs between them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// The blocking test looks inside the union, this share of its size in from each side.
constexpr double kBlockingInset = 0.03;
// Least reach between neighbouring columns, resolution units (1.5 mm).
constexpr double kMinReachUnits = 1.5;
// Table blocks join when they overlap by a third of the block's width.
constexpr int kTableOverlapDivisor = 3;
// Separators that keep table blocks apart: longer than these multiples.
constexpr int kTableHorzSeparatorWidths = 2;
constexpr int kTableWhiteSpaceWidths = 4;
// Separators that keep other blocks apart: longer than twice the reach.
constexpr int kSeparatorReaches = 2;
// Column classes (classifyColumns).
constexpr std::int16_t kWideGroup = 0;
// A pixel column of the gap between two blocks black over this share of
// their common height, grown by a character height each way, is a drawn
// rule (a frame side, a column rule), percent: text in a gap always breaks
// between its characters, a rule at most where its ink is faint.
constexpr int kRuleCoverPercent = 80;

// Every line becomes a block holding one line (a copy of its rectangle that
// takes over its characters).
int makeBlockTree(Outline* head) {
    for (Outline* r = head->next; r != head; r = r->next) {
        if (r->subOutlines == nullptr) continue;
        Outline* characters = r->subOutlines;
        r->subOutlines = nullptr;
        Outline* line = createOutline(&r->subOutlines);
        if (line == nullptr) {
            r->subOutlines = characters;
            return kOutOfMemory;
        }
        setRect(*line, rectOf(*r));
        line->classCode = r->classCode;
        line->subOutlines = characters;
    }
    return kSuccess;
}

// Which separators of each list keep two blocks apart.
struct Barriers {
    std::int64_t vertMinHeight;      // vertical separators longer than this (and than vertMinHeight2)
    std::int64_t vertMinHeight2;
    std::int64_t horzMinWidth;       // horizontal separators longer than this
    std::int64_t whiteSpaceMinWidth; // horizontal white-space separators longer than this
};

bool blocked(const LayoutContext& context, const LayoutRect& u, const Barriers& b) {
    const std::int32_t i = std::min(context.columnWidth, static_cast<std::int32_t>(kBlockingInset * widthOf(u)));
    const std::int32_t j = std::min(context.columnWidth, static_cast<std::int32_t>(kBlockingInset * heightOf(u)));
    const LayoutRect k{u.left + i, u.top + j, u.right - i, u.bottom - j};
    const auto markedOr = [](bool longEnough, const Outline& s) { return longEnough || s.mark == 1; };
    return verticalSeparatorCrosses(context.outlineLists[vSeparators], k,
                                    [&](const Outline& s) {
                                        return markedOr(heightOf(s) > b.vertMinHeight &&
                                                            heightOf(s) > b.vertMinHeight2,
                                                        s);
                                    }) ||
           horizontalSeparatorCrosses(context.outlineLists[hSeparators], k,
                                      [&](const Outline& s) { return markedOr(widthOf(s) > b.horzMinWidth, s); }) ||
           horizontalSeparatorCrosses(context.outlineLists[kHorzWhiteSpaceList], k,
                                      [&](const Outline& s) { return widthOf(s) > b.whiteSpaceMinWidth; }) ||
           horizontalCrossed(context.outlineLists[kHorzFrameEdgeList], k) ||
           verticalCrossed(context.outlineLists[kVertFrameEdgeList], k);
}

bool tableBlocksJoin(const LayoutContext& context, const Outline& g, const Outline& l) {
    const std::int32_t third = widthOf(g) / kTableOverlapDivisor;
    if (g.left < l.right && g.right - l.left + 1 < third) return false;
    if (g.left == l.right && !(l.left >= g.right || 1 >= third)) return false;
    if (!overlapsVertically(g, l)) return false;
    const LayoutRect u = unite(rectOf(g), l);
    const Barriers b{heightOf(u) / 2, 0, std::int64_t{kTableHorzSeparatorWidths} * widthOf(g),
                     std::int64_t{kTableWhiteSpaceWidths} * widthOf(g)};
    return !blocked(context, u, b);
}

bool isWide(const Outline& b) { return b.classCode == kWideGroup; }

// Whether a vertical rule is drawn in the white gap between the two blocks.
// Ruled lines found before the layout keep blocks apart as separators; a
// page laid out without them still has its frames and column rules in the
// image, and text outside a frame (a running head, a page number) must not
// join the text it encloses.
bool ruleBetween(const LayoutContext& context, const Outline& h, const Outline& g) {
    if (context.image == nullptr || overlapsHorizontally(h, g)) return false;
    const Outline& left = g.right < h.left ? g : h;
    const Outline& right = g.right < h.left ? h : g;
    LayoutRect gap{left.right + 1, std::max(left.top, right.top) - context.charHeight, right.left - 1,
                   std::min(left.bottom, right.bottom) + context.charHeight};
    clampRectToImage(gap, *context.image);
    if (gap.left > gap.right || gap.top > gap.bottom) return false;
    std::vector<int> profile(static_cast<std::size_t>(gap.right - gap.left + 1), 0);
    const std::int32_t rect[4] = {gap.left, gap.top, gap.right, gap.bottom};
    countBlackPixelsPerColumn(profile.data(), context.image, rect);
    const std::int64_t height = gap.bottom - gap.top + 1;
    return std::any_of(profile.begin(), profile.end(),
                       [&](int black) { return black * std::int64_t{100} >= height * kRuleCoverPercent; });
}

bool blocksJoin(const LayoutContext& context, const Outline& h, const Outline& g, std::int64_t reach) {
    if (!overlapsVertically(h, g)) return false;
    const bool side = overlapsHorizontally(h, g) || (g.right < h.left && h.left - g.right + 1 <= reach) ||
                      (g.left > h.right && g.right - h.left + 1 <= reach);
    if (!side) return false;
    if (isWide(h) != isWide(g)) return false;
    const LayoutRect u = unite(rectOf(h), g);
    const Barriers b{heightOf(u) / 2, kSeparatorReaches * reach, kSeparatorReaches * reach,
                     kSeparatorReaches * reach};
    return !blocked(context, u, b) && !ruleBetween(context, h, g);
}

int finishBlockTree(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (sortBlockTree(head, 2) != kSuccess || absorbContainedVerticalBlocks(context) != kSuccess ||
        sortBlockTree(head, 2) != kSuccess) {
        return kOutOfMemory;
    }
    return removeDuplicateCharacters(context);
}

}  // namespace

int sortBlockTree(Outline* list, int mode) {
    if (isEmptyList(list) || mode < 0 || mode > 2) return kSuccess;
    if (sortOutlineList(list) != kSuccess) return kOutOfMemory;
    if (mode == 0) return kSuccess;
    for (Outline* r = list->next; r != list; r = r->next) {
        if (!isEmptyList(r->subOutlines) && sortOutlineList(r->subOutlines) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int buildVerticalTableBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (sortOutlineList(head) != kSuccess || makeBlockTree(head) != kSuccess) return kOutOfMemory;
    for (Outline* g = head->next; g != head; g = g->next) {
        for (Outline* l = head->next; l != head; l = l->next) {
            if (l == g || l->left > g->right) continue;
            if (l->right < g->left) break;
            if (!tableBlocksJoin(context, *g, *l)) continue;
            if (mergeInto(l, g) == nullptr) return kOutOfMemory;
            l = head;
        }
    }
    return finishBlockTree(context);
}

int buildVerticalBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (sortOutlineList(head) != kSuccess || makeBlockTree(head) != kSuccess) return kOutOfMemory;
    const std::int64_t reach =
        std::max<std::int64_t>(std::int64_t{context.columnSpacing} * vertPassParams[vBlockReachPercent] / 100,
                               static_cast<std::int64_t>(resolutionUnit(context) * kMinReachUnits));
    for (Outline* h = head->next; h != head; h = h->next) {
        for (Outline* g = head->next; g != head; g = g->next) {
            if (g == h || g->left > h->right + reach) continue;
            if (g->right < h->left - reach) break;
            if (!blocksJoin(context, *h, *g, reach)) continue;
            if (mergeInto(g, h) == nullptr) return kOutOfMemory;
            g = head;
        }
    }
    return finishBlockTree(context);
}

int absorbContainedVerticalBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (sortOutlineList(head) != kSuccess) return kOutOfMemory;
    for (Outline* r = head->next; r != head; r = r->next) {
        for (Outline* s = head->next; s != head && s->right >= r->left; s = s->next) {
            if (s == r || !liesInside(*s, *r)) continue;
            if (moveMembersAndDelete(s, r) == nullptr) return kOutOfMemory;
            s = head;
        }
    }
    return kSuccess;
}

int removeDuplicateCharacters(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* b = head->next; b != head; b = b->next) {
        if (isEmptyList(b->subOutlines)) continue;
        for (Outline* line = b->subOutlines->next; line != b->subOutlines; line = line->next) {
            Outline* chars = line->subOutlines;
            if (isEmptyList(chars)) continue;
            // Characters read top to bottom; the scan below relies on it.
            sortOutlineByY(chars);
            for (Outline* p = chars->next; p != chars; p = p->next) {
                for (Outline* q = chars->next; q != chars && q->top <= p->bottom; q = q->next) {
                    if (q != p && liesInside(*q, *p)) q = removeOutline(q);
                }
            }
        }
    }
    return kSuccess;
}

}  // namespace ostrane
