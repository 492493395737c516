// Picture candidates among the components of the 1/8 reduced page (already
// scaled back to page coordinates): blobs of picture size and texture, grown
// over the tall neighbours they form a picture with.
#include "cpict_info.h"
#include "idrava_transform.h"  // for MIMakeAliasingShrink1BitPict
#include "layout/components/outline_extract.h"
#include "layout/components/outline_extract_pictures.h"
#include "layout/pictures/area_classifier.h"
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels

namespace ostrane {

using namespace pictures_detail;

namespace {

// Components larger than this both ways (millimetres) are page-sized; a
// candidate or neighbour this large neither grows nor is taken in.
constexpr double kPageSizedMm = 60;
// Candidates must be wider and higher than these (millimetres).
constexpr double kThinWidthMm = 10;
constexpr double kThinHeightMm = 15;
// Neighbours taken into a candidate are at least this high (millimetres).
constexpr double kTallNeighbourMm = 5;
// One side over this many times the other (in percent) is needle-thin.
constexpr std::int64_t kNeedleAspectPercent = 2000;
// Black pixels under this percentage of the box: nearly empty.
constexpr double kEmptyBlackPercent = 1.5;
// The black-pixel count of a reduced component, weighted for the full page.
constexpr std::int32_t kReducedPixelWeight = 40;
// The page is reduced to an eighth (a reduced pixel is black when at least
// this share of its page pixels is); components of at least this width +
// height (page pixels) there are looked at.
constexpr double kReduction = 0.125;
constexpr double kReductionMinBlackShare = 0.01;
constexpr int kReductionFactor = 8;
constexpr int kReducedMinComponentSize = 160;
// Extraction gives up at this many components.
constexpr int kMaxComponents = 1000000;

bool touches(const Outline& a, const Outline& b) {
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

// The classifier's kind for a rectangle, or kOutOfMemory.
int kindOf(const LayoutContext& context, const LayoutRect& rect) {
    std::int16_t kind = 0;
    double scoreA = 0, scoreB = 0;
    if (classifyArea(&kind, context.image, rect, &scoreA, &scoreB) == kOutOfMemory) return kOutOfMemory;
    return kind;
}

}  // namespace

int selectPictureOutlines(Outline** reducedList, LayoutContext& context) {
    Outline* head = *reducedList;
    if (list::isEmpty(head) || context.image == nullptr) return kSuccess;
    const std::int16_t dpi = areaDpi(context);
    const std::int32_t large = millimetresToPixels(dpi, kPageSizedMm), thinW = millimetresToPixels(dpi, kThinWidthMm);
    const std::int32_t thinH = millimetresToPixels(dpi, kThinHeightMm);
    const std::int32_t tallMin = millimetresToPixels(dpi, kTallNeighbourMm);
    // Page-sized, needle-thin, nearly empty and narrow components go; the
    // rest stay when the classifier sees a picture in them.
    for (Outline* r = head->next; r != head; r = r->next) {
        const std::int32_t w = widthOf(*r), h = heightOf(*r);
        const bool unfit = (w > large && h > large) || std::int64_t{w} * 100 > std::int64_t{h} * kNeedleAspectPercent ||
                           std::int64_t{h} * 100 > std::int64_t{w} * kNeedleAspectPercent ||
                           r->pixelCount * 100.0 / (static_cast<double>(w) * h) < kEmptyBlackPercent || w <= thinW ||
                           h <= thinH;
        int kind = 0;
        if (!unfit) kind = kindOf(context, rectOf(*r));
        if (kind == kOutOfMemory) return kOutOfMemory;
        if (isPictureKind(kind)) {
            r->classCode = kAreaKindPicture;
        } else {
            r = removeOutline(r);
        }
    }
    // A candidate takes in the tall neighbours touching it while their union
    // still looks like a picture.
    for (Outline* s = head->next; s != head; s = s->next) {
        if (widthOf(*s) > large || heightOf(*s) > large) continue;
        for (Outline* m = head->next; m != head; m = m->next) {
            if (m == s || heightOf(*m) < tallMin || widthOf(*m) > large || heightOf(*m) > large || !touches(*s, *m))
                continue;
            const LayoutRect u = unite(rectOf(*s), *m);
            const int kind = kindOf(context, u);
            if (kind == kOutOfMemory) return kOutOfMemory;
            if (isTextKind(kind)) continue;
            setRect(*s, u);
            s->pixelCount += m->pixelCount;
            removeOutline(m);
            m = head->next;  // the walk starts again at the second record
        }
    }
    for (Outline* r = head->next; r != head; r = r->next) {
        r->mark = kPictureCandidate;
        r->pixelCount *= kReducedPixelWeight;
    }
    return kSuccess;
}

int findPicturesOnReducedImage(LayoutContext& context, CPICT_INFO* reducedImage) {
    if (reducedImage->bits == nullptr) {
        const int made =
            MIMakeAliasingShrink1BitPict(context.image, reducedImage, kReduction, kReduction, kReductionMinBlackShare);
        if (made != kSuccess) return made;
    }
    Outline*& reduced = context.outlineLists[reducedOutlines];
    const int found = extractOutlines(&reduced, reducedImage, context.extractRect, kReductionFactor,
                                      kReducedMinComponentSize, kMaxComponents, 1);
    if (found != kSuccess) return found;
    removeOutlinesInFldList(context.fields, reduced);
    if (selectPictureOutlines(&reduced, context) == kOutOfMemory) return kOutOfMemory;
    setOutlineClass(reduced, kAreaKindPicture);
    setOutlineMark(reduced, 0);
    const int merged = mergePictureOutlines(reduced, context);
    releaseOutlines(&reduced);
    return merged;
}

}  // namespace ostrane
