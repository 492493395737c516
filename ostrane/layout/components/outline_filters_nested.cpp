// Filters that decide by containment: small boxes inside characters, frames
// round text, and set-aside small records inside components.
#include <algorithm>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "layout/layout_context.h"
#include "layout/components/outline_filters.h"
#include "layout/lines/strings_area.h"  // for widthOf, heightOf, liesInside

namespace ostrane {

namespace {

// A box this many character sizes wide or high may hold nested boxes (or be a frame), times.
constexpr int kContainerChars = 3;
// A nested box at most this share of the character size is a hole or stroke, percent.
constexpr int kNestedMaxPercent = 70;
// Boxes at least this share of the character size count as text inside a frame, percent.
constexpr int kFramedMinPercent = 20;
// A frame holds more boxes than this share of its size in characters, percent ...
constexpr int kFrameContentPercent = 30;
// ... and more than this many at least.
constexpr int kFrameMinContent = 5;

// Calls visit(b) for each record after a, in list order, until one starts below a.
template <class Visit>
void forEachBelowStart(Outline* head, Outline* a, Visit visit) {
    for (Outline* b = a->next; b != head && b->top <= a->bottom;) {
        Outline* following = b->next;
        visit(b);
        b = following;
    }
}

}  // namespace

int removeSmallInsideCharBoxes(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head)) return 0;
    sortOutlineByY(head);
    const int maxWidth = kContainerChars * context.charWidth;
    const int maxHeight = kContainerChars * context.charHeight;
    const int nestedWidth = context.charWidth * kNestedMaxPercent / 100;
    const int nestedHeight = context.charHeight * kNestedMaxPercent / 100;
    for (Outline* a = head->next; a != head; a = a->next) {
        if (widthOf(*a) > maxWidth || heightOf(*a) > maxHeight) continue;
        forEachBelowStart(head, a, [&](Outline* b) {
            if (widthOf(*b) <= nestedWidth && heightOf(*b) <= nestedHeight && liesInside(*b, *a)) removeOutline(b);
        });
    }
    return countOutlines(head);
}

int removeEnclosingFrames(LayoutContext& context) {
    if (context.charWidth == 0 || context.charHeight == 0) return 0;
    Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head)) return 0;
    sortOutlineByY(head);
    const int framedWidth = context.charWidth * kFramedMinPercent / 100;
    const int framedHeight = context.charHeight * kFramedMinPercent / 100;
    for (Outline* a = head->next; a != head;) {
        Outline* following = a->next;
        const int w = widthOf(*a), h = heightOf(*a);
        if (w >= kContainerChars * context.charWidth || h >= kContainerChars * context.charHeight) {
            int limit = std::max(w / context.charWidth, h / context.charHeight) * kFrameContentPercent / 100;
            if (limit < kFrameMinContent) limit = kFrameMinContent;
            int inside = 0;
            forEachBelowStart(head, a, [&](Outline* b) {
                if ((widthOf(*b) >= framedWidth || heightOf(*b) >= framedHeight) && liesInside(*b, *a)) ++inside;
            });
            if (inside > limit) removeOutline(a);
        }
        a = following;
    }
    return countOutlines(head);
}

int absorbSmallOutlinesInside(LayoutContext& context) {
    Outline* components = context.outlineLists[outlines];
    Outline* small = context.outlineLists[smallOutlines];
    if (list::isEmpty(components) || list::isEmpty(small)) return 1;
    // The cursor rests on the first small record below the component last
    // looked at (the head when none is). Starting at the head when no small
    // record lies below the first component keeps the records beside it in play.
    Outline* cursor = small->next;
    while (cursor != small && cursor->top <= components->next->bottom) cursor = cursor->next;
    for (Outline* a = components->next; a != components; a = a->next) {
        // Back over the records that end within one component height above it.
        const int reach = 2 * a->top - a->bottom - 1;
        Outline* s = cursor == small ? small->prev : cursor;
        while (s != small && s->bottom >= reach) s = s->prev;
        if (s == small) s = small->next;
        while (s != small && s->top <= a->bottom) {
            Outline* following = s->next;
            if (liesInside(*s, *a)) removeOutline(s);
            s = following;
        }
        cursor = s;
    }
    return 1;
}

int absorbSmallOutlinesTwice(LayoutContext& context) {
    absorbSmallOutlinesInside(context);
    if (!list::isEmpty(context.outlineLists[outlines])) absorbSmallOutlinesInside(context);
    return 1;
}

}  // namespace ostrane
