// Dotted and dashed separators: small dense components chained along a
// row or a column, kept when their dots are regular and nothing crosses them.
// Both directions share one code path through Axis (along: x for horizontal
// chains, y for vertical ones).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "fld.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"  // for SeparatorFlag
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/lines/strings_area.h"  // for areaDpi, tenthsOfMillimetre, rectOf
#include "layout/ruled_lines/ruled_separators.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Dots are at least as large as 2.5 mm characters, gaps 1 mm.
constexpr double kMinCharTenthMm = 25.0;
constexpr double kMinGapTenthMm = 10.0;
// A dot fills this share of its box.
constexpr double kMinDotDensity = 0.45;
// More candidates than this: the area is too noisy for dotted lines.
constexpr std::size_t kMaxCandidates = 5000;
// Chains shorter than 1.5 characters are dropped; chains closer than that join.
constexpr int kMinChainPercentOfChar = 150;
// Regularity: at least 4 dots and 4 distances, one dot per 7 mm and two more.
constexpr std::size_t kMinDots = 4;
constexpr double kDotsPerLengthTenthMm = 70.0;
constexpr int kExtraDots = 2;
// Spread of thickness and distance below 30 % of their means is regular.
constexpr double kMaxSpreadShare = 0.3;
// Dots are 0.1 to 1 mm thick and 0.3 to 4 mm apart.
constexpr double kMinDotTenthMm = 1.0;
constexpr double kMaxDotTenthMm = 10.0;
constexpr double kMinDistanceTenthMm = 3.0;
constexpr double kMaxDistanceTenthMm = 40.0;
// Vertical dots are at most 1.7 character heights apart.
constexpr double kMaxVerticalDistanceChars = 1.7;
// Crossing: components reaching 0.3 mm of the centre line, one per 4 mm and two
// more, or covering a fifth of the chain's length, cross it.
constexpr double kCentreLineTenthMm = 3.0;
constexpr double kCrossingPerLengthTenthMm = 40.0;
constexpr int kExtraCrossings = 2;
constexpr double kMaxCrossingShare = 0.2;
// Chains of one line lie within 1 mm.
constexpr double kSameLineTenthMm = 10.0;
// Class byte of a dotted separator field: dotted and found in the image.
constexpr std::uint8_t kDottedFieldClass = kSeparatorDotted | kSeparatorFromRuledLine;
// laidOut and outline classes of separators by direction.
constexpr std::int16_t kHorizontalSeparator = 1;
constexpr std::int16_t kVerticalSeparator = 2;

// A candidate component, copied out of the outline lists by box and pixel count. It holds no
// pointer back, so removeSeparatorDots has to find the outline again by its box. In chainDots,
// free ends once a dot starts or joins a chain, while marked is set only on joining and can be
// cleared again.
struct Dot {
    LayoutRect box;
    std::int32_t pixelCount;
    bool free = true;    // not yet in a chain
    bool marked = false;  // member of a chain
};

// a1 and a2 are a box's ends along the line, c1 and c2 its edges across it. Edges are inclusive: a
// box from 10 to 14 has length 5 and centre 12.
struct Axis {
    bool vertical;
    int a1(const LayoutRect& r) const { return vertical ? r.top : r.left; }
    int a2(const LayoutRect& r) const { return vertical ? r.bottom : r.right; }
    int c1(const LayoutRect& r) const { return vertical ? r.left : r.top; }
    int c2(const LayoutRect& r) const { return vertical ? r.right : r.bottom; }
    int length(const LayoutRect& r) const { return a2(r) - a1(r) + 1; }
    int thickness(const LayoutRect& r) const { return c2(r) - c1(r) + 1; }
    int centre(const LayoutRect& r) const { return (c1(r) + c2(r)) / 2; }
};

