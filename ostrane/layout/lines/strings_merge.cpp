// The joins after chaining: strings inside strings, stacked marks in tables
// and set-aside picture components of string height elsewhere.
#include <cstdint>

#include "records/status.h"                  // for kSuccess, kOutOfMemory
#include "layout/lines/layout_strings.h"
#include "layout/lines/strings_area.h"            // for rectangle helpers, areaDpi
#include "layout/lines/strings_area_classifier.h"  // for AreaClassifier

namespace ostrane {

namespace {

AreaClassifier installedClassifier = nullptr;

// Set-aside components at most this high and this wide join strings, 0.1 mm.
constexpr double kSetAsideMaxHeightTenths = 150;
constexpr double kSetAsideMaxWidthTenths = 300;
// Components wider than this many times their height are asked about.
constexpr int kWideAspect = 3;

// The height window and horizontal reach of a string taking in neighbours.
struct Neighbourhood {
    std::int32_t height, half, reach;
    explicit Neighbourhood(const Outline& s)
        : height(heightOf(s)), half(static_cast<std::int32_t>(0.5 * height)),
          reach(static_cast<std::int32_t>(0.4 * height)) {}

    // Of similar height, overlapping s vertically, within reach beside it.
    bool near(const Outline& s, const Outline& o) const {
        const std::int32_t h = heightOf(o);
        return h >= height - half && h <= height + half && o.top <= s.bottom && s.top <= o.bottom &&
               o.left - reach <= s.right && s.left <= o.right + reach;
    }
};

// 1 when the picture component may join s, 0 when not, -111 on memory.
int mayAttach(const LayoutContext& context, const Outline& s, const Outline& o, const Neighbourhood& n,
              std::int32_t maxHeight, std::int32_t maxWidth) {
    if (heightOf(o) > maxHeight || widthOf(o) > maxWidth) return 0;
    if (o.left < s.left && o.right > s.right && o.top < s.top && o.bottom > s.bottom) return 0;
    if (!n.near(s, o)) return 0;
    if (widthOf(o) <= kWideAspect * heightOf(o)) return 1;
    if (installedClassifier == nullptr) return 0;
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    if (installedClassifier(&kind, context.image, rectOf(o), &scoreA, &scoreB) != kSuccess) return kOutOfMemory;
    return isTextKind(kind);
}

// Adds a member with the component's rectangle to s and grows s.
int attachComponent(Outline* s, const Outline& o) {
    Outline* member = createOutline(&s->subOutlines);
    if (member == nullptr) return kOutOfMemory;
    setRect(*member, rectOf(o));
    setRect(*s, unite(rectOf(*s), o));
    return qsortOutlineByXY(s->subOutlines);
}

// Joins the strings of similar height beside s, rescanning after each join.
int mergeNeighbourStrings(Outline* head, Outline* s) {
    for (Outline* t = head->next; t != head; t = t->next) {
        if (t == s || !Neighbourhood(*s).near(*s, *t)) continue;
        setRect(*s, unite(rectOf(*s), *t));
        if (moveMembersAndDelete(t, s) == nullptr) return kOutOfMemory;
        if (qsortOutlineByXY(s->subOutlines) != kSuccess) return kOutOfMemory;
        t = head;
    }
    return kSuccess;
}

// The first picture component that may join s, null when none; -111 in *result on memory.
Outline* findAttachable(const LayoutContext& context, Outline* s, std::int32_t maxHeight, std::int32_t maxWidth,
                        int* result) {
    Outline* pictureList = context.outlineLists[pictures];
    *result = kSuccess;
    if (pictureList == nullptr) return nullptr;
    for (Outline* o = pictureList->next; o != pictureList; o = o->next) {
        const int may = mayAttach(context, *s, *o, Neighbourhood(*s), maxHeight, maxWidth);
        if (may == kOutOfMemory) *result = kOutOfMemory;
        if (may != 0) return may == 1 ? o : nullptr;
    }
    return nullptr;
}

}  // namespace

AreaClassifier setStringAreaClassifier(AreaClassifier classifier) {
    AreaClassifier previous = installedClassifier;
    installedClassifier = classifier;
    return previous;
}

AreaClassifier installedAreaClassifier() { return installedClassifier; }

int absorbContainedStrings(Outline* list) {
    if (isEmptyList(list)) return kSuccess;
    for (Outline* s = list->next; s != list; s = s->next) {
        s->mark = 0;
        for (Outline* t = list->next; t != list && t->top <= s->bottom; t = t->next) {
            if (t == s || !liesInside(*t, *s)) continue;
            t = moveMembersAndDelete(t, s);
            if (t == nullptr) return kOutOfMemory;
        }
    }
    return kSuccess;
}

int mergeStackedStrings(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    // trunc(H x 100 / 100 + 0.5): the union must stay lower than one character.
    const std::int32_t limit = static_cast<std::int32_t>(context.charHeight * 100 / 100.0 + 0.5);
    for (Outline* s = head->next; s != head; s = s->next) {
        for (Outline* t = s->next; t != head; t = t->next) {
            if (t->left > s->right || t->right < s->left) continue;
            if (t->bottom - s->top + 1 >= limit) break;
            setRect(*s, unite(rectOf(*s), *t));
            t = moveMembersAndDelete(t, s);
            if (t == nullptr) return kOutOfMemory;
        }
    }
    return kSuccess;
}

int attachSetAsideOutlines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head) || isEmptyList(context.outlineLists[pictures])) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t maxHeight = tenthsOfMillimetre(dpi, kSetAsideMaxHeightTenths);
    const std::int32_t maxWidth = tenthsOfMillimetre(dpi, kSetAsideMaxWidthTenths);
    for (Outline* s = head->next; s != head; s = s->next) {
        if (heightOf(*s) > maxHeight) continue;
        for (;;) {
            int result = kSuccess;
            Outline* o = findAttachable(context, s, maxHeight, maxWidth, &result);
            if (result != kSuccess) return result;
            if (o == nullptr) break;
            if (attachComponent(s, *o) != kSuccess) return kOutOfMemory;
            removeOutline(o);
            if (mergeNeighbourStrings(head, s) != kSuccess) return kOutOfMemory;
        }
    }
    return kSuccess;
}

}  // namespace ostrane
