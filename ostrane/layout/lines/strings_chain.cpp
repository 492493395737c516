// Chaining boxes into strings: a seed grows by every box that sits within
// the allowed gap beside it, in its centre band, with no tall vertical
// separator in between.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "layout/lines/holding_list.h"
#include "records/status.h"                   // for kSuccess, kOutOfMemory
#include "layout/lines/layout_strings.h"
#include "layout/layout_thresholds.h"        // for overlapMarginPercent
#include "layout/lines/strings_area.h"             // for rectangle helpers, areaDpi
#include "layout/lines/strings_separator_contact.h" // for segmentMeetsRectV

namespace ostrane {

namespace {

// `charHeight` when none was measured: 12 % of the resolution, in 0.1 mm.
constexpr double kDefaultCharHeightTenths = 30;
// Candidates lie at most this many line gaps (`gapV`) below the string.
constexpr int kReachLineGaps = 6;
// The allowed gap follows the string height within these shares of the allowance, percent.
constexpr int kMinGapPercent = 60;
constexpr int kMaxGapPercent = 150;
// Widening of the seed's first centre band in the band passes, px.
constexpr int kFirstBandWidening = 2;
// Vertical separators at least this many times the union's height are tested.
constexpr int kSeparatorHeightFactor = 3;

constexpr std::int64_t kNoUpperLimit = std::numeric_limits<std::int64_t>::max();

struct ChainRules {
    int gapAllowance;
    std::int64_t upper;         // a union higher than this is refused
    bool widenFirstBand;        // the seed's first band is 2 px wider
    bool refuseThirdOverlap;    // a union may not overlap a third string
};

void ensureCharHeight(LayoutContext& context) {
    if (context.charHeight < 1) {
        context.charHeight = tenthsOfMillimetre(areaDpi(context), kDefaultCharHeightTenths);
    }
}

// The growing string: its rectangle, allowed gap and centre band. Computed
// in 64 bits: the single-column allowance is near the 32-bit limit.
class Group {
public:
    Group(const LayoutContext& context, const ChainRules& rules, const Outline& seed)
        : context_(context), rules_(rules), rect_(rectOf(seed)) {
        update(rules.widenFirstBand ? kFirstBandWidening : 0);
    }

    const LayoutRect& rect() const { return rect_; }
    void grow(const LayoutRect& united) {
        rect_ = united;
        update(0);
    }
    // Within the allowed gap beside the group and inside its centre band.
    bool reaches(const Outline& c) const {
        return c.right >= rect_.left - gap_ && c.left <= rect_.right + gap_ && c.bottom >= bandLow_ &&
               c.top <= bandHigh_;
    }

private:
    void update(int widening) {
        const std::int64_t a = rules_.gapAllowance;
        const std::int64_t height = heightOf(rect_);
        const std::int64_t gMin = a * kMinGapPercent / 100;
        const std::int64_t gMax = a * kMaxGapPercent / 100;
        gap_ = std::max(std::min(a * height / context_.charHeight, gMax), gMin);
        const std::int64_t w = height * layoutThresholds[overlapMarginPercent] / 100 + widening;
        bandLow_ = (std::int64_t{rect_.bottom} + rect_.top - w) >> 1;
        bandHigh_ = (std::int64_t{rect_.bottom} + rect_.top + w) >> 1;
    }

    const LayoutContext& context_;
    const ChainRules& rules_;
    LayoutRect rect_;
    std::int64_t gap_ = 0, bandLow_ = 0, bandHigh_ = 0;
};

// A vertical separator tall enough (or marked 1) crosses the union. The
// list is sorted by left edge, so the walk ends where the union lies left.
bool separatorCrosses(const Outline* separators, const LayoutRect& united) {
    if (separators == nullptr) return false;
    for (const Outline* s = separators->next; s != separators; s = s->next) {
        if (heightOf(*s) < kSeparatorHeightFactor * heightOf(united) && s->mark != 1) continue;
        const int contact = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, united);
        if (contact == kRectLeftOfSegment) return false;
        if (contact == 1) return true;
    }
    return false;
}

bool thirdStringOverlaps(const Outline* head, const Outline* seed, const Outline* candidate,
                         const LayoutRect& united) {
    for (const Outline* t = head->next; t != head && t->top <= united.bottom; t = t->next) {
        if (t != seed && t != candidate && overlaps(united, *t)) return true;
    }
    return false;
}

// Grows the seed by every candidate it reaches, rescanning from the first
// record after each join; stores the final rectangle in the seed.
int growString(LayoutContext& context, Outline* seed, const ChainRules& rules) {
    Outline* head = context.outlineLists[outlines];
    const std::int64_t reach = std::int64_t{kReachLineGaps} * context.gapV;
    Group group(context, rules, *seed);
    for (Outline* c = head->next; c != head; c = c->next) {
        if (c == seed) continue;
        if (std::int64_t{c->top} - group.rect().bottom + 1 > reach) break;
        if (!group.reaches(*c)) continue;
        const LayoutRect united = unite(group.rect(), *c);
        if (heightOf(united) > rules.upper) continue;
        if (separatorCrosses(context.outlineLists[vSeparators], united)) continue;
        if (rules.refuseThirdOverlap && thirdStringOverlaps(head, seed, c, united)) continue;
        group.grow(united);
        if (moveMembersAndDelete(c, seed) == nullptr) return kOutOfMemory;
        c = head;  // restart at the first record
    }
    setRect(*seed, group.rect());
    return kSuccess;
}

bool strictlyWithin(std::int32_t height, std::int64_t lower, std::int64_t upper) {
    return lower < height && height < upper;
}

}  // namespace

int chainStringsInBand(LayoutContext& context, int gapAllowance, int lower, int upper) {
    Outline** strings = &context.outlineLists[outlines];
    if (isEmptyList(*strings)) return kSuccess;
    Outline* head = *strings;
    {
        HoldingList holding(strings);
        if (holding.create() != kSuccess) return kOutOfMemory;
        for (Outline* r = head->next; r != head;) {
            Outline* following = r->next;
            if (!strictlyWithin(heightOf(*r), lower, upper)) holding.take(r);
            r = following;
        }
        if (qsortOutlineByYX(head) != kSuccess) return kOutOfMemory;
        ensureCharHeight(context);

        const ChainRules rules{gapAllowance, upper, true, false};
        for (Outline* seed = head->next; seed != head;) {
            if (growString(context, seed, rules) != kSuccess) return kOutOfMemory;
            Outline* following = seed->next;
            if (!strictlyWithin(heightOf(*seed), lower, upper)) holding.take(seed);
            seed = following;
        }
    }
    return qsortOutlineByYX(head);
}

int chainStringsAcrossBands(LayoutContext& context, int gapAllowance) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    sortOutlineByY(head);
    ensureCharHeight(context);
    const ChainRules rules{gapAllowance, kNoUpperLimit, false, true};
    for (Outline* seed = head->next; seed != head; seed = seed->next) {
        if (growString(context, seed, rules) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

}  // namespace ostrane