bool inside(const LayoutRect& inner, const LayoutRect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

LayoutRect united(const LayoutRect& a, const LayoutRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Ordinary outlines must stay strictly below both limits and be dense enough: a box of 10 by 10
// needs a pixelCount of at least 45. Small outlines are taken without any test, and a null list
// adds nothing.
std::vector<Dot> collectCandidates(const LayoutContext& context, int maxWidth, int maxHeight) {
    std::vector<Dot> dots;
    if (const Outline* list = context.outlineLists[outlines]; list != nullptr) {
        for (const Outline* o = list->next; o != list; o = o->next) {
            const int w = widthOf(*o), h = heightOf(*o);
            if (w < maxWidth && h < maxHeight && o->pixelCount >= kMinDotDensity * w * h)
                dots.push_back({rectOf(*o), o->pixelCount});
        }
    }
    if (const Outline* list = context.outlineLists[smallOutlines]; list != nullptr) {
        for (const Outline* o = list->next; o != list; o = o->next) dots.push_back({rectOf(*o), o->pixelCount});
    }
    return dots;
}

// Components of both lists that reach the chain's centre line.
bool crossed(const Axis& ax, const LayoutRect& chain, const LayoutContext& context, std::int16_t dpi) {
    const int centre = ax.centre(chain);
    const int near = tenthsOfMillimetre(dpi, kCentreLineTenthMm);
    int count = 0;
    long long covered = 0;
    for (const Outline* list : {context.outlineLists[outlines], context.outlineLists[smallOutlines]}) {
        if (list == nullptr) continue;
        for (const Outline* o = list->next; o != list; o = o->next) {
            const LayoutRect r = rectOf(*o);
            // Components wholly inside the chain's box are skipped, because the chain's own dots
            // lie there and would otherwise count as crossing it.
            if (inside(r, chain) || ax.a2(r) < ax.a1(chain) || ax.a1(r) > ax.a2(chain)) continue;
            if (ax.c2(r) < centre - near || ax.c1(r) > centre + near) continue;
            ++count;
            // The whole length of the component counts, including what sticks out past the ends of
            // the chain.
            covered += ax.length(r);
        }
    }
    const int length = ax.length(chain);
    // If 4 mm comes to 40 pixels, a chain of 200 pixels is crossed by 200 / 40 + 2 = 7 components,
    // or by fewer whose lengths add up to more than 40 pixels.
    return length / tenthsOfMillimetre(dpi, kCrossingPerLengthTenthMm) + kExtraCrossings <= count ||
           covered > kMaxCrossingShare * length;
}

bool regular(const Axis& ax, const LayoutRect& chain, const std::vector<const Dot*>& members,
             const LayoutContext& context, std::int16_t dpi) {
    const std::size_t k = members.size();
    // The division rounds down and the comparison is strict: a chain of 700 pixels, where 7 mm
    // comes to 70, needs more than 700 / 70 + 2 = 12 dots.
    if (k < kMinDots ||
        static_cast<int>(k) <= ax.length(chain) / tenthsOfMillimetre(dpi, kDotsPerLengthTenthMm) + kExtraDots)
        return false;
    // Welford's running mean and sum of squares.
    double meanT = 0, m2T = 0, meanG = 0, m2G = 0;
    std::size_t distances = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const double t = ax.thickness(members[i]->box);
        const double dT = t - meanT;
        meanT += dT / static_cast<double>(i + 1);
        m2T += dT * (t - meanT);
        if (i == 0) continue;
        // Distance between the centres of neighbouring dots plus one, so centres at 10 and 30 give
        // 21. The members have to arrive in order along the line, which the sorting in chainDots
        // ensures.
        const double g = std::abs((ax.a1(members[i]->box) + ax.a2(members[i]->box)) / 2 -
                                  (ax.a1(members[i - 1]->box) + ax.a2(members[i - 1]->box)) / 2 + 1);
        ++distances;
        const double dG = g - meanG;
        meanG += dG / static_cast<double>(distances);
        m2G += dG * (g - meanG);
    }
    // k members give k - 1 distances, so this raises the real minimum to five dots. It also keeps
    // both divisors below above zero.
    if (distances < kMinDots) return false;
    const double sigmaT = std::sqrt(m2T / static_cast<double>(k - 1));
    const double sigmaG = std::sqrt(m2G / static_cast<double>(distances - 1));
    // Pixels per millimetre, taken as dpi / 25. At 250 dpi this is 10, so the bounds below admit a
    // mean thickness of 1 to 10 pixels and a mean distance of 3 to 40.
    const double mm = dpi * 4.0 / 100.0;
    const bool oddThickness = sigmaT >= kMaxSpreadShare * meanT || meanT < kMinDotTenthMm * mm / 10 ||
                              meanT > kMaxDotTenthMm * mm / 10;
    const bool oddDistance = sigmaG >= kMaxSpreadShare * meanG || meanG < kMinDistanceTenthMm * mm / 10 ||
                             meanG > kMaxDistanceTenthMm * mm / 10;
    // One regular measure is enough here: evenly spaced dots may vary in thickness, and equally
    // thick ones may vary in spacing.
    if (oddThickness && oddDistance) return false;
    // Limits how far the irregular measure may stray. Means of 4 and 20 average 12, so spreads of
    // 1 and 11 are rejected although the thickness alone is regular.
    if ((meanT + meanG) * 0.5 <= sigmaT + sigmaG) return false;
    if (ax.vertical && meanG > kMaxVerticalDistanceChars * context.charHeight) return false;
    return true;
}

// Grows chains greedily from sorted dots, drops the short, irregular and crossed ones, joins
// pieces of one line and returns the boxes that reach minLength. The caller's dots are reordered
// and their flags changed; the marks are what removeSeparatorDots reads later. join is the largest
// gap a chain bridges, scan the distance at which the search for further dots stops.
std::vector<LayoutRect> chainDots(const Axis& ax, std::vector<Dot>& dots, int join, int scan, int minLength,
                                  const LayoutContext& context) {
    const std::int16_t dpi = areaDpi(context);
    // Order along the line is needed twice: it lets the scan below stop at the first dot that
    // starts too far away, and it gives regular its neighbours in sequence.
    std::stable_sort(dots.begin(), dots.end(), [&](const Dot& a, const Dot& b) {
        return ax.a1(a.box) != ax.a1(b.box) ? ax.a1(a.box) < ax.a1(b.box) : ax.c1(a.box) < ax.c1(b.box);
    });
    std::vector<LayoutRect> chains;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (!dots[i].free) continue;
        dots[i].free = false;
        LayoutRect box = dots[i].box;
        bool joined = false;
        for (std::size_t j = i + 1; j < dots.size(); ++j) {
            Dot& e = dots[j];
            if (!e.free) continue;
            if (ax.a1(e.box) - ax.a2(box) + 1 > scan) break;
            // The dot must overlap the box grown so far, not just the last dot, so a slightly
            // slanted line can still be followed as its box widens. A dot passed over here stays
            // free for a later chain.
            if (ax.c2(e.box) < ax.c1(box) || ax.c2(box) < ax.c1(e.box)) continue;
            if (ax.a2(e.box) < ax.a1(box) - join || ax.a2(box) + join < ax.a1(e.box)) continue;
            box = united(box, e.box);
            e.free = false;
            e.marked = dots[i].marked = true;
            joined = true;
        }
        // A dot that found no partner makes no chain and stays unmarked, so it is not taken out of
        // the component lists as part of a line.
        if (joined) chains.push_back(box);
    }
    std::stable_sort(chains.begin(), chains.end(),
                     [&](const LayoutRect& a, const LayoutRect& b) { return ax.c1(a) < ax.c1(b); });
    const int charAlong = ax.vertical ? context.charHeight : context.charWidth;
    // Clears the marks of a rejected chain so that its dots remain ordinary components. Dots do
    // not record their chain, so membership is decided by lying inside its box. The result is true
    // so that the erase_if predicates can return it directly.
    auto drop = [&](const LayoutRect& chain) {
        for (Dot& d : dots) {
            if (d.marked && inside(d.box, chain)) d.marked = false;
        }
        return true;
    };
    // With a character width of 20, a horizontal chain needs 20 * 150 / 100 = 30 pixels to stay.
    std::erase_if(chains, [&](const LayoutRect& c) {
        if (ax.length(c) >= charAlong * kMinChainPercentOfChar / 100) return false;
        return drop(c);
    });
    // Each piece has to prove regular and uncrossed by itself before pieces are joined; the joined
    // line is not tested again.
    std::erase_if(chains, [&](const LayoutRect& c) {
        std::vector<const Dot*> members;
        for (const Dot& d : dots) {
            if (d.marked && inside(d.box, c)) members.push_back(&d);
        }
        if (regular(ax, c, members, context, dpi) && !crossed(ax, c, context, dpi)) return false;
        return drop(c);
    });
    // Pieces of one dotted line become one.
    const int sameLine = tenthsOfMillimetre(dpi, kSameLineTenthMm);
    const int reach = charAlong * kMinChainPercentOfChar / 100;
    for (std::size_t a = 0; a < chains.size(); ++a) {
        // Every join restarts b at 0, because the larger box may now reach chains that were passed
        // over before.
        for (std::size_t b = 0; b < chains.size();) {
            if (b != a && std::abs(ax.centre(chains[a]) - ax.centre(chains[b]) + 1) <= sameLine &&
                ax.a2(chains[b]) >= ax.a1(chains[a]) - reach && ax.a2(chains[a]) + reach >= ax.a1(chains[b])) {
                chains[a] = united(chains[a], chains[b]);
                chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(b));
                // Erasing an earlier entry moves the grown chain down one place: with a = 3 and b
                // = 1 it is then at index 2.
                if (b < a) --a;
                b = 0;
                continue;
            }
            ++b;
        }
    }
    // The final length is tested only after joining, since pieces too short alone may reach it
    // together.
    std::erase_if(chains, [&](const LayoutRect& c) { return ax.length(c) < minLength; });
    return chains;
}

