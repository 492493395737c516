// Filters that compare the lists with the area: its rectangle, its registered
// characters, its pictures; and the removal of repeated records.
#include <cstdint>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "records/status.h"  // for kSuccess, kOutOfMemory
#include "layout/layout_context.h"
#include "layout/components/outline_filters.h"
#include "layout/lines/strings_area.h"  // for overlaps, rectOf, setRect, widthOf, heightOf
#include "recg.h"

namespace ostrane {

namespace {

// Components covering more than this share of a picture make it text, percent.
constexpr std::int64_t kTextCoverPercent = 70;

// Edges are inclusive, so a record sharing a single column or row with the area stays: with
// area.left at 100, a right edge of 99 is outside and 100 is not.
bool whollyOutside(const Outline& r, const LayoutRect& area) {
    return r.right < area.left || r.left > area.right || r.bottom < area.top || r.top > area.bottom;
}

void removeWhollyOutside(Outline* head, const LayoutRect& area) {
    if (head == nullptr) return;
    for (Outline* r = head->next; r != head; r = r->next) {
        if (whollyOutside(*r, area)) r = removeOutline(r);
    }
}

bool sameRect(const Outline& a, const Outline& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Widened before multiplying: 60000 x 60000 pixels would not fit in 32 bits.
std::int64_t areaOf(const Outline& r) { return std::int64_t{widthOf(r)} * heightOf(r); }

// Sum of the whole areas of the components that overlap the picture.
std::int64_t areaOverlapping(const Outline* components, const Outline& picture) {
    // A component counts in full even where it sticks out of the picture or overlaps another
    // component, so the sum can exceed the picture's own area. The components list must not be
    // null here; the caller returns early for an empty one.
    std::int64_t sum = 0;
    const LayoutRect rect = rectOf(picture);
    for (const Outline* c = components->next; c != components; c = c->next) {
        if (overlaps(rect, *c)) sum += areaOf(*c);
    }
    return sum;
}

}  // namespace

int dropOutlinesOnRegisteredChars(LayoutContext& context) {
    const Recg* recgs = context.recgs;
    if (recgs == nullptr) return kSuccess;
    const LayoutRect& area = context.areaRect;
    for (const Recg* g = recgs->next; g != recgs; g = g->next) {
        // Character boxes count from the area's corner, outlines from the page's: with area.left
        // at 200, a box starting at 30 is compared at 230.
        const OutlineRect box{g->left + area.left, g->top + area.top, g->right + area.left, g->bottom + area.top};
        removeOutlinesOverlapping(box, context.outlineLists[outlines]);
    }
    return kSuccess;
}

int dropOutlinesOutsideArea(LayoutContext& context) {
    removeWhollyOutside(context.outlineLists[outlines], context.areaRect);
    removeWhollyOutside(context.outlineLists[smallOutlines], context.areaRect);
    return kSuccess;
}

int removeExactDuplicates(Outline** records) {
    Outline* head = *records;
    if (head == nullptr) return kSuccess;
    for (Outline* r = head->next; r != head; r = r->next) {
        // Comparing only with later records keeps the last of a group: of three equal rectangles
        // the first two go. The inner walk must stop after a removal, because r then no longer
        // points to the record being compared.
        for (const Outline* later = r->next; later != head; later = later->next) {
            if (sameRect(*r, *later)) {
                r = removeOutline(r);
                break;
            }
        }
    }
    // Removing duplicates cannot empty a list, since the last of each group stays; this releases
    // one that held no records on entry.
    if (list::isEmpty(head)) releaseOutlines(records);
    return kSuccess;
}

int dropPicturesCoveredByText(LayoutContext& context) {
    const Outline* components = context.outlineLists[outlines];
    Outline* pictureList = context.outlineLists[pictures];
    if (list::isEmpty(components) || list::isEmpty(pictureList)) return kSuccess;
    for (Outline* p = pictureList->next; p != pictureList; p = p->next) {
        if (p->mark == kConfirmedPictureMark) continue;
        // The limit is a whole number and must be exceeded: a picture of 100 x 50 pixels has a
        // limit of 3500, so a sum of 3500 keeps it and 3501 removes it.
        if (areaOverlapping(components, *p) > areaOf(*p) * kTextCoverPercent / 100) p = removeOutline(p);
    }
    return kSuccess;
}

int addAreaFigure(LayoutContext& context) {
    if (list::isEmpty(context.outlineLists[outlines])) return kSuccess;
    Outline* figure = createOutline(&context.outlineLists[pictures]);
    if (figure == nullptr) return kOutOfMemory;
    setRect(*figure, context.areaRect);
    figure->classCode = kAreaKindPicture;
    // This mark leaves the figure open to removal by dropPicturesCoveredByText, which passes over
    // confirmed pictures.
    figure->mark = kUnconfirmedPictureMark;
    figure->pixelCount = 0;
    return kSuccess;
}

}  // namespace ostrane
