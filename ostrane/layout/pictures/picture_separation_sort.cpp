// Sorting an area's components into text-sized components, small components
// and picture candidates, in table areas and in all others.
#include <algorithm>

#include "layout/pictures/area_classifier.h"
#include "cpict_info.h"
#include "layout/driver/driver_services.h"  // for recognitionServices.gbkLanguage
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels

namespace ostrane {

using namespace pictures_detail;

namespace {

// A solid patch: black pixels fill over this share of its area.
constexpr double kSolidShare = 0.9;
// Black pixels in percent of a large component's area: at most the first it
// is no picture, above the second it is one without asking the classifier.
constexpr std::int64_t kSparsePercent = 10;
constexpr std::int64_t kDensePercent = 80;
// In table areas components taller or wider than these millimetres (or the
// area) are picture candidates; solid patches from this side length go.
constexpr double kTablePictureHeightMm = 10;
constexpr double kTablePictureWidthMm = 20;
constexpr double kTableSolidSideMm = 6.5;
// Components larger than the page frame and these millimetres both ways are
// the page's own frame or background and go; solid patches from this side go.
constexpr double kPageSizedWidthMm = 40;
constexpr double kPageSizedHeightMm = 20;
constexpr double kSolidSideMm = 10;
// The ruled-line search over a whole page drops solid patches from 3.5 mm
// side (in tenths of a millimetre).
constexpr double kKeisenSolidSideTenthMm = 35;

// Moves the component to `pictures` as a picture candidate (confirmed when
// it was marked so). Returns the record before it, or null without memory.
Outline* moveToPictures(Outline* c, LayoutContext& context) {
    const std::int16_t mark = c->mark == kPictureConfirmed ? kPictureConfirmed : kPictureCandidate;
    Outline* previous = moveToList(c, &context.outlineLists[pictures]);
    if (previous == nullptr) return nullptr;
    c->classCode = kAreaKindPicture;
    c->mark = mark;
    return previous;
}

// A filled block of text size (a solid patch) is dropped.
bool isSolidBlock(const Outline& c, std::int32_t minSide) {
    return areaOf(c) > std::int64_t{minSide} * minSide && c.pixelCount > kSolidShare * static_cast<double>(areaOf(c));
}

// Components larger than the page frame and 40 x 20 mm both ways: the
// page's own frame or background.
struct PageSizedTest {
    std::int32_t width, height;
    explicit PageSizedTest(const LayoutContext& context) {
        const std::int16_t dpi = areaDpi(context);
        const std::int32_t frame = layoutThresholds[pageFramePercent];
        width = std::max(8 * context.image->bytesPerRow * frame / 100, millimetresToPixels(dpi, kPageSizedWidthMm));
        height = std::max(context.image->height * frame / 100, millimetresToPixels(dpi, kPageSizedHeightMm));
    }
    bool operator()(const Outline& c) const { return widthOf(c) > width && heightOf(c) > height; }
};

int sortAllLists(LayoutContext& context) {
    for (int id : {outlines, pictures, smallOutlines})
        if (!list::isEmpty(context.outlineLists[id])) sortOutlineByY(context.outlineLists[id]);
    return kSuccess;
}

// Line-like components go, picture-sized ones become picture candidates,
// solid patches of at least solidSide go, and components no larger than the
// small-outline size both ways move to `smallOutlines`; the lists are sorted.
template <typename LineLike, typename PictureSized>
int sortComponents(LayoutContext& context, LineLike lineLike, PictureSized pictureSized, std::int32_t solidSide) {
    Outline* head = context.outlineLists[outlines];
    const std::int32_t small = layoutThresholds[smallOutlineSize];
    for (Outline* c = head->next; c != head; c = c->next) {
        if (lineLike(*c)) {
            c = removeOutline(c);
        } else if (pictureSized(*c)) {
            c = moveToPictures(c, context);
            if (c == nullptr) return kOutOfMemory;
        } else if (widthOf(*c) > small || heightOf(*c) > small) {
            if (isSolidBlock(*c, solidSide)) c = removeOutline(c);
        } else {
            c = moveToList(c, &context.outlineLists[smallOutlines]);
            if (c == nullptr) return kOutOfMemory;
        }
    }
    return sortAllLists(context);
}

// The classifier's opinion of a large component: kAreaKindPicture or
// kAreaKindPictureLines when it is confirmed as a picture, 0 when it is not,
// kOutOfMemory.
int pictureKindOf(const Outline& c, const LayoutContext& context) {
    const std::int64_t density = c.pixelCount * std::int64_t{100} / areaOf(c);
    if (density <= kSparsePercent) return 0;
    if (density > kDensePercent) return kAreaKindPicture;
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    if (classifyArea(&kind, context.image, rectOf(c), &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
    if (kind == kAreaKindPictureLines) {
        if (scoreA > kUnsureScoreLow && scoreA < kUnsureScoreHigh) return 0;
        return confirmPictureMixed(context, context.image, c, scoreA, scoreB) == 1 ? kAreaKindPictureLines : 0;
    }
    if (kind == kAreaKindPicture) return confirmPicture(context, context.image, c, scoreA) == 1 ? kAreaKindPicture : 0;
    return 0;
}

}  // namespace

bool LineLikeTest::isRuleAlongText(const Outline& r, const Outline* components) const {
    if (!isRuleShaped(r) || list::isEmpty(components)) return false;
    const bool vertical = heightOf(r) > widthOf(r);
    auto along1 = [&](const Outline& o) { return vertical ? o.top : o.left; };
    auto along2 = [&](const Outline& o) { return vertical ? o.bottom : o.right; };
    auto across1 = [&](const Outline& o) { return vertical ? o.left : o.top; };
    auto across2 = [&](const Outline& o) { return vertical ? o.right : o.bottom; };
    const std::int32_t near = vertical ? shortWidth : shortHeight;
    bool inkAlong = false;
    for (const Outline* o = components->next; o != components; o = o->next) {
        if (liesInside(r, *o)) continue;  // the rule itself
        const std::int32_t gapAlong = std::max(along1(*o) - along2(r), along1(r) - along2(*o));
        const std::int32_t gapAcross = std::max(across1(*o) - across2(r), across1(r) - across2(*o));
        if (gapAlong > near) continue;
        if (across1(*o) < across1(r) && across2(*o) > across2(r)) return false;  // a neighbour beside a dash
        inkAlong = inkAlong || (gapAlong <= 0 && gapAcross > 0 && gapAcross <= near);
    }
    return inkAlong;
}

int separatePicturesInTable(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head)) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t hMax = std::min(millimetresToPixels(dpi, kTablePictureHeightMm), heightOf(context.areaRect));
    const std::int32_t wMax = std::min(millimetresToPixels(dpi, kTablePictureWidthMm), widthOf(context.areaRect));
    const std::int32_t solidSide = millimetresToPixels(dpi, kTableSolidSideMm);
    const LineLikeTest lines(context, 0);
    return sortComponents(
        context, [&](const Outline& c) { return lines.isLineLike(c); },
        [&](const Outline& c) { return heightOf(c) > hMax || widthOf(c) > wMax || isPictureClass(c); }, solidSide);
}

int separatePictures(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head) || context.image == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t ph = layoutThresholds[pictureMinHeight], pw = layoutThresholds[pictureMinWidth];
    const std::int32_t small = layoutThresholds[smallOutlineSize];
    const std::int32_t solidSide = millimetresToPixels(dpi, kSolidSideMm);
    const bool pageArea = context.attr.fixedArea == kAreaBinarisationPage;
    const auto gbkLanguage = recognitionServices.gbkLanguage;
    const LineLikeTest lines(context, gbkLanguage != nullptr ? gbkLanguage() : 0);
    const PageSizedTest pageSized(context);