// The chain as a line along its centre.
LayoutRect centreLine(const Axis& ax, const LayoutRect& c) {
    const int centre = ax.centre(c);
    return ax.vertical ? LayoutRect{centre, c.top, centre, c.bottom} : LayoutRect{c.left, centre, c.right, centre};
}

// Adds one field per chain to the caller's list, then numbers and sorts the whole list, including
// fields that were there before. On kOutOfMemory the fields already made stay in the list.
int makeSeparatorFields(const Axis& ax, const std::vector<LayoutRect>& chains, Fld** fields,
                        const LayoutContext& context) {
    for (const LayoutRect& c : chains) {
        Fld* f = createFld(fields);
        if (f == nullptr) return kOutOfMemory;
        const LayoutRect line = centreLine(ax, c);
        f->left = line.left;
        f->top = line.top;
        f->right = line.right;
        f->bottom = line.bottom;
        f->column = -1;
        // The area's attributes are copied first and the class set afterwards; the other way round
        // the copy would overwrite the class.
        f->attr = context.origAttr;
        f->attr.classCode = kDottedFieldClass;
        f->laidOut = ax.vertical ? kVerticalSeparator : kHorizontalSeparator;
    }
    // The list can still be null when there were no chains.
    if (*fields != nullptr) {
        setFieldNum(*fields);
        if (ax.vertical) {
            sortFldByCenterX(*fields);
        } else {
            sortFldByCenterY(*fields);
        }
    }
    return kSuccess;
}

