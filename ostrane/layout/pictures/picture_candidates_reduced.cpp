// Picture candidates among the components of the 1/8 reduced page (already
// scaled back to page coordinates): blobs of picture size and texture, grown
// over the tall neighbours they form a picture with.
#include "layout/pictures/area_classifier.h"
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels

namespace ostrane {

using namespace pictures_detail;

namespace {

bool touches(const Outline& a, const Outline& b) {
    return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

// The classifier's kind for a rectangle, or -111.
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
    const std::int32_t large = millimetresToPixels(dpi, 60), thinW = millimetresToPixels(dpi, 10);
    const std::int32_t thinH = millimetresToPixels(dpi, 15), tallMin = millimetresToPixels(dpi, 5);
    // Page-sized, needle-thin, nearly empty and narrow components go; the
    // rest stay when the classifier sees a picture in them.
    for (Outline* r = head->next; r != head; r = r->next) {
        const std::int32_t w = widthOf(*r), h = heightOf(*r);
        const bool unfit = (w > large && h > large) || std::int64_t{w} * 100 > std::int64_t{h} * 2000 ||
                           std::int64_t{h} * 100 > std::int64_t{w} * 2000 ||
                           r->pixelCount * 100.0 / (static_cast<double>(w) * h) < 1.5 || w <= thinW || h <= thinH;
        int kind = 0;
        if (!unfit) kind = kindOf(context, rectOf(*r));
        if (kind == kOutOfMemory) return kOutOfMemory;
        if (kind == 101 || kind == 104) {
            r->classCode = 101;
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
            if (kind == 100 || kind == 103) continue;
            setRect(*s, u);
            s->pixelCount += m->pixelCount;
            removeOutline(m);
            m = head->next;  // the walk starts again at the second record
        }
    }
    for (Outline* r = head->next; r != head; r = r->next) {
        r->mark = kPictureCandidate;
        r->pixelCount *= 40;
    }
    return kSuccess;
}

}  // namespace ostrane
