// White bands between tiers: vertical text is often set in tiers, bands of
// columns stacked one above the other with a strip of white between them.
// The blank above and below every line is collected, chained sideways into
// bands, filtered, and every band becomes two thin horizontal white-space
// separators that block building does not cross.
#include <algorithm>
#include <cstdint>

#include "cpict_info.h"  // for the image height
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Lines lower than this (resolution units x 0.1, 0.8 mm) neither bound gaps nor trim them.
constexpr double kMinLineUnits = 0.8;
// Neighbours are looked for within this many character widths to each side.
constexpr int kNeighbourReachChars = 3;
// A gap is a candidate below this many gap sizes.
constexpr int kMaxGapFactor = 30;
// Distance of a gap not found yet, px.
constexpr std::int64_t kNoGap = 20000;
// The page edge is this far inside the image, px.
constexpr int kPageEdgeInset = 3;
// A line inside a gap and higher than this share of a character height closes it, percent.
constexpr int kClosingLinePercent = 70;
// Chained bands: vertical overlap within the band, percent of the join distance.
constexpr int kMinBandOverlapPercent = 70;
// Band shapes, vertical pitches and character widths (the chaining conditions).
constexpr int kLowBandPitches = 5, kTallGapPitches = 2, kVeryTallGapPitches = 6;
// The two limits overlap: a band from 3 to 4 character widths wide passes both shape tests of
// joinBand, whatever its height or that of the gap.
constexpr int kNarrowBandChars = 4, kWideBandChars = 3;
// A band higher than this many vertical pitches is no tier gap.
constexpr int kTallestBandPercent = 700;
// Small components allowed in a gap: 2.5 per horizontal pitch, plus one.
constexpr int kSmallOutlinesPerPitchPercent = 250;
// Character metrics assumed when none were measured, px.
constexpr std::int32_t kFallbackCharWidth = 48, kFallbackCharGap = 36;
// Separator placement inside a band: percent of its height from each edge.
constexpr double kPlacementBase = 46, kPlacementSlope = 20.0 / 3.0;
// Both limits lie below 50, so the separator measured down from the top of a band stays above the
// one measured up from its bottom.
constexpr double kMinPlacement = 20, kMaxPlacement = 40;
// The use counter of a gap that is used up.
constexpr std::int16_t kUsedUp = 2;
constexpr std::int16_t kTierSeparatorClass = 1;

// Returns the slot itself, not a copy of the pointer, so that callers can null it, refill it or
// have it released in place.
Outline*& gapList(LayoutContext& context) { return context.outlineLists[workList11]; }

// A list whose head points to itself holds no records. Releasing it here lets later steps test the
// slot for null alone. A caller's local copy of the head must not be used after this call.
void freeWhenEmpty(Outline*& gaps) {
    if (gaps != nullptr && gaps->next == gaps) releaseOutlines(&gaps);
}

// The nearest bound found so far on one side of a line, with the white rectangle up to it.
// Distances of kNoGap or more never win.
struct Candidate {
    std::int64_t distance = kNoGap;
    LayoutRect rect{};
};

void narrowToCharWidth(LayoutRect& r, std::int32_t cw) {
    if (widthOf(r) < cw) r.left = r.right - cw;
}

// On equal distances the earlier candidate stays. The rectangle is passed by value, so widening it
// leaves the caller's untouched.
void compete(Candidate& c, std::int64_t distance, LayoutRect rect, std::int32_t cw) {
    if (distance >= c.distance) return;
    narrowToCharWidth(rect, cw);
    c.distance = distance;
    c.rect = rect;
}

struct GapSearch {
    const LayoutContext& context;
    std::int32_t minSize, cw, third;

    // A line narrower than half a character is widened by a third of a character on both sides
    // before the columns are compared. With cw 42, a line at columns 100..115 reaches to 86..129
    // and so meets a full-width line starting at 125.
    bool countsAsNeighbour(const Outline& n, const Outline& x) const {
        if (heightOf(x) < minSize) return false;
        const std::int32_t widen = widthOf(n) < cw / 2 ? third : 0;
        const std::int32_t xWiden = widthOf(x) < cw / 2 ? third : 0;
        return x.right + xWiden >= n.left - widen && x.left - xWiden <= n.right + widen;
    }
    // Offers x as the bound of n on the side where it lies. With n.bottom 100 and x.top 160 the
    // distance is 61 and the gap takes rows 101..159, over the columns of both lines. A line
    // sharing rows with n bounds neither side.
    void look(const Outline& n, const Outline& x, Candidate& below, Candidate& above) const {
        if (!countsAsNeighbour(n, x)) return;
        const std::int32_t left = std::min(n.left, x.left), right = std::max(n.right, x.right);
        if (x.top > n.bottom) compete(below, x.top - n.bottom + 1, {left, n.bottom + 1, right, x.top - 1}, cw);
        if (x.bottom < n.top) compete(above, n.top - x.bottom + 1, {left, x.bottom + 1, right, n.top - 1}, cw);
    }
};