// The chained dots leave the component lists.
void removeSeparatorDots(const std::vector<Dot>& dots, LayoutContext& context) {
    // Counts per box rather than a plain set, because several components can have the same box,
    // and then only as many are removed as were chained.
    std::map<std::tuple<int, int, int, int>, int> chained;
    for (const Dot& d : dots) {
        if (d.marked) ++chained[{d.box.left, d.box.top, d.box.right, d.box.bottom}];
    }
    if (chained.empty()) return;
    for (Outline* list : {context.outlineLists[outlines], context.outlineLists[smallOutlines]}) {
        if (list == nullptr) continue;
        // Each list starts from the full counts, since a dot does not record which of the two
        // lists it came from.
        std::map<std::tuple<int, int, int, int>, int> left = chained;
        for (Outline* o = list->next; o != list; o = o->next) {
            const auto it = left.find({o->left, o->top, o->right, o->bottom});
            if (it == left.end() || it->second == 0) continue;
            --it->second;
            // The walk continues from the entry removeOutline returns, as the removed one can no
            // longer supply the next link.
            o = removeOutline(o);
        }
    }
}

// Enters the chains' centre lines among the area's separator outlines. Existing entries stay, and
// the whole list is sorted again by centre.
int appendSeparatorSegments(const Axis& ax, const std::vector<LayoutRect>& chains, Outline** separators) {
    for (const LayoutRect& c : chains) {
        Outline* o = createOutline(separators);
        if (o == nullptr) return kOutOfMemory;
        setRect(*o, centreLine(ax, c));
        o->classCode = ax.vertical ? kVerticalSeparator : kHorizontalSeparator;
        o->mark = 0;
    }
    if (*separators != nullptr) {
        if (ax.vertical) {
            sortOutlineByCenterX(*separators);
        } else {
            sortOutlineByCenterY(*separators);
        }
    }
    return kSuccess;
}

