// Segments of the area's ruled lines judged against its text, and the
// separators they become.
#include "layout/ruled_lines/ruled_separators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"          // for SeparatorFlag
#include "layout/components/outline_filters.h"      // for markOutlinesOnSegmentH, markOutlinesOnSegmentV
#include "layout/layout_context.h"
#include "layout/lines/strings_area.h"              // for areaDpi, tenthsOfMillimetre, isTableArea
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH, segmentMeetsRectV
#include "layout/ruled_lines/segment_axis.h"
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Separator outline classes.
constexpr std::int16_t kHorizontalSeparator = 1;
constexpr std::int16_t kVerticalSeparator = 2;
// Segment kinds.
constexpr std::uint16_t kFoundInImage = 0;
constexpr std::uint16_t kUserLine = 1;
// laidOut of separator fields: their direction.
constexpr std::int16_t kLaidOutHorizontal = 1;
constexpr std::int16_t kLaidOutVertical = 2;
// A solid line is black over this share of its length in its best row (percent).
constexpr int kSolidPercent = 96;
// Rows above and below a segment searched for its best row.
constexpr int kSolidRowSlack = 2;
// Limits of filterSegmentsAgainstText, tenths of a millimetre.
constexpr double kMaxShortGapTenthMm = 80.0;        // segments shorter than 1.5 characters, at most 8 mm, go
constexpr double kThinComponentTenthMm = 5.0;       // components this thin lie along a long segment
constexpr double kLowComponentTenthMm = 6.0;        // lower components are not tested
constexpr double kTallComponentTenthMm = 300.0;     // nor those higher than 30 mm (or 7 characters)
constexpr double kTableLongTenthMm = 200.0;         // table segments from 20 mm on are separators
constexpr double kTextLongTenthMm = 400.0;          // other segments from 40 mm on
constexpr int kTallComponentChars = 7;
constexpr int kShortGapPercent = 150;  // 1.5 characters
// A segment that covers less than this share of its length with components
// (percent), or whose components are flatter than this (height per width,
// percent), is a separator under text rather than a stroke of it.
constexpr int kMinCoveredPercent = 16;
constexpr int kMinStrokeRatioPercent = 31;
// A segment lies along a dotted separator within these distances (pixels).
constexpr int kDottedAlong = 32;
constexpr int kDottedAcross = 16;
// Margin of a crossing point inside a crossing component (tenths of a mm).
constexpr double kCrossingMarginTenthMm = 2.0;
// Lines whose direction vectors' cross product is this small are parallel.
constexpr double kParallelLimit = 1e-9;

template <class Visit>
void forEachSegment(RuledLineSegment* head, Visit visit) {
    if (head == nullptr) return;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) visit(*s);
}

int copyList(const RuledLineSegment* source, RuledLineSegment** target) {
    if (source == nullptr) return kSuccess;
    for (const RuledLineSegment* s = source->next; s != source; s = s->next) {
        RuledLineSegment* copy = createRuledLine(target);
        if (copy == nullptr) return kOutOfMemory;
        copy->x1 = s->x1;
        copy->x2 = s->x2;
        copy->y1 = s->y1;
        copy->y2 = s->y2;
        copy->kind = s->kind;
        copy->mark = s->mark;
    }
    if (*target == nullptr) {
        // An empty source list gives an empty target list, not none.
        RuledLineSegment* made = createRuledLine(target);
        if (made == nullptr) return kOutOfMemory;
        removeRuledLine(made);
    }
    return kSuccess;
}



