// Components found on the closed image are replaced by the character-sized
// components of the layout image inside them.
#include <algorithm>

#include "layout/image/bitimage.h"  // for clearImageRect
#include "layout/driver/driver_layout.h"
#include "layout/driver/driver_services.h"  // for recognitionServices.gbkLanguage
#include "records/circular_list.h"  // for list::isEmpty, list::unlink, list::linkBefore
#include "records/outline.h"
#include "layout/components/outline_extract.h"
#include "layout/components/dot_runs.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/pictures/picture_separation_support.h"  // for LineLikeTest

namespace ostrane {

namespace {

constexpr int kMaxComponents = 1000000;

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
    int minSize;                           // components smaller in width + height are small
    int erasedBelow;                       // smaller components are erased (dots of thin rules kept)
    int smallSize;                         // components this small both ways are small outlines
    pictures_detail::LineLikeTest lines;  // line-like components and rules drawn along text

    explicit RefineLimits(const LayoutContext& c)
        : minSize(layoutThresholds[minComponentSize]),
          erasedBelow(dotSpeckSize(c.image->yDpi)),
          smallSize(layoutThresholds[smallOutlineSize]),
          lines(c, recognitionServices.gbkLanguage != nullptr ? recognitionServices.gbkLanguage() : 0) {}

    bool isSmall(const Outline& c) const {
        const int w = width(c), h = height(c);
        return w + h < minSize || (w <= smallSize && h <= smallSize);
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
        const int result = extractOutlines(&found, context.image, rectOf(*s), 1, dotSpeckSize(context.image->yDpi),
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
            if (width(c) + height(c) < limits_.erasedBelow) {
                clearImageRect(context_.image, rectOf(c));
                if (context_.altImage != nullptr) clearImageRect(context_.altImage, rectOf(c));
                return kSuccess;
            }
            return appendCopy(&context_.outlineLists[smallOutlines], c) == nullptr ? kOutOfMemory : kSuccess;
        }
        if (limits_.lines.isLineLike(c)) return kSuccess;
        if (limits_.lines.isRuleShaped(c)) {
            const int found = isRuleAlongText(c);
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

    // Whether a rule-shaped component is a rule drawn along text: the
    // closed-image outline it came from may hold only it, or it with the
    // characters along it, so the ink around it (as far as the test looks)
    // is extracted afresh.
    // Returns 1, 0 or -111.
    int isRuleAlongText(const Outline& rule) const {
        const pictures_detail::LineLikeTest& rules = limits_.lines;
        const bool vertical = height(rule) > width(rule);
        const int near = vertical ? rules.shortWidth : rules.shortHeight;
        const LayoutRect band{rule.left - near, rule.top - near, rule.right + near, rule.bottom + near};
        Outline* around = nullptr;
        const int result = extractOutlines(&around, context_.image, band, 1, limits_.minSize, kMaxComponents, 1);
        if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : 0;
        const bool found = rules.isRuleAlongText(rule, around);
        releaseOutlines(&around);
        return found ? 1 : 0;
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
    // The pieces of closed-image outlines were kept down to the scan's speck
    // size, for the dots of thin rules only.
    dropSpecksOffDotRuns(context.outlineLists[smallOutlines], layoutThresholds[minComponentSize], context.image,
                         context.altImage);
    return refiner.finish();
}

}  // namespace ostrane