// The sizes of one area's dots and of the gaps their chains bridge, from
// its character size and gaps (at least 2.5 and 1 mm).
struct DotSizes {
    int w, h, gh, gv;
    explicit DotSizes(const LayoutContext& context) {
        const std::int16_t dpi = areaDpi(context);
        w = std::max(context.charWidth, tenthsOfMillimetre(dpi, kMinCharTenthMm));
        h = std::max(context.charHeight, tenthsOfMillimetre(dpi, kMinCharTenthMm));
        gh = std::max(context.gapH, tenthsOfMillimetre(dpi, kMinGapTenthMm));
        gv = std::max(context.gapV, tenthsOfMillimetre(dpi, kMinGapTenthMm));
    }
    // A dot of a line of the direction is below these in width and height.
    int maxWidth(const Axis& ax) const {
        // For vertical lines the two limits change places: width is now the thickness, bounded
        // through h, and height the length, bounded through w, as if a horizontal dot were turned
        // by a quarter.
        return ax.vertical ? h * layoutThresholds[dotMaxThicknessPercent] / 100
                           : w * layoutThresholds[dotMaxLengthPercent] / 100;
    }
    int maxHeight(const Axis& ax) const {
        return ax.vertical ? w * layoutThresholds[dotMaxLengthPercent] / 100
                           : h * layoutThresholds[dotMaxThicknessPercent] / 100;
    }
    // Turns the percentages into pixels of one character plus one gap. With w = 25, gh = 10 and a
    // join percentage of 200, horizontal dots join across up to 35 * 200 / 100 = 70 pixels.
    std::vector<LayoutRect> chain(const Axis& ax, std::vector<Dot>& dots, const LayoutContext& context) const {
        const auto& t = layoutThresholds;
        if (ax.vertical)
            return chainDots(ax, dots, (h + gv) * t[dotJoinGapPercentV] / 100, (h + gv) * t[dotScanGapPercentV] / 100,
                             t[minDottedLengthV], context);
        return chainDots(ax, dots, (w + gh) * t[dotJoinGapPercentH] / 100, (w + gh) * t[dotScanGapPercentH] / 100,
                         t[minDottedLengthH], context);
    }
};

}  // namespace

