// Small picture candidates without character-sized components inside are
// confirmed, nearby pictures merged, and unconfirmed pictures grown over the
// components that overlap them; near-duplicate and neighbouring pictures are
// merged and confirmed once more before the pictures are classified.
#include <algorithm>
#include <cstdlib>

#include "layout/pictures/area_classifier.h"
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels

namespace ostrane {

using namespace pictures_detail;

namespace {

// Components of character size: width and height within these percentages
// of the character's.
constexpr std::int32_t kCharSizeLowPercent = 40;
constexpr std::int32_t kCharSizeHighPercent = 130;
// A picture is confirmed when character-sized components cover at most this
// percentage of it, and only up to this size (millimetres) both ways.
constexpr std::int64_t kMostCharacterPercent = 5;
constexpr double kConfirmLimitMm = 50;
// Pictures within this reach merge while their union stays under the limit (mm).
constexpr double kMergeReachMm = 2.5;
constexpr double kMergeLimitMm = 60;
// Two pictures are one when each of their edges lies within this of the
// other's (mm); neighbours within the second reach merge while their union
// stays within the size limit (mm).
constexpr double kDuplicateEdgeMm = 2;
constexpr double kNeighbourReachMm = 2;
constexpr double kNeighbourLimitMm = 100;
// Working class of mergePictures: a picture small enough to merge with a neighbour.
constexpr std::int16_t kMergeable = 1;
constexpr std::int16_t kTooLargeToMerge = 0;

bool withinSize(const Outline& r, std::int32_t limit) { return widthOf(r) <= limit && heightOf(r) <= limit; }

bool withinReach(const Outline& a, const Outline& b, std::int32_t reach) {
    return b.left <= a.right + reach && b.right >= a.left - reach && b.top <= a.bottom + reach &&
           b.bottom >= a.top - reach;
}

// Summed area of the character-sized components lying inside the picture.
std::int64_t characterAreaInside(const Outline& picture, const LayoutContext& context) {
    const Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head)) return 0;
    const std::int32_t wLo = context.charWidth * kCharSizeLowPercent / 100;
    const std::int32_t wHi = context.charWidth * kCharSizeHighPercent / 100;
    const std::int32_t hLo = context.charHeight * kCharSizeLowPercent / 100;
    const std::int32_t hHi = context.charHeight * kCharSizeHighPercent / 100;
    std::int64_t sum = 0;
    for (const Outline* c = head->next; c != head && c->top <= picture.bottom; c = c->next) {
        const std::int32_t w = widthOf(*c), h = heightOf(*c);
        if (liesInside(*c, picture) && w >= wLo && w <= wHi && h >= hLo && h <= hHi) sum += areaOf(*c);
    }
    return sum;
}

// Merges pictures lying within `reach` of each other while their union stays
// under `limit` both ways.
void mergeNearbyPictures(Outline* head, std::int32_t reach, std::int32_t limit) {
    for (Outline* a = head->next; a != head; a = a->next) {
        if (!withinSize(*a, limit)) continue;
        for (Outline* b = head->next; b != head && b->top <= a->bottom; b = b->next) {
            if (b == a || !withinSize(*b, limit)) continue;
            const LayoutRect u = unite(rectOf(*a), *b);
            if (!withinReach(*a, *b, reach) || widthOf(u) >= limit || heightOf(u) >= limit) continue;
            setRect(*a, u);
            const bool confirmed = a->mark == kPictureConfirmed && b->mark == kPictureConfirmed;
            a->mark = confirmed ? kPictureConfirmed : kPictureCandidate;
            a->pixelCount += b->pixelCount;
            removeOutline(b);
            b = head;  // scan again from the first picture
        }
    }
}

