// Character outlines to vertical lines: a line grows downwards and upwards
// by every outline that reaches into its central band within the allowed
// gap, with no long horizontal separator in between; narrow lines are built
// first so that small marks do not bridge neighbouring columns.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/lines/layout_strings.h"       // for appendOutlineNode
#include "layout/lines/strings_area_classifier.h"  // for installedAreaClassifier
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "layout/lines/holding_list.h"
#include "cpict_info.h"
#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn
#include "records/status.h"                    // for kSuccess, kOutOfMemory

namespace ostrane {

using namespace vertical;

namespace {

// Width bands of the narrow-first passes, tenths of a character width.
struct WidthBand {
    int lowerTenths, upperTenths;
};
constexpr WidthBand kWidthBands[] = {{0, 15}, {10, 25}, {20, 35}, {30, 50}, {44, 100}};
// Character width when none was measured, resolution units (0.12 x dpi).
constexpr double kDefaultCharWidthUnits = 3.0;
// Candidates lie at most this many character gaps left of the line.
constexpr int kStopCharGaps = 6;
// The allowed gap follows the line width within these shares of the join distance, percent.
constexpr int kMinGapPercent = 60;
constexpr int kMaxGapPercent = 150;
// Horizontal separators at least this many line widths long keep lines apart.
constexpr int kSeparatorLengthFactor = 3;
// Narrow lines and the picture components they take, resolution units.
constexpr double kNarrowLineUnits = 15;
constexpr double kPictureHeightUnits = 30;
// A picture component's width may differ from the line's by half the line's width.
constexpr double kPictureWidthTolerance = 0.5;
// ... and stand this share of the line's width above or below it.
constexpr double kPictureReach = 0.4;

// A component this much wider than a character, with a height between the
// two shares below, is a character touching the ruby beside it, percent of
// the character width: no character of a column is half again as wide as the
// column's characters, and a thin rule is no character.
constexpr std::int64_t kTouchingRubyWidthPercent = 140;
constexpr std::int64_t kTouchingRubyMinHeightPercent = 60;
constexpr std::int64_t kTouchingRubyHeightPercent = 150;
// The cut is sought this far into the component from its left, and at least
// the ruby's narrowest width from its right, percent of the character width.
constexpr std::int64_t kCutFromLeftPercent = 75;
constexpr std::int64_t kRubyMinWidthPercent = 25;
// The cut column holds at most this share of the component's height in ink,
// percent: where a character touches its ruby, a stroke end or two meet,
// thickened on a scan binarised dark to a fifth of the height or so.
constexpr std::int64_t kCutInkPercent = 25;

void applyCharWidthDefault(LayoutContext& context) {
    if (context.charWidth <= 0) {
        context.charWidth = static_cast<std::int32_t>(resolutionUnit(context) * kDefaultCharWidthUnits);
    }
}

// The growing line: its rectangle, the gap it may bridge and its central
// band. On a turned page a long column drifts sideways along its length, so
// the centre of its box lies off the column at both ends, by up to the blank
// between two columns; a drifting line's band is then centred on its own
// characters nearest the candidate, as wide as the band of its widest one,
// and a drifting candidate line is measured by its characters in the rows
// the line reaches, not by its box.
class GrowingLine {
public:
    GrowingLine(const LayoutContext& context, std::int64_t joinDistance, const Outline& seed)
        : context_(context), join_(joinDistance), line_(seed), rect_(rectOf(seed)) {
        update();
    }
    const LayoutRect& rect() const { return rect_; }
    void grow(const LayoutRect& united) {
        rect_ = united;
        update();
    }
    bool reaches(const Outline& c) const {
        if (c.bottom < rect_.top - gap_ || c.top > rect_.bottom + gap_) return false;
        const Span reach = candidateSpan(c);
        if (!drifts_) return reach.right >= bandLeft_ && reach.left <= bandRight_;
        if (reach.right < rect_.left || reach.left > rect_.right) return false;
        const LayoutRect near = charactersWithin(line_, static_cast<std::int32_t>(c.top - gap_ - context_.charWidth),
                                                 static_cast<std::int32_t>(c.bottom + gap_ + context_.charWidth));
        if (near.left > near.right) return reach.right >= bandLeft_ && reach.left <= bandRight_;
        const std::int64_t centre2 = std::int64_t{near.left} + near.right;
        return reach.right >= (centre2 - band_) >> 1 && reach.left <= (centre2 + band_) >> 1;
    }

private:
    void update() {
        const std::int64_t width = widthOf(rect_);
        const std::int64_t charWidth = std::max(1, context_.charWidth);
        gap_ = std::min(join_ * width / charWidth, join_ * kMaxGapPercent / 100);
        gap_ = std::max(gap_, join_ * kMinGapPercent / 100);
        drifts_ = driftsSideways(line_, widthOf(rect_), context_);
        const std::int64_t bandBase = drifts_ ? widestCharacter(line_) : width;
        band_ = bandBase * vertPassParams[vCentralBandPercent] / 100;
        bandLeft_ = (std::int64_t{rect_.right} + rect_.left - band_) >> 1;
        bandRight_ = (std::int64_t{rect_.right} + rect_.left + band_) >> 1;
    }

