// Components found on the closed image are replaced by the character-sized
// components of the layout image inside them.
#include <algorithm>

#include "layout/image/bitimage.h"  // for clearImageRect
#include "layout/driver/driver_layout.h"
#include "records/circular_list.h"  // for list::isEmpty, list::unlink, list::linkBefore
#include "records/outline.h"
#include "layout/components/outline_extract.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"

namespace ostrane {

namespace {

constexpr int kMaxComponents = 1000000;
// A flat component longer than this share of a character (percent) is no
// character's stroke: the widest characters are about as wide as high.
constexpr int kRuleLeastLengthPercent = 150;

int width(const Outline& r) { return widthOf(r); }
int height(const Outline& r) { return heightOf(r); }
LayoutRect rectOf(const Outline& r) { return LayoutRect{r.left, r.top, r.right, r.bottom}; }

bool inside(const Outline& inner, const Outline& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

bool insideRect(const Outline& r, const LayoutRect& rect) {
    return r.left >= rect.left && r.right <= rect.right && r.top >= rect.top && r.bottom <= rect.bottom;
}

// Moves the record to the end of *list (made when null). Returns 1 or -111.
int moveTo(Outline* record, Outline** list) {
    if (ensureOutlineList(list) != kSuccess) return kOutOfMemory;
    list::unlink(record);
    list::linkBefore(*list, record);
    return kSuccess;
}

Outline* appendCopy(Outline** list, const Outline& c) {
    Outline* copy = createOutline(list);
    if (copy == nullptr) return nullptr;
    copy->left = c.left;
    copy->top = c.top;
    copy->right = c.right;
    copy->bottom = c.bottom;
    copy->pixelCount = c.pixelCount;
    return copy;
}

// The limits of the walk, read once from the thresholds and the context.
struct RefineLimits {
    int minSize;                                         // components smaller in width + height are erased
    int smallSize;                                       // components this small both ways are small outlines
    int maxAspect;                                       // percent: longer over shorter side of a line-like component
    int longWidth, shortHeight, longHeight, shortWidth;  // px: line-like sides
    int ruleWidth, ruleHeight;                           // px: least length of a rule along text

    explicit RefineLimits(const LayoutContext& c)
        : minSize(layoutThresholds[minComponentSize]),
          smallSize(layoutThresholds[smallOutlineSize]),
          maxAspect(layoutThresholds[maxAspectPercent]),
          longWidth(c.charWidth * layoutThresholds[lineLikeLongPercent] / 100),
          shortHeight(c.charHeight * layoutThresholds[lineLikeShortPercent] / 100),
          longHeight(c.charHeight * layoutThresholds[lineLikeLongPercent] / 100),
          shortWidth(c.charWidth * layoutThresholds[lineLikeShortPercent] / 100),
          ruleWidth(c.charWidth * kRuleLeastLengthPercent / 100),
          ruleHeight(c.charHeight * kRuleLeastLengthPercent / 100) {}

    bool isSmall(const Outline& c) const {
        const int w = width(c), h = height(c);
        return w + h < minSize || (w <= smallSize && h <= smallSize);
    }
    bool isLineLike(const Outline& c) const {
        const int w = width(c), h = height(c);
        return h * maxAspect < w * 100 || w * maxAspect < h * 100 || (w > longWidth && h < shortHeight) ||
               (h > longHeight && w < shortWidth);
    }
    // Flat and longer than any character, along (horizontal) or across.
    bool isRuleShaped(const Outline& c, bool vertical) const {
        const int w = width(c), h = height(c);
        return vertical ? w < shortWidth && h > ruleHeight : h < shortHeight && w > ruleWidth;
    }
};

// Small outlines inside the extraction rectangle are extracted again on the
// layout image; where nothing is left, the closed image is cleared too.
int reextractSmallOutlines(LayoutContext& context, const LayoutRect& rect) {
    Outline*& small = context.outlineLists[smallOutlines];
    if (small == nullptr) return kSuccess;
    Outline* found = nullptr;
    for (Outline* s = small->next; s != small; s = s->next) {
        if (!insideRect(*s, rect)) continue;
        const int before = countOutlines(found);
        const int result = extractOutlines(&found, context.image, rectOf(*s), 1, layoutThresholds[minComponentSize],
                                           kMaxComponents, 0);
        if (result == kOutOfMemory) {
            releaseOutlines(&found);
            return kOutOfMemory;
        }
        if (countOutlines(found) == before && context.altImage != nullptr)
            clearImageRect(context.altImage, rectOf(*s));
        s = removeOutline(s);
    }
    if (list::isEmpty(small)) releaseOutlines(&small);
    if (appendOutlineList(&found, &small) != kSuccess) return kOutOfMemory;
    return small == nullptr ? kSuccess : qsortOutlineByYX(small);
}

// The walk of one closed-image outline O, the first of `outlines`.
class OutlineRefiner {
public:
    OutlineRefiner(LayoutContext& context, const RefineLimits& limits) : context_(context), limits_(limits) {}
    ~OutlineRefiner() {
        releaseOutlines(&kept_);
        releaseOutlines(&done_);
    }

    // Returns 1, 0 when the extraction gave up, or -111.
    int refine(Outline* o) {
        Outline* components = nullptr;
        const int result = extractOutlines(&components, context_.image, rectOf(*o), 1, 1, kMaxComponents, 1);
        if (result != kSuccess) return result;
        if (list::isEmpty(components)) {
            releaseOutlines(&components);
            return moveTo(o, &kept_);
        }
        retireKeptAbove(o->top);
        Outline* fresh = nullptr;
        int status = kSuccess;
        for (Outline* c = components->next; c != components && status == kSuccess; c = c->next) {
            status = placeComponent(*c, *o, &fresh);
        }
        releaseOutlines(&components);
        if (status == kSuccess && appendOutlineList(&fresh, &kept_) != kSuccess) status = kOutOfMemory;
        releaseOutlines(&fresh);
        removeOutline(o);
        return status;
    }

    // Appends the done and the kept records to `outlines`. Returns 1 or -111.
    int finish() {
        Outline*& list = context_.outlineLists[outlines];
        if (appendOutlineList(&done_, &list) != kSuccess || appendOutlineList(&kept_, &list) != kSuccess) return kOutOfMemory;
        return list == nullptr ? kSuccess : qsortOutlineByYX(list);
    }

private:
    // Kept records that end above O cannot hold later components.
    void retireKeptAbove(int top) {
        if (kept_ == nullptr) return;
        for (Outline* k = kept_->next; k != kept_;) {
            Outline* following = k->next;
            if (k->bottom < top && moveTo(k, &done_) != kSuccess) return;
            k = following;
        }
    }

    bool insideAnyFrom(const Outline& c, const Outline* first, const Outline* head) const {
        for (const Outline* r = first; r != head && c.bottom >= r->top; r = r->next) {
            if (inside(c, *r)) return true;
        }
        return false;
    }

    bool insideAnyKept(const Outline& c) const {
        if (kept_ == nullptr) return false;
        for (const Outline* k = kept_->next; k != kept_; k = k->next) {
            if (inside(c, *k)) return true;
        }
        return false;
    }

    int placeComponent(const Outline& c, const Outline& o, Outline** fresh) {
        Outline* small = context_.outlineLists[smallOutlines];
        if (limits_.isSmall(c)) {
            if (coveredAlready(c, o, small)) return kSuccess;
            if (width(c) + height(c) < limits_.minSize) {
                clearImageRect(context_.image, rectOf(c));
                if (context_.altImage != nullptr) clearImageRect(context_.altImage, rectOf(c));
                return kSuccess;
            }
            return appendCopy(&context_.outlineLists[smallOutlines], c) == nullptr ? kOutOfMemory : kSuccess;
        }
        if (limits_.isLineLike(c)) return kSuccess;
        for (const bool vertical : {false, true}) {
            if (!limits_.isRuleShaped(c, vertical)) continue;
            const int found = isRuleAlongText(c, vertical);
            if (found == kOutOfMemory) return kOutOfMemory;
            if (found == 1) return kSuccess;
        }
        Outline* copy = appendCopy(fresh, c);
        if (copy == nullptr) return kOutOfMemory;
        copy->classCode = o.classCode;
        copy->mark = o.mark;
        copy->flag = o.flag;
        copy->lineMark = o.lineMark;
        return kSuccess;
    }

    // Whether a rule-shaped component is a rule drawn along text too short
    // for the line-like sides (the underline of a word of two characters):
    // ink lies close over or under it within its length, and none reaches
    // past it on both sides, as the characters beside a dash do. Left in, it
    // would join the characters along it into one. Returns 1, 0 or -111.
    int isRuleAlongText(const Outline& rule, bool vertical) const {
        auto along1 = [&](const Outline& r) { return vertical ? r.top : r.left; };
        auto along2 = [&](const Outline& r) { return vertical ? r.bottom : r.right; };
        auto across1 = [&](const Outline& r) { return vertical ? r.left : r.top; };
        auto across2 = [&](const Outline& r) { return vertical ? r.right : r.bottom; };
        const int near = vertical ? limits_.shortWidth : limits_.shortHeight;
        LayoutRect band = rectOf(rule);
        (vertical ? band.left : band.top) -= near;
        (vertical ? band.right : band.bottom) += near;
        Outline* around = nullptr;
        const int result = extractOutlines(&around, context_.image, band, 1, limits_.minSize, kMaxComponents, 1);
        if (result != kSuccess || around == nullptr) return result == kOutOfMemory ? kOutOfMemory : 0;
        bool inkAlong = false, straddled = false;
        for (const Outline* d = around->next; d != around && !straddled; d = d->next) {
            if (inside(rule, *d)) continue;  // the rule itself
            straddled = across1(*d) < across1(rule) && across2(*d) > across2(rule);
            const int gap = std::max(across1(*d) - across2(rule), across1(rule) - across2(*d));
            inkAlong = inkAlong || (along1(*d) <= along2(rule) && along2(*d) >= along1(rule) && gap > 0);
        }
        releaseOutlines(&around);
        return inkAlong && !straddled ? 1 : 0;
    }

    bool coveredAlready(const Outline& c, const Outline& o, const Outline* small) const {
        if (small != nullptr) {
            const int reach = std::max(limits_.smallSize, limits_.minSize);
            const Outline* cursor = small->next;
            while (cursor != small && cursor->top < o.top - reach) cursor = cursor->next;
            if (insideAnyFrom(c, cursor, small)) return true;
        }
        const Outline* list = context_.outlineLists[outlines];
        return insideAnyKept(c) || insideAnyFrom(c, o.next, list);
    }

    LayoutContext& context_;
    const RefineLimits& limits_;
    Outline* kept_ = nullptr;
    Outline* done_ = nullptr;
};

}  // namespace

int refineOutlinesOnOriginal(LayoutContext& context, const LayoutRect& extractRect) {
    if (reextractSmallOutlines(context, extractRect) != kSuccess) return kOutOfMemory;
    Outline* list = context.outlineLists[outlines];
    if (list::isEmpty(list)) return kSuccess;
    if (qsortOutlineByYX(list) != kSuccess) return kOutOfMemory;
    const RefineLimits limits(context);
    OutlineRefiner refiner(context, limits);
    while (!list::isEmpty(list)) {
        const int result = refiner.refine(list->next);
        if (result == kOutOfMemory) return kOutOfMemory;
        if (result == kNothingDone) break;
    }
    return refiner.finish();
}

}  // namespace ostrane