int addGap(Outline*& gaps, const LayoutRect& rect) {
    Outline* g = createOutline(&gaps);
    if (g == nullptr) return kOutOfMemory;
    setRect(*g, rect);
    return kSuccess;
}

// Edges count as inside, so two gaps sharing a single row or column overlap.
bool tierGapsOverlap(const Outline& q, const Outline& r) {
    return q.right >= r.left && r.bottom >= q.top && q.bottom >= r.top && r.right >= q.left;
}

// Folds overlapping gaps into one with the columns of both but only the rows they share: rows
// 100..200 and 150..260 leave 150..200. With `sorted` the inner walk stops at the first gap wholly
// left of q, which is right only for a list running from right to left.
void mergeTierGaps(LayoutContext& context, bool sorted) {
    Outline* gaps = gapList(context);
    if (gaps == nullptr) return;
    for (Outline* q = gaps->next; q != gaps; q = q->next) {
        for (Outline* r = gaps->next; r != gaps; r = r->next) {
            if (sorted && r->right < q->left) break;
            if (r == q || !tierGapsOverlap(*q, *r)) continue;
            q->left = std::min(q->left, r->left);
            q->right = std::max(q->right, r->right);
            q->top = std::max(q->top, r->top);
            q->bottom = std::min(q->bottom, r->bottom);
            // r is gone after this, so the walk goes on from the pointer removeOutline returns. q
            // itself is never removed here because r == q was skipped.
            r = removeOutline(r);
        }
    }
    freeWhenEmpty(gapList(context));
}

// Band-chaining limits, from the pitches of the area.
struct ChainLimits {
    std::int64_t minBand, reach, window, tall, overlapMin, lowBand, tallGap, veryTallGap, narrowBand, wideBand;
    // The products are taken in 64 bits and rounded down. A join distance of 100 gives an
    // overlapMin of 70 and a tall limit of 200.
    explicit ChainLimits(const LayoutContext& c) {
        const std::int64_t px = pitchX(c), py = pitchY(c);
        const std::int64_t join = py * vertPassParams[vJoinPercent] / 100;
        minBand = px * vertPassParams[vMinBandPercent] / 100;
        reach = px * vertPassParams[vBandReachPercent] / 100;
        window = 3 * reach;
        tall = join * 2;
        overlapMin = join * kMinBandOverlapPercent / 100;
        lowBand = py * kLowBandPitches;
        tallGap = py * kTallGapPitches;
        veryTallGap = py * kVeryTallGapPitches;
        narrowBand = std::int64_t{kNarrowBandChars} * c.charWidth;
        wideBand = std::int64_t{kWideBandChars} * c.charWidth;
    }
};

// Unlike verticalCrossed, this looks at the whole list and does not stop at the first separator
// right of the rectangle, so it does not depend on the order of the list.
bool anyVerticalSeparatorCrosses(const Outline* list, const LayoutRect& rect) {
    if (isEmptyList(list)) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (segmentMeetsRectV(s->left, s->top, s->right, s->bottom, rect) == 1) return true;
    }
    return false;
}

// Only a side edge of a picture counts. For columns 100..500, a picture at 300..700 in the same
// rows blocks the join, while one at 50..600, covering the full width, does not.
bool pictureEdgeInside(const Outline* pictureList, const LayoutRect& joined) {
    if (isEmptyList(pictureList)) return false;
    for (const Outline* p = pictureList->next; p != pictureList; p = p->next) {
        if (p->bottom < joined.top || p->top > joined.bottom) continue;
        const bool leftInside = p->left >= joined.left && p->left <= joined.right;
        const bool rightInside = p->right >= joined.left && p->right <= joined.right;
        if (leftInside || rightInside) return true;
    }
    return false;
}