    struct Span {
        std::int32_t left, right;
    };
    // The candidate's columns: a drifting candidate line's characters in
    // the rows this line reaches, else its box.
    Span candidateSpan(const Outline& c) const {
        if (!driftsSideways(c, widthOf(c), context_)) return {c.left, c.right};
        const LayoutRect near = charactersWithin(c, static_cast<std::int32_t>(rect_.top - gap_),
                                                 static_cast<std::int32_t>(rect_.bottom + gap_));
        if (near.left > near.right) return {c.left, c.right};
        return {near.left, near.right};
    }

    const LayoutContext& context_;
    std::int64_t join_;
    const Outline& line_;  // its members grow with it
    LayoutRect rect_;
    std::int64_t gap_ = 0, band_ = 0, bandLeft_ = 0, bandRight_ = 0;
    bool drifts_ = false;
};

// A long (or user-marked) horizontal separator crosses the union.
bool separatorKeepsApart(const LayoutContext& context, const LayoutRect& united) {
    const std::int64_t minLength = std::int64_t{kSeparatorLengthFactor} * widthOf(united);
    return horizontalSeparatorCrosses(context.outlineLists[hSeparators], united, [&](const Outline& s) {
        return widthOf(s) >= minLength || s.mark == 1;
    });
}

bool thirdLineOverlaps(const Outline* head, const Outline* line, const Outline* candidate, const LayoutRect& u) {
    for (const Outline* x = head->next; x != head && x->right >= u.left; x = x->next) {
        if (x == line || x == candidate) continue;
        if (x->left <= u.right && x->bottom >= u.top && x->top <= u.bottom) return true;
    }
    return false;
}

struct GrowRules {
    std::int64_t upper;   // widest union, px (0: no limit)
    bool refuseThird;     // a union may not overlap a third line
};

// Grows the line by every candidate it reaches, rescanning from the first
// record after each join, and stores the final rectangle in it.
int growLine(LayoutContext& context, Outline* line, int joinDistance, const GrowRules& rules) {
    Outline* head = context.outlineLists[outlines];
    const std::int64_t stopDistance = std::int64_t{kStopCharGaps} * context.gapH;
    GrowingLine growing(context, joinDistance, *line);
    for (Outline* c = head->next; c != head; c = c->next) {
        if (c == line) continue;
        if (std::int64_t{growing.rect().left} - c->right + 1 > stopDistance) break;
        if (!growing.reaches(*c)) continue;
        const LayoutRect united = unite(growing.rect(), *c);
        if (rules.upper > 0 && widthOf(united) > rules.upper) continue;
        if (separatorKeepsApart(context, united)) continue;
        if (rules.refuseThird && thirdLineOverlaps(head, line, c, united)) continue;
        growing.grow(united);
        if (moveMembersAndDelete(c, line) == nullptr) return kOutOfMemory;
        c = head;
    }
    setRect(*line, growing.rect());
    return kSuccess;
}

bool strictlyWithin(std::int32_t width, int lower, int upper) { return lower < width && width < upper; }

// Every record without members gets one: a copy of its own rectangle and mark.
int giveSingleMembers(Outline* head) {
    for (Outline* r = head->next; r != head; r = r->next) {
        if (r->subOutlines != nullptr) continue;
        Outline* member = createOutline(&r->subOutlines);
        if (member == nullptr) return kOutOfMemory;
        setRect(*member, rectOf(*r));
        member->mark = r->mark;
    }
    return kSuccess;
}

// The column where a character touching its ruby on the right is cut, or -1.
std::int32_t touchingRubyCut(const LayoutContext& context, const Outline& c) {
    const std::int64_t charWidth = context.charWidth;
    if (charWidth <= 0 || context.image == nullptr || context.image->bits == nullptr || c.subOutlines != nullptr)
        return -1;
    if (widthOf(c) * 100 <= charWidth * kTouchingRubyWidthPercent ||
        heightOf(c) * 100 < charWidth * kTouchingRubyMinHeightPercent ||
        heightOf(c) * 100 > charWidth * kTouchingRubyHeightPercent)
        return -1;
    const std::int32_t rect[4] = {c.left, c.top, c.right, c.bottom};
    std::vector<int> profile(static_cast<std::size_t>(widthOf(c)), 0);
    countBlackPixelsPerColumn(profile.data(), context.image, rect);
    const auto from = static_cast<std::size_t>(charWidth * kCutFromLeftPercent / 100);
    const auto to = profile.size() - static_cast<std::size_t>(charWidth * kRubyMinWidthPercent / 100);
    if (from >= to) return -1;
    const auto valley = std::min_element(profile.begin() + static_cast<std::ptrdiff_t>(from),
                                         profile.begin() + static_cast<std::ptrdiff_t>(to));
    if (std::int64_t{*valley} * 100 > std::int64_t{heightOf(c)} * kCutInkPercent) return -1;
    return c.left + static_cast<std::int32_t>(valley - profile.begin());
}

// Cuts every character that touches the ruby on its right into the
// character and the ruby, so that the ruby's column is built apart.
int cutTouchingRuby(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    for (Outline* c = head->next; c != head; c = c->next) {
        const std::int32_t cut = touchingRubyCut(context, *c);
        if (cut < 0) continue;
        Outline* ruby = createOutline(&context.outlineLists[outlines]);
        if (ruby == nullptr) return kOutOfMemory;
        setRect(*ruby, {cut + 1, c->top, c->right, c->bottom});
        ruby->mark = c->mark;
        c->right = cut - 1;
    }
    return kSuccess;
}

int unionWithMembersSorted(Outline* line, const Outline& added) {
    setRect(*line, unite(rectOf(*line), added));
    sortOutlineByY(line->subOutlines);
    return kSuccess;
}

bool stronglyEncloses(const Outline& s, const Outline& l) {
    return s.left < l.left && l.right < s.right && s.top < l.top && l.bottom < s.bottom;
}

// The reach of a narrow line for picture components, recomputed as it grows.
struct NarrowReach {
    std::int32_t width, half, tolerance;
    explicit NarrowReach(const Outline& line)
        : width(widthOf(line)),
          half(static_cast<std::int32_t>(kPictureWidthTolerance * width)),
          tolerance(static_cast<std::int32_t>(kPictureReach * width)) {}
    bool near(const Outline& line, const Outline& s) const {
        return overlapsHorizontally(line, s) && line.bottom >= s.top - tolerance && s.bottom + tolerance >= line.top;
    }
};

// Takes into the line every other line of about its width next to it.
int takeNeighbourLines(Outline* head, Outline* line) {
    for (Outline* m = head->next; m != head; m = m->next) {
        if (m == line) continue;
        const NarrowReach reach(*line);
        const std::int32_t w = widthOf(*m);
        if (w < reach.width - reach.half || w > reach.width + reach.half || !reach.near(*line, *m)) continue;
        if (mergeInto(m, line) == nullptr) return kOutOfMemory;
        sortOutlineByY(line->subOutlines);
        m = head;
    }
    return kSuccess;
}

// Tries every picture component on one narrow line; returns 1 or -111.
int attachPicturesToLine(LayoutContext& context, Outline* line, std::int32_t maxWidth, std::int32_t maxHeight) {
    Outline* pictureList = context.outlineLists[pictures];
    for (Outline* s = pictureList->next; s != pictureList; s = s->next) {
        const NarrowReach reach(*line);
        const std::int32_t c = widthOf(*s);
        if (c > maxWidth || heightOf(*s) > maxHeight) continue;
        if (stronglyEncloses(*s, *line) || c < reach.width - reach.half || c > reach.width + reach.half) continue;
        if (!reach.near(*line, *s)) continue;
        if (3 * c < heightOf(*s)) {
            // A tall narrow component joins only when the classifier calls it text.
            const AreaClassifier classify = installedAreaClassifier();
            std::int16_t kind = 0;
            double scoreA = 0, scoreB = 0;
            if (classify == nullptr) continue;
            if (classify(&kind, context.image, rectOf(*s), &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
            if (kind != kAreaKindText && kind != kAreaKindTextLines) continue;
        }
        Outline* member = createOutline(&line->subOutlines);
        if (member == nullptr) return kOutOfMemory;
        setRect(*member, rectOf(*s));
        unionWithMembersSorted(line, *s);
        removeOutline(s);
        if (takeNeighbourLines(context.outlineLists[outlines], line) != kSuccess) return kOutOfMemory;
        s = pictureList;
    }
    return kSuccess;
}

}  // namespace

int mergeVerticalLinesInWidthBand(LayoutContext& context, int joinDistance, int lower, int upper) {
    Outline** lines = &context.outlineLists[outlines];
    if (isEmptyList(*lines)) return kSuccess;
    Outline* head = *lines;
    {
        HoldingList holding(lines);
        if (holding.create() != kSuccess) return kOutOfMemory;
        for (Outline* r = head->next; r != head;) {
            Outline* following = r->next;
            if (!strictlyWithin(widthOf(*r), lower, upper)) holding.take(r);
            r = following;
        }
        if (qsortOutlineByRightY(head) != kSuccess) return kOutOfMemory;
        applyCharWidthDefault(context);
        const GrowRules rules{upper, false};
        for (Outline* line = head->next; line != head;) {
            if (growLine(context, line, joinDistance, rules) != kSuccess) return kOutOfMemory;
            Outline* following = line->next;
            if (!strictlyWithin(widthOf(*line), lower, upper)) holding.take(line);
            line = following;
        }
    }
    return qsortOutlineByRightY(head);
}

int mergeVerticalLines(LayoutContext& context, int joinDistance) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (sortOutlineList(head) != kSuccess) return kOutOfMemory;
    applyCharWidthDefault(context);
    const GrowRules rules{0, true};
    for (Outline* line = head->next; line != head; line = line->next) {
        if (growLine(context, line, joinDistance, rules) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int absorbContainedOutlines(Outline* list) {
    if (isEmptyList(list)) return kSuccess;
    for (Outline* a = list->next; a != list; a = a->next) {
        for (Outline* b = list->next; b != list && b->right >= a->left; b = b->next) {
            if (b == a || !liesInside(*b, *a)) continue;
            b = moveMembersAndDelete(b, a);
            if (b == nullptr) return kOutOfMemory;
        }
    }
    return kSuccess;
}

int joinSideBySideParts(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* a = head->next; a != head; a = a->next) {
        for (Outline* b = a->next; b != head; b = b->next) {
            if (!overlapsVertically(*a, *b)) continue;
            if (a->right - b->left + 1 >= context.charWidth) break;
            b = mergeInto(b, a);
            if (b == nullptr) return kOutOfMemory;
        }
    }
    return kSuccess;
}

int attachPicturesToNarrowLines(LayoutContext& context) {
    if (isEmptyList(context.outlineLists[pictures]) || isEmptyList(context.outlineLists[outlines])) return kSuccess;
    const double s = resolutionUnit(context);
    const auto maxWidth = static_cast<std::int32_t>(s * kNarrowLineUnits);
    const auto maxHeight = static_cast<std::int32_t>(s * kPictureHeightUnits);
    Outline* head = context.outlineLists[outlines];
    for (Outline* line = head->next; line != head; line = line->next) {
        if (widthOf(*line) > maxWidth) continue;
        if (attachPicturesToLine(context, line, maxWidth, maxHeight) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int groupVerticalLines(LayoutContext& context, int joinDistance) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    if (context.attr.areaType != kAreaTable && cutTouchingRuby(context) != kSuccess) return kOutOfMemory;
    if (giveSingleMembers(head) != kSuccess) return kOutOfMemory;
    applyCharWidthDefault(context);
    for (const WidthBand& band : kWidthBands) {
        // Each band reads the character width afresh: the first pass may set it.
        const int lower = context.charWidth * band.lowerTenths / 10;
        const int upper = context.charWidth * band.upperTenths / 10;
        if (mergeVerticalLinesInWidthBand(context, joinDistance, lower, upper) != kSuccess) return kOutOfMemory;
    }
    if (mergeVerticalLines(context, joinDistance) != kSuccess) return kOutOfMemory;
    if (sortOutlineList(head) != kSuccess || absorbContainedOutlines(head) != kSuccess) return kOutOfMemory;
    const int joined =
        context.attr.areaType == kAreaTable ? joinSideBySideParts(context) : attachPicturesToNarrowLines(context);
    if (joined != kSuccess) return kOutOfMemory;
    return sortOutlineList(head);
}

}  // namespace ostrane