// The merged picture is looked at again: confirmed as a picture (or a
// picture with text lines), it takes mark 552 and the components inside it
// leave the area's text.
int confirmMerged(Outline& picture, LayoutContext& context) {
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    if (classifyArea(&kind, context.image, rectOf(picture), &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
    bool confirmed = false;
    if (kind == kAreaKindPicture) confirmed = confirmPicture(context, context.image, picture, scoreA) == 1;
    if (kind == kAreaKindPictureLines)
        confirmed = confirmPictureMixed(context, context.image, picture, scoreA, scoreB) == 1;
    if (confirmed) {
        picture.mark = kPictureConfirmed;
        removeInside(picture, context.outlineLists[outlines]);
    }
    return kSuccess;
}

// B joins A: the union, B's confirmed mark, the pixel counts; B is removed.
void absorb(Outline& a, Outline* b) {
    setRect(a, unite(rectOf(a), *b));
    if (b->mark == kPictureConfirmed) a.mark = kPictureConfirmed;
    a.pixelCount += b->pixelCount;
    removeOutline(b);
}

bool nearDuplicates(const Outline& a, const Outline& b, std::int32_t tolerance) {
    return std::abs(a.left - b.left + 1) <= tolerance && std::abs(a.top - b.top + 1) <= tolerance &&
           std::abs(a.right - b.right + 1) <= tolerance && std::abs(a.bottom - b.bottom + 1) <= tolerance;
}

}  // namespace

int mergePictures(Outline* list, LayoutContext& context) {
    if (list::isEmpty(list)) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t duplicateEdge = millimetresToPixels(dpi, kDuplicateEdgeMm);
    const std::int32_t reach = millimetresToPixels(dpi, kNeighbourReachMm);
    const std::int32_t limit = millimetresToPixels(dpi, kNeighbourLimitMm);
    // Two candidates found for one picture become one.
    for (Outline* a = list->next; a != list; a = a->next) {
        for (Outline* b = list->next; b != list; b = b->next) {
            if (b == a || !nearDuplicates(*a, *b, duplicateEdge)) continue;
            absorb(*a, b);
            if (confirmMerged(*a, context) == kOutOfMemory) return kOutOfMemory;
            b = list;  // scan again from the first picture
        }
    }
    for (Outline* p = list->next; p != list; p = p->next)
        p->classCode = withinSize(*p, limit) ? kMergeable : kTooLargeToMerge;
    // Neighbouring pieces of one picture become one while it stays of picture size.
    for (Outline* a = list->next; a != list; a = a->next) {
        if (a->classCode != kMergeable) continue;
        for (Outline* b = list->next; b != list; b = b->next) {
            if (b == a || b->classCode != kMergeable) continue;
            const LayoutRect u = unite(rectOf(*a), *b);
            if (!withinReach(*a, *b, reach) || widthOf(u) > limit || heightOf(u) > limit) continue;
            absorb(*a, b);
            if (confirmMerged(*a, context) == kOutOfMemory) return kOutOfMemory;
            b = list;
        }
    }
    for (Outline* p = list->next; p != list; p = p->next) p->classCode = kAreaKindPicture;
    return kSuccess;
}

int confirmSmallPictures(LayoutContext& context) {
    Outline* head = context.outlineLists[pictures];
    if (context.attr.fixedArea == kAreaBinarisationPage || list::isEmpty(head)) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t confirmLimit = millimetresToPixels(dpi, kConfirmLimitMm);
    for (Outline* p = head->next; p != head; p = p->next) {
        if (p->mark == kPictureConfirmed || !withinSize(*p, confirmLimit)) continue;
        std::int16_t kind = 0;
        double scoreA = 0, scoreB = 0;
        if (classifyArea(&kind, context.image, rectOf(*p), &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
        if (kind != kAreaKindPicture) continue;
        if (characterAreaInside(*p, context) * 100 > areaOf(*p) * kMostCharacterPercent) continue;
        p->mark = kPictureConfirmed;
        removeInside(*p, context.outlineLists[outlines]);
        removeInside(*p, context.outlineLists[smallOutlines]);
    }
    mergeNearbyPictures(head, millimetresToPixels(dpi, kMergeReachMm), millimetresToPixels(dpi, kMergeLimitMm));
    return kSuccess;
}

int growPicturesOverComponents(LayoutContext& context) {
    Outline* head = context.outlineLists[pictures];
    Outline* components = context.outlineLists[outlines];
    if (context.attr.fixedArea == kAreaBinarisationPage || list::isEmpty(head) || list::isEmpty(components)) return kSuccess;
    for (Outline* p = head->next; p != head; p = p->next) {
        if (p->mark == kPictureConfirmed) continue;
        for (const Outline* c = components->next; c != components; c = c->next) {
            if (c->top > p->bottom || !overlaps(rectOf(*p), *c) || liesInside(*c, *p)) continue;
            setRect(*p, unite(rectOf(*p), *c));
            c = components;  // the grown picture may reach further components
        }
    }
    return kSuccess;
}

}  // namespace ostrane