// The band and M joined, or false when M may not join.
bool joinBand(const LayoutContext& context, const ChainLimits& k, const LayoutRect& band, const Outline& m,
              LayoutRect* joined) {
    // The gap must share a row with the band as it stands now, which earlier joins may have made
    // lower, and lie within reach sideways.
    if (m.bottom < band.top || m.top > band.bottom) return false;
    if (m.right < band.left - k.reach || m.left > band.right + k.reach) return false;
    const std::int64_t bandWidth = widthOf(band), bandHeight = heightOf(band), mHeight = heightOf(m);
    // Two mismatches are refused: a wide, high band with a low gap, and a narrow, low band with a
    // very high gap. With charWidth 40 and a vertical pitch of 50, a band 200 wide and 300 high
    // refuses a gap 80 high, and a band 100 wide and 90 high refuses one 320 high.
    const bool shapeA = k.narrowBand >= bandWidth || k.lowBand >= bandHeight || mHeight >= k.tallGap;
    const bool shapeB = bandWidth >= k.wideBand || bandHeight >= k.tallGap || k.veryTallGap >= mHeight;
    if (!shapeA || !shapeB) return false;
    // Columns are united and rows intersected, so each join can only keep or lower the band's
    // height. The tests below apply to the joined rectangle, including the stretch between the two
    // parts.
    const LayoutRect j{std::min(band.left, m.left), std::max(band.top, m.top), std::max(band.right, m.right),
                       std::min(band.bottom, m.bottom)};
    if (heightOf(j) < k.overlapMin) return false;
    if (anyVerticalSeparatorCrosses(context.outlineLists[vSeparators], j)) return false;
    if (pictureEdgeInside(context.outlineLists[pictures], j)) return false;
    *joined = j;
    return true;
}

}  // namespace

// Cuts every gap back to the rows its lines leave free, then removes those lower than minHeight.
// The lines must run from right to left, as the walk ends at the first one wholly left of the gap.
int trimGapsByLines(LayoutContext& context, int minSize, int minHeight) {
    Outline* gaps = gapList(context);
    const Outline* lines = context.outlineLists[outlines];
    if (gaps == nullptr) return kSuccess;
    const std::int64_t closingHeight = std::int64_t{context.charHeight} * kClosingLinePercent / 100;
    for (Outline* q = gaps->next; q != gaps; q = q->next) {
        if (!isEmptyList(lines)) {
            for (const Outline* l = lines->next; l != lines && l->right >= q->left; l = l->next) {
                if (heightOf(*l) < minSize || !overlaps(rectOf(*q), *l)) continue;
                // A line entering from above pushes the top down and one leaving below pulls the
                // bottom up. One that spans all rows collapses the gap to a single position.
                if (l->top < q->top) {
                    if (l->bottom < q->bottom) q->top = l->bottom;
                    else q->bottom = q->top;
                } else if (l->bottom >= q->bottom) {
                    q->bottom = l->top;
                }
                // After the cuts above, this catches lines lying wholly inside the gap. With
                // charHeight 40 a line higher than 28 closes it, while a lower one leaves it
                // whole.
                if (l->top >= q->top && l->bottom <= q->bottom && heightOf(*l) > closingHeight) q->bottom = q->top;
            }
        }
        if (heightOf(*q) < minHeight) q = removeOutline(q);
    }
    freeWhenEmpty(gapList(context));
    return kSuccess;
}

int mergeOverlappingTierGapsSorted(LayoutContext& context) {
    mergeTierGaps(context, true);
    return kSuccess;
}

int mergeOverlappingTierGaps(LayoutContext& context) {
    mergeTierGaps(context, false);
    return kSuccess;
}

int dropNarrowGaps(LayoutContext& context, int minWidth) {
    Outline* gaps = gapList(context);
    if (gaps == nullptr) return kSuccess;
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        if (widthOf(*g) < minWidth) g = removeOutline(g);
    }
    freeWhenEmpty(gapList(context));
    return kSuccess;
}

// With a vertical pitch of 50, bands higher than 350 go.
int dropTallGaps(LayoutContext& context) {
    Outline* gaps = gapList(context);
    if (gaps == nullptr) return kSuccess;
    const std::int64_t tallest = std::int64_t{pitchY(context)} * kTallestBandPercent / 100;
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        if (heightOf(*g) > tallest) g = removeOutline(g);
    }
    freeWhenEmpty(gapList(context));
    return kSuccess;
}