    // Large components the density or the classifier confirms become
    // pictures and swallow the components inside them.
    if (!pageArea) {
        for (Outline* c = head->next; c != head; c = c->next) {
            if (pageSized(*c) || lines.dropsAsLine(*c)) continue;
            if (heightOf(*c) <= ph && widthOf(*c) <= pw && !isPictureClass(*c)) continue;
            const int kind = pictureKindOf(*c, context);
            if (kind == kOutOfMemory) return kOutOfMemory;
            if (kind == 0) continue;
            c->classCode = static_cast<std::int16_t>(kind);
            c->mark = kPictureConfirmed;
            removeInside(*c, head, c);
        }
    }
    for (Outline* c = head->next; c != head; c = c->next) {
        if (pageSized(*c) || lines.dropsAsLine(*c) || lines.isRuleAlongText(*c, head)) {
            c = removeOutline(c);
            continue;
        }
        const std::int32_t w = widthOf(*c), h = heightOf(*c);
        const bool textSized = !isPictureClass(*c) && (h <= ph || pageArea) && (w <= pw || h <= ph / 2 || pageArea) &&
                               (h <= ph || w <= pw / 2 || !pageArea);
        if (!textSized) {
            c = moveToPictures(c, context);
            if (c == nullptr) return kOutOfMemory;
        } else if (w > small || h > small) {
            if (isSolidBlock(*c, solidSide)) c = removeOutline(c);
        } else {
            c = moveToList(c, &context.outlineLists[smallOutlines]);
            if (c == nullptr) return kOutOfMemory;
        }
    }
    return sortAllLists(context);
}

int separatePicturesForKeisen(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (list::isEmpty(head) || context.image == nullptr) return kSuccess;
    const std::int32_t ph = layoutThresholds[pictureMinHeight], pw = layoutThresholds[pictureMinWidth];
    const std::int32_t solidSide = tenthMillimetresToPixels(areaDpi(context), kKeisenSolidSideTenthMm);
    const LineLikeTest lines(context, 0);
    const PageSizedTest pageSized(context);
    auto lineLike = [&](const Outline& c) { return pageSized(c) || lines.isLineLike(c); };
    auto pictureSized = [&](const Outline& c) { return heightOf(c) > ph || widthOf(c) > pw || isPictureClass(c); };

    // Solid components and those the classifier confirms swallow the
    // components inside them; their marks stay, so that the ruled lines
    // inside them are still looked at.
    if (context.attr.fixedArea != kAreaBinarisationPage) {
        for (Outline* c = head->next; c != head; c = c->next) {
            if (lineLike(*c) || !pictureSized(*c)) continue;
            const int kind = pictureKindOf(*c, context);
            if (kind == kOutOfMemory) return kOutOfMemory;
            if (kind == 0) continue;
            c->classCode = static_cast<std::int16_t>(kind);
            removeInside(*c, head, c);
        }
    }
    return sortComponents(context, lineLike, pictureSized, solidSide);
}

}  // namespace ostrane