// Step 2: short or outside segments lose their mark; the rest are clipped to the area.
void clipToArea(const SegmentAxis& ax, RuledLineSegment* head, const LayoutRect& area, int shortLength) {
    forEachSegment(head, [&](RuledLineSegment& s) {
        if (s.mark == 0) return;
        if ((ax.a2(s) - ax.a1(s) + 1 < shortLength && s.kind == kFoundInImage) || ax.meets(s, area) != 1) {
            s.mark = 0;
            return;
        }
        const long long a1 = ax.a1(s), a2 = ax.a2(s), c1 = ax.c1(s), c2 = ax.c2(s);
        const int lo = ax.rectAlong1(area), hi = ax.rectAlong2(area);
        if (a2 == a1) return;
        if (a1 < lo) {
            ax.c1(s) = static_cast<std::int32_t>(c1 + (c2 - c1) * (lo - a1) / (a2 - a1));
            ax.a1(s) = lo;
        }
        if (a2 > hi) {
            ax.c2(s) = static_cast<std::int32_t>(c1 + (c2 - c1) * (hi - a1) / (a2 - a1));
            ax.a2(s) = hi;
        }
    });
}

// Steps 3 and 4: each marked segment against the components it meets.
void judgeAgainstText(const SegmentAxis& ax, RuledLineSegment* head, LayoutContext& context) {
    Outline*& list = context.outlineLists[outlines];
    if (head == nullptr || list == nullptr || list->next == list) return;
    const std::int16_t dpi = areaDpi(context);
    const int charAlong = ax.vertical ? context.charHeight : context.charWidth;
    const int charAcross = ax.vertical ? context.charWidth : context.charHeight;
    const int thin = tenthsOfMillimetre(dpi, kThinComponentTenthMm);
    const int low = tenthsOfMillimetre(dpi, kLowComponentTenthMm);
    const int tall = std::min(tenthsOfMillimetre(dpi, kTallComponentTenthMm), kTallComponentChars * charAcross);
    const int longLength = tenthsOfMillimetre(dpi, isTableArea(context) ? kTableLongTenthMm : kTextLongTenthMm);

    // Every record is held so that the list can be rebuilt in its order;
    // components too low or too tall to be strokes leave it for the pass.
    std::vector<Outline*> all;
    for (Outline* o = list->next; o != list; o = o->next) {
        o->classCode = 0;
        all.push_back(o);
    }
    std::vector<Outline*> walk;
    for (Outline* o : all) {
        const int thickness = ax.across2(*o) - ax.across1(*o) + 1;
        if (thickness < low || thickness > tall) {
            list::unlink(o);
        } else {
            walk.push_back(o);
        }
    }
    if (ax.vertical) {
        qsortOutlineByYX(list);
    } else {
        sortOutlineByY(list);
    }
    std::stable_sort(walk.begin(), walk.end(), [&](const Outline* a, const Outline* b) {
        return ax.along1(*a) != ax.along1(*b) ? ax.along1(*a) < ax.along1(*b) : ax.across1(*a) < ax.across1(*b);
    });
    auto markOnSegment = [&](RuledLineSegment& s) {
        if (ax.vertical) {
            markOutlinesOnSegmentV(s, context, thin);
        } else {
            markOutlinesOnSegmentH(s, context, thin);
        }
    };
    std::size_t first = 0;
    forEachSegment(head, [&](RuledLineSegment& s) {
        if (s.mark == 0) return;
        if (s.kind == kUserLine) {
            s.mark = 1;
            return;
        }
        const long long length = ax.a2(s) - ax.a1(s) + 1;
        if (length >= longLength) {
            markOnSegment(s);
            return;
        }
        long long sumAlong = 0, sumAcross = 0;
        int met = 0;
        Outline* only = nullptr;
        while (first < walk.size() && ax.along2(*walk[first]) < ax.a1(s)) ++first;
        for (std::size_t i = first; i < walk.size(); ++i) {
            Outline* o = walk[i];
            if (ax.along1(*o) > ax.a2(s)) break;
            if (o->classCode == 1 || ax.along2(*o) < ax.a1(s)) continue;
            if (ax.meets(s, rectOf(*o)) != 1) continue;
            sumAlong += ax.along2(*o) - ax.along1(*o) + 1;
            sumAcross += ax.across2(*o) - ax.across1(*o) + 1;
            ++met;
            only = o;
        }
        if (met == 0) {
            s.mark = 1;
            return;
        }
        // A segment that starts inside its only component and runs on beyond
        // it begins after it; one that lies mostly along it (the underline of
        // a single word) is left whole.
        auto startAfterOnly = [&] {
            if (ax.along1(*only) <= ax.a1(s) && ax.a1(s) < ax.along2(*only) && ax.across1(*only) <= ax.c1(s) &&
                ax.c1(s) <= ax.across2(*only) && ax.a2(s) - ax.along2(*only) > ax.along2(*only) - ax.a1(s))
                ax.a1(s) = ax.along2(*only);
        };
        const long long covered = sumAlong * 100 / length;
        const long long ratio = sumAcross * 100 / sumAlong;
        if (covered < kMinCoveredPercent || ratio < kMinStrokeRatioPercent) {
            if (met != 1) {
                s.mark = 1;
                markOnSegment(s);
            } else if (length >= std::max<long long>(sumAcross, charAlong)) {
                startAfterOnly();
                s.mark = 1;
                markOnSegment(s);
            } else {
                s.mark = 0;
            }
        } else {
            if (met == 1) startAfterOnly();
            s.mark = 0;
        }
    });
    // The list is rebuilt in its saved order; components on separators go.
    list::makeEmpty(list);
    for (Outline* o : all) list::linkBefore(list, o);
    for (Outline* o = list->next; o != list; o = o->next) {
        if (o->classCode == 1) o = removeOutline(o);
    }
}