int dropGapsCrossedByLines(LayoutContext& context) {
    Outline* gaps = gapList(context);
    const Outline* lines = context.outlineLists[outlines];
    if (gaps == nullptr || isEmptyList(lines)) return kSuccess;
    // With charWidth 40, half is 20 and the inset below is 10 rows at the top and bottom. Lines
    // that only graze the edge of a higher gap, or are under 20 in either direction, do not remove
    // it.
    const std::int64_t q = std::int64_t{context.charWidth} * 50;
    const std::int64_t half = q / 100;
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        LayoutRect test = rectOf(*g);
        if (heightOf(*g) > context.charWidth) {
            test.top += static_cast<std::int32_t>(q / 200);
            test.bottom -= static_cast<std::int32_t>(q / 200);
        }
        for (const Outline* l = lines->next; l != lines && l->right >= g->left; l = l->next) {
            if (widthOf(*l) >= half && heightOf(*l) >= half && overlaps(test, *l)) {
                g = removeOutline(g);
                // The break is required: g no longer names the gap that `test` was made from.
                break;
            }
        }
    }
    freeWhenEmpty(gapList(context));
    return kSuccess;
}

int dropGapsWithSmallOutlines(LayoutContext& context) {
    Outline* gaps = gapList(context);
    const Outline* small = context.outlineLists[smallOutlines];
    if (gaps == nullptr || isEmptyList(small)) return kSuccess;
    // These metrics make a horizontal pitch of 0. The fallback pitch of 84 is written into the
    // context, so whatever reads charWidth and gapH afterwards sees it too.
    if (context.gapH == -context.charWidth) {
        context.charWidth = kFallbackCharWidth;
        context.gapH = kFallbackCharGap;
    }
    const double px = std::max(1, pitchX(context));
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        int count = 0;
        for (const Outline* s = small->next; s != small && s->right >= g->left; s = s->next) {
            if (overlaps(rectOf(*g), *s)) ++count;
        }
        // For a gap 840 wide and a pitch of 84 the limit is 26, so 27 small components remove it.
        if ((widthOf(*g) * static_cast<double>(kSmallOutlinesPerPitchPercent) / px) / 100 + 1 < count) {
            g = removeOutline(g);
        }
    }
    freeWhenEmpty(gapList(context));
    return kSuccess;
}

// Sorts the lines, finds the nearest bound above and below each one, and keeps the distances that
// suit a tier gap. A gap between two lines is usually found from both, and the merge at the end
// folds such pairs together.
int findTierGapCandidates(LayoutContext& context) {
    Outline* lines = context.outlineLists[outlines];
    if (isEmptyList(lines)) return kSuccess;
    if (sortOutlineList(lines) != kSuccess) return kOutOfMemory;
    const GapSearch search{context, static_cast<std::int32_t>(resolutionUnit(context) * kMinLineUnits),
                           context.charWidth, context.charWidth / 3};
    const std::int64_t gapSize = std::int64_t{pitchY(context)} * vertPassParams[vTierGapPercent] / 100;
    const std::int64_t reach = std::int64_t{kNeighbourReachChars} * search.cw;
    const std::int32_t imageHeight = context.image != nullptr ? context.image->height : context.areaRect.bottom + 1;
    for (const Outline* n = lines->next; n != lines; n = n->next) {
        if (heightOf(*n) < search.minSize) continue;
        Candidate below, above;
        // The page edges compete first, so a line without neighbours still gets a gap to the edge,
        // and a nearer line replaces it.
        compete(below, std::int64_t{imageHeight} - n->bottom - 1,
                {n->left, n->bottom + 1, n->right, imageHeight - kPageEdgeInset}, search.cw);
        compete(above, std::int64_t{n->top} - 1, {n->left, kPageEdgeInset, n->right, n->top - 1}, search.cw);
        // The list runs from right to left, so next leads to lines further left and prev to lines
        // further right. The reach only ends the walks; countsAsNeighbour decides.
        for (const Outline* x = n->next; x != lines && x->right >= n->left - reach; x = x->next) {
            search.look(*n, *x, below, above);
        }
        for (const Outline* x = n->prev; x != lines && x->left <= n->right + reach; x = x->prev) {
            search.look(*n, *x, below, above);
        }
        for (const Candidate* c : {&below, &above}) {
            // Both limits are exclusive: a gap size of 100 accepts distances 101 to 2999.
            if (c->distance > gapSize && c->distance < kMaxGapFactor * gapSize) {
                if (addGap(gapList(context), c->rect) != kSuccess) return kOutOfMemory;
            }
        }
    }
    freeWhenEmpty(gapList(context));
    if (gapList(context) == nullptr) return kSuccess;
    if (sortOutlineList(gapList(context)) != kSuccess) return kOutOfMemory;
    mergeOverlappingTierGapsSorted(context);
    // Trimming comes after merging because a merged gap spans more columns and may run over lines
    // that neither part met.
    return trimGapsByLines(context, search.minSize, static_cast<int>(gapSize));
}