// Searches horizontal lines first and vertical ones second, each only if its attribute asks for
// it. Lines found become fields of subResult and, on request, separator outlines of the area,
// while their dots leave the component lists. The result is kSuccess, also when nothing is found,
// or kOutOfMemory.
int findDottedSeparators(LayoutContext& context, LayoutResult& subResult) {
    const FldAttr& a = context.attr;
    if (a.hDottedLines == 0 && a.vDottedLines == 0) return kSuccess;
    if (context.outlineLists[outlines] != nullptr && qsortOutlineByYX(context.outlineLists[outlines]) == kOutOfMemory)
        return kOutOfMemory;
    const DotSizes sizes(context);

    std::vector<Dot> horizontalDots, verticalDots;
    std::vector<LayoutRect> horizontalChains, verticalChains;
    if (a.hDottedLines != 0) {
        horizontalDots = collectCandidates(context, sizes.maxWidth(Axis{false}), sizes.maxHeight(Axis{false}));
        // Too many candidates end the whole search, the vertical one included, before any field is
        // made or any dot removed.
        if (horizontalDots.size() > kMaxCandidates) return kSuccess;
        horizontalChains = sizes.chain(Axis{false}, horizontalDots, context);
        if (makeSeparatorFields(Axis{false}, horizontalChains, &subResult.horzSeparators, context) == kOutOfMemory)
            return kOutOfMemory;
    }
    // The dots of the horizontal lines leave the lists first: where a dotted
    // grid is drawn on a turned or straightened page, they lie beside the
    // vertical lines' centres and would count as crossing them.
    removeSeparatorDots(horizontalDots, context);
    // Candidates are collected afresh from the reduced lists, so a dot shared by a horizontal and
    // a vertical line belongs to the horizontal one.
    if (a.vDottedLines != 0) {
        verticalDots = collectCandidates(context, sizes.maxWidth(Axis{true}), sizes.maxHeight(Axis{true}));
        if (verticalDots.size() > kMaxCandidates) return kSuccess;
        verticalChains = sizes.chain(Axis{true}, verticalDots, context);
        if (makeSeparatorFields(Axis{true}, verticalChains, &subResult.vertSeparators, context) == kOutOfMemory)
            return kOutOfMemory;
    }
    // horizontalChains is empty unless hDottedLines was set, so this attribute adds separators
    // only together with that one. The same holds for the vertical pair below.
    if (a.hDottedCellLines != 0 &&
        appendSeparatorSegments(Axis{false}, horizontalChains, &context.outlineLists[hSeparators]) == kOutOfMemory)
        return kOutOfMemory;
    removeSeparatorDots(verticalDots, context);
    if (a.vDottedCellLines != 0 &&
        appendSeparatorSegments(Axis{true}, verticalChains, &context.outlineLists[vSeparators]) == kOutOfMemory)
        return kOutOfMemory;
    if (context.outlineLists[outlines] != nullptr && qsortOutlineByYX(context.outlineLists[outlines]) == kOutOfMemory)
        return kOutOfMemory;
    return kSuccess;
}

// A trial run that leaves the context unchanged: true only if both directions yield at least one
// chain from dots lying wholly within rect. The dotted-line attributes are not consulted, and
// horizontal dots stay in the lists while the vertical direction is tested.
bool holdsDottedGrid(const LayoutContext& context, const LayoutRect& rect) {
    const DotSizes sizes(context);
    const auto insideRect = [&](const Dot& d) {
        return d.box.left >= rect.left && d.box.right <= rect.right && d.box.top >= rect.top &&
               d.box.bottom <= rect.bottom;
    };
    for (const Axis ax : {Axis{false}, Axis{true}}) {
        // Each direction needs its own dots, because chaining reorders them and uses up their free
        // flags. The limit on candidates applies after the dots outside rect are gone, so noise
        // elsewhere in the area does not count towards it.
        std::vector<Dot> dots = collectCandidates(context, sizes.maxWidth(ax), sizes.maxHeight(ax));
        std::erase_if(dots, [&](const Dot& d) { return !insideRect(d); });
        if (dots.size() > kMaxCandidates || sizes.chain(ax, dots, context).empty()) return false;
    }
    return true;
}

}  // namespace ostrane