// Step 5: segments along a dotted separator are the dotted line itself.
void dropAlongDotted(RuledLineSet& set, const LayoutResult& subResult) {
    for (const auto& [separators, isVertical] : {std::pair{subResult.horzSeparators, false},
                                                 std::pair{subResult.vertSeparators, true}}) {
        // Copies: a lambda may not capture a structured binding in every compiler.
        const Fld* const fields = separators;
        const bool vertical = isVertical;
        if (fields == nullptr) continue;
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            if ((f->attr.classCode & kSeparatorDotted) == 0) continue;
            forEachSegment(vertical ? set.vertical : set.horizontal, [&](RuledLineSegment& s) {
                if (s.mark == 0 || s.kind == kUserLine) return;
                const bool along = vertical ? s.y1 >= f->top - kDottedAlong && s.y2 <= f->bottom + kDottedAlong &&
                                                  s.x1 >= (f->left + f->right) / 2 - kDottedAcross &&
                                                  s.x2 <= (f->left + f->right) / 2 + kDottedAcross
                                            : s.x1 >= f->left - kDottedAlong && s.x2 <= f->right + kDottedAlong &&
                                                  s.y1 >= (f->top + f->bottom) / 2 - kDottedAcross &&
                                                  s.y2 <= (f->top + f->bottom) / 2 + kDottedAcross;
                if (along) s.mark = 0;
            });
        }
    }
}

std::uint8_t separatorFlagOf(std::uint16_t kind) {
    if (kind == kFoundInImage) return kSeparatorFromRuledLine;
    if (kind == kUserLine) return kSeparatorUserLine;
    return kSeparatorOtherOrigin;
}

}  // namespace

