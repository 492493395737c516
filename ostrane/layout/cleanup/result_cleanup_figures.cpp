// Clean-up passes over the figures of a layout result.
#include <algorithm>
#include <cstdint>

#include "layout/image/bitimage.h"  // for pageResolution
#include "records/status.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels
#include "layout/cleanup/result_cleanup.h"
#include "layout/cleanup/result_cleanup_support.h"

namespace ostrane {

namespace {

// A figure larger than this both ways is no figure of a page (millimetres).
constexpr double kLargestFigureMm = 150;
// A figure inside another widened by this much is part of it (millimetres).
constexpr double kNestedFigureMm = 3;
// A figure more than this many times as long as it is thick is a stray line.
constexpr int kNeedleRatio = 20;

bool isFigure(const Fld& f) { return f.attr.classCode == kClassFigure; }

// Holds an area that belongs to no record. rectsMeet and rectInside are templates that need just
// these four member names.
struct Box {
    std::int32_t left, top, right, bottom;
};

// Dereferences the list head, so the caller returns early on a null list. Table groups do not
// count as text here.
bool meetsTextField(const Fld* fields, const Box& box) {
    for (const Fld* f = fields->next; f != fields; f = f->next)
        if (f->attr.classCode == kClassText && rectsMeet(*f, box)) return true;
    return false;
}

}  // namespace

int removeDuplicateFigures(Fld** fields) {
    Fld* head = *fields;
    for (Fld* p = head ? head->next : nullptr; p && p != head; p = p->next) {
        if (!isFigure(*p)) continue;
        // Starting behind p keeps the first of equal figures, and p itself is not removed while
        // the outer loop stands on it.
        for (Fld* q = p->next; q != head; q = q->next)
            if (isFigure(*q) && q->left == p->left && q->top == p->top && q->right == p->right &&
                q->bottom == p->bottom)
                q = removeFld(q);
    }
    freeIfEmpty(fields);
    return kSuccess;
}

int filterFigureSizes(Fld* fields, const LayoutContext& context) {
    if (fields == nullptr || context.image == nullptr) return kSuccess;
    const std::int16_t dpi = pageResolution(context.image);
    const std::int32_t big = millimetresToPixels(dpi, kLargestFigureMm);
    const std::int32_t near = millimetresToPixels(dpi, kNestedFigureMm);
    // Both lengths must exceed the limit, about 1772 pixels at 300 dpi, so a long narrow figure
    // stays. This runs before the nesting test, or an oversized figure would take the figures
    // inside it along.
    for (Fld* f = fields->next; f != fields; f = f->next)
        if (isFigure(*f) && heightOf(*f) > big && widthOf(*f) > big) f = removeFld(f);
    for (Fld* p = fields->next; p != fields; p = p->next) {
        if (!isFigure(*p)) continue;
        const Box reach{p->left - near, p->top - near, p->right + near, p->bottom + near};
        // q may also stand before p. Of two figures that each fit the other's widened box, the
        // earlier in the list stays.
        for (Fld* q = fields->next; q != fields; q = q->next)
            if (q != p && isFigure(*q) && rectInside(*q, reach)) q = removeFld(q);
    }
    return kSuccess;
}

int mergeOverlappingFigures(Fld* fields) {
    if (fields == nullptr) return kSuccess;
    for (Fld* q = fields->next; q != fields; q = q->next) {
        if (!isFigure(*q)) continue;
        for (Fld* r = fields->next; r != fields; r = r->next) {
            if (r == q || !isFigure(*r) || !rectsMeet(*q, *r)) continue;
            // The union can cover ground neither figure has: (0,0,10,10) and (8,5,20,15) give
            // (0,0,20,15), so a text field at (15,0,18,3) forbids the merge.
            const Box united{std::min(q->left, r->left), std::min(q->top, r->top), std::max(q->right, r->right),
                             std::max(q->bottom, r->bottom)};
            if (meetsTextField(fields, united)) continue;
            // q grows at once, so figures further along are tested against the larger rectangle.
            q->left = united.left;
            q->top = united.top;
            q->right = united.right;
            q->bottom = united.bottom;
            r = removeFld(r);
        }
    }
    return kSuccess;
}

int removeNeedleFigures(Fld* fields) {
    if (fields == nullptr) return kSuccess;
    // Exactly 20 times is kept: at width 5, height 100 stays and 101 goes.
    for (Fld* f = fields->next; f != fields; f = f->next)
        if (isFigure(*f) && (widthOf(*f) * kNeedleRatio < heightOf(*f) || heightOf(*f) * kNeedleRatio < widthOf(*f)))
            f = removeFld(f);
    return kSuccess;
}

}  // namespace ostrane