// Takes the gaps out of the context and fills its slot with the bands grown from them. The old
// list belongs to this function from here on and is released on every way out.
int chainTierGaps(LayoutContext& context) {
    Outline* old = gapList(context);
    gapList(context) = nullptr;
    if (isEmptyList(old)) {
        releaseOutlines(&old);
        return kSuccess;
    }
    const ChainLimits k(context);
    setOutlineClass(old, 0);
    for (Outline* p = old->next; p != old; p = p->next) {
        // classCode counts uses. Starting a band is one use, so a gap that a band has already
        // joined starts none of its own.
        if (++p->classCode >= kUsedUp) continue;
        LayoutRect band = rectOf(*p);
        for (Outline* m = old->next; m != old; m = m->next) {
            // band.left moves as gaps join, so the limit moves left with it. Gaps passed over
            // earlier in this walk are not tried again for the same band.
            if (m->right < band.left - k.window) break;
            if (m == p || m->classCode >= kUsedUp) continue;
            LayoutRect joined;
            if (!joinBand(context, k, band, *m, &joined)) continue;
            band = joined;
            // A gap higher than twice the join distance can serve two bands, as each may use
            // different rows of it. A lower one is used up at once.
            if (heightOf(*m) > k.tall) ++m->classCode;
            else m->classCode = kUsedUp;
        }
        if (widthOf(band) > k.minBand && addGap(gapList(context), band) != kSuccess) {
            releaseOutlines(&old);
            return kOutOfMemory;
        }
    }
    releaseOutlines(&old);
    if (gapList(context) == nullptr) return kSuccess;
    if (sortOutlineList(gapList(context)) != kSuccess) return kOutOfMemory;
    mergeOverlappingTierGaps(context);
    dropGapsCrossedByLines(context);
    dropNarrowGaps(context, static_cast<int>(k.minBand));
    // Height is judged after merging, which can only lower a band, so a high band cut down by an
    // overlap can stay.
    dropTallGaps(context);
    dropGapsWithSmallOutlines(context);
    return gapList(context) == nullptr ? kSuccess : sortOutlineList(gapList(context));
}

int addTierSeparators(const Outline* gaps, LayoutContext& context) {
    if (isEmptyList(gaps)) return kSuccess;
    Outline** separators = &context.outlineLists[kHorzWhiteSpaceList];
    const double charHeight = std::max(1, context.charHeight);
    for (const Outline* b = gaps->next; b != gaps; b = b->next) {
        const std::int32_t h = heightOf(*b);
        // With charHeight 40, a band 80 high gives 32.67, cut to 32, so e is 25 rows. Bands up to
        // 0.9 character heights use 40 percent and those from 3.9 upwards use 20.
        const double x = std::clamp(kPlacementBase - (h / charHeight) * kPlacementSlope, kMinPlacement, kMaxPlacement);
        const std::int32_t e = static_cast<std::int32_t>(x) * h / 100;
        for (const LayoutRect& r : {LayoutRect{b->left, b->top + e, b->right, b->top + e + 1},
                                    LayoutRect{b->left, b->bottom - e, b->right, b->bottom - e + 1}}) {
            Outline* s = createOutline(separators);
            // Separators made before the failure stay in the list, not yet sorted in.
            if (s == nullptr) return kOutOfMemory;
            setRect(*s, r);
            s->classCode = kTierSeparatorClass;
        }
    }
    // Walks such as horizontalSeparatorCrosses end at the first separator below their rectangle,
    // so the new records must be brought into order from top to bottom.
    sortOutlineByCenterY(*separators);
    return kSuccess;
}

}  // namespace ostrane