int copyRuledLineSet(const RuledLineSet* source, RuledLineSet& target) {
    target = RuledLineSet{};
    if (source == nullptr) return kSuccess;
    if (copyList(source->horizontal, &target.horizontal) != kSuccess ||
        copyList(source->vertical, &target.vertical) != kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

int markAllSegments(RuledLineSet& set) {
    forEachSegment(set.horizontal, [](RuledLineSegment& s) { s.mark = 1; });
    forEachSegment(set.vertical, [](RuledLineSegment& s) { s.mark = 1; });
    return kSuccess;
}

int isSolidSegment(const CPICT_INFO& image, const RuledLineSegment& segment) {
    if (image.bits == nullptr) return 0;
    int x1 = std::max(0, std::min(segment.x1, segment.x2));
    int x2 = std::min(image.width - 1, std::max(segment.x1, segment.x2));
    const int top = std::max(0, std::min(segment.y1, segment.y2) - kSolidRowSlack);
    const int bottom = std::min(image.height - 1, std::max(segment.y1, segment.y2) + kSolidRowSlack);
    if (x2 < x1) return 0;
    // Whole bytes from the one holding x1 to the one holding x2.
    const int from = x1 / 8 * 8, to = x2 / 8 * 8 + 7;
    int best = 0;
    for (int y = top; y <= bottom; ++y) {
        int count = 0;
        for (int x = from; x <= to && x < 8 * image.bytesPerRow; ++x) count += isBlackPixel(image, x, y) ? 1 : 0;
        best = std::max(best, count);
    }
    return best * 100 / (x2 - x1 + 1) >= kSolidPercent ? 1 : 0;
}

int filterSegmentsAgainstText(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult) {
    const std::int16_t dpi = areaDpi(context);
    const int maxGap = tenthsOfMillimetre(dpi, kMaxShortGapTenthMm);
    clipToArea(SegmentAxis{false}, set.horizontal, context.extractRect,
               std::min(context.charWidth * kShortGapPercent / 100, maxGap));
    clipToArea(SegmentAxis{true}, set.vertical, context.extractRect,
               std::min(context.charHeight * kShortGapPercent / 100, maxGap));
    if (sortHorizontalRuledLinesByX(set.horizontal) == kOutOfMemory) return kOutOfMemory;
    judgeAgainstText(SegmentAxis{false}, set.horizontal, context);
    if (sortRuledLinesByYSum(set.horizontal) == kOutOfMemory) return kOutOfMemory;
    if (context.outlineLists[outlines] != nullptr && qsortOutlineByYX(context.outlineLists[outlines]) == kOutOfMemory)
        return kOutOfMemory;
    if (sortVerticalRuledLinesByTop(set.vertical) == kOutOfMemory) return kOutOfMemory;
    judgeAgainstText(SegmentAxis{true}, set.vertical, context);
    if (sortVerticalRuledLinesByMidY(set.vertical) == kOutOfMemory) return kOutOfMemory;
    dropAlongDotted(set, subResult);
    return kSuccess;
}

int segmentsToSeparators(RuledLineSet& set, LayoutContext& context) {
    for (const auto& [head, index, classCode] :
         {std::tuple{set.horizontal, hSeparators, kHorizontalSeparator},
          std::tuple{set.vertical, vSeparators, kVerticalSeparator}}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            if (s->mark == 0) continue;
            Outline* o = createOutline(&context.outlineLists[index]);
            if (o == nullptr) return kOutOfMemory;
            o->left = s->x1;
            o->top = s->y1;
            o->right = s->x2;
            o->bottom = s->y2;
            o->classCode = classCode;
            o->mark = static_cast<std::int16_t>(s->kind);
        }
    }
    if (context.outlineLists[hSeparators] != nullptr) sortOutlineByCenterY(context.outlineLists[hSeparators]);
    if (context.outlineLists[vSeparators] != nullptr) sortOutlineByCenterX(context.outlineLists[vSeparators]);
    return kSuccess;
}

int separatorsToFields(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult) {
    std::int32_t order = 0;
    for (const auto& [head, target, laidOut] :
         {std::tuple{set.horizontal, &subResult.horzSeparators, kLaidOutHorizontal},
          std::tuple{set.vertical, &subResult.vertSeparators, kLaidOutVertical}}) {
        if (head == nullptr) continue;
        for (RuledLineSegment* s = head->next; s != head; s = s->next) {
            if (s->mark == 0) continue;
            Fld* f = createFld(target);
            if (f == nullptr) return kOutOfMemory;
            f->left = s->x1;
            f->top = s->y1;
            f->right = s->x2;
            f->bottom = s->y2;
            f->order = ++order;
            f->column = -1;
            f->attr = context.origAttr;
            f->attr.classCode = separatorFlagOf(s->kind);
            f->laidOut = laidOut;
        }
    }
    if (subResult.horzSeparators != nullptr) sortFldByCenterY(subResult.horzSeparators);
    if (subResult.vertSeparators != nullptr) sortFldByCenterX(subResult.vertSeparators);
    return kSuccess;
}

int callerSeparatorsToOutlines(LayoutContext& context, LayoutResult& subResult) {
    const LayoutRect& area = context.extractRect;
    for (const auto& [fields, index, classCode] :
         {std::tuple{subResult.horzSeparators, hSeparators, kHorizontalSeparator},
          std::tuple{subResult.vertSeparators, vSeparators, kVerticalSeparator}}) {
        if (fields == nullptr) continue;
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            if ((f->attr.classCode & kSeparatorFromRuledLine) != 0) continue;
            const int met = classCode == kHorizontalSeparator
                                ? segmentMeetsRectH(f->left, f->top, f->right, f->bottom, area)
                                : segmentMeetsRectV(f->left, f->top, f->right, f->bottom, area);
            if (met != 1) continue;
            Outline* o = createOutline(&context.outlineLists[index]);
            if (o == nullptr) return kOutOfMemory;
            o->left = std::max(f->left, area.left);
            o->right = std::min(f->right, area.right);
            o->top = std::max(f->top, area.top);
            o->bottom = std::min(f->bottom, area.bottom);
            o->classCode = classCode;
            o->mark = 1;
        }
    }
    if (context.outlineLists[hSeparators] != nullptr) sortOutlineByCenterY(context.outlineLists[hSeparators]);
    if (context.outlineLists[vSeparators] != nullptr) sortOutlineByCenterX(context.outlineLists[vSeparators]);
    return kSuccess;
}

bool crossingOf(const LayoutRect& h, const LayoutRect& v, const LayoutRect& bounds, CrossingPoint& point) {
    // Lines through (left, top)-(right, bottom) of each record, in doubles so
    // that no product overflows.
    const double hx = h.right - h.left, hy = h.bottom - h.top;
    const double vx = v.right - v.left, vy = v.bottom - v.top;
    const double denominator = hx * vy - hy * vx;
    if (std::abs(denominator) < kParallelLimit) return false;
    const double t = ((v.left - h.left) * vy - (v.top - h.top) * vx) / denominator;
    const double x = h.left + t * hx, y = h.top + t * hy;
    if (!(x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom)) return false;
    point = {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
    return true;
}

int removeCrossingComponents(LayoutContext& context) {
    Outline* hs = context.outlineLists[hSeparators];
    Outline* vs = context.outlineLists[vSeparators];
    Outline* components = context.outlineLists[outlines];
    if (hs == nullptr || vs == nullptr || components == nullptr) return kSuccess;
    const int margin = tenthsOfMillimetre(areaDpi(context), kCrossingMarginTenthMm);
    for (const Outline* h = hs->next; h != hs; h = h->next) {
        if (h->mark != 0) continue;
        for (const Outline* v = vs->next; v != vs; v = v->next) {
            if (v->mark != 0) continue;
            CrossingPoint p{};
            const LayoutRect both{std::max(h->left, v->left), std::max(h->top, v->top), std::min(h->right, v->right),
                                  std::min(h->bottom, v->bottom)};
            if (!crossingOf(rectOf(*h), rectOf(*v), both, p)) continue;
            for (Outline* c = components->next; c != components; c = c->next) {
                const bool holds = c->left - margin <= p.x && p.x <= c->right + margin && c->top - margin <= p.y &&
                                   p.y <= c->bottom + margin;
                const bool inside = h->left < c->left && c->right < h->right && v->top < c->top && c->bottom < v->bottom;
                if (holds && inside) c = removeOutline(c);
            }
        }
    }
    return kSuccess;
}

}  // namespace ostrane
