// Text found inside pictures and figures belongs to the picture: such blocks
// go, and so do the separators drawn over a figure.
#include <cstdint>

#include "records/outline.h"          // for removeOutline, removeOutlinesOverlapping
#include "records/status.h"           // for kSuccess
#include "layout/pictures/block_area_kind.h"  // for classifyBlockArea, isPictureKind
#include "layout/blocks/block_filters.h"
#include "layout/layout_context.h"           // for LayoutContext
#include "layout/components/outline_filters.h"          // for kConfirmedPictureMark
#include "layout/lines/strings_area.h"             // for areaDpi, tenthsOfMillimetre, rectangle helpers
#include "layout/lines/strings_area_classifier.h"  // for kAreaKindText, kAreaKindTextLines

namespace ostrane {

namespace {

// Blocks are looked at inside a picture grown by this share of a line height.
constexpr int kPictureMarginDivisor = 2;
// Kind word of a block looked at by dropBlocksInPictures.
constexpr std::int16_t kInsidePicture = 1;
// Figures smaller than this both ways keep their blocks only when these cover
// a tenth of them, 0.1 mm (2.4 inch).
constexpr double kSmallFigureTenths = 600;
constexpr int kMinTextCoverPercent = 10;

std::int64_t areaOf(const Outline& r) { return std::int64_t{widthOf(r)} * heightOf(r); }

bool strictlyInside(const Outline& inner, const Outline& outer) {
    return inner.left > outer.left && inner.right < outer.right && inner.top > outer.top && inner.bottom < outer.bottom;
}

bool insideGrown(const Outline& inner, const Outline& outer, std::int32_t margin) {
    return inner.left >= outer.left - margin && inner.right <= outer.right + margin &&
           inner.top >= outer.top - margin && inner.bottom <= outer.bottom + margin;
}

bool insideAnyPicture(const Outline& block, const Outline* pictureList, std::int32_t margin) {
    if (pictureList == nullptr) return false;
    for (const Outline* r = pictureList->next; r != pictureList; r = r->next) {
        if (insideGrown(block, *r, margin)) return true;
    }
    return false;
}

std::int64_t blockAreaInside(const Outline* blocks, const Outline& figure) {
    std::int64_t sum = 0;
    for (const Outline* b = blocks->next; b != blocks; b = b->next) {
        if (liesInside(*b, figure)) sum += areaOf(*b);
    }
    return sum;
}

// One unconfirmed picture the classifier calls a figure: its blocks and the
// separators over it.
int clearFigure(LayoutContext& context, const Outline& figure, std::int32_t smallFigure) {
    Outline* blocks = context.outlineLists[outlines];
    const bool small = widthOf(figure) < smallFigure && heightOf(figure) < smallFigure;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (!liesInside(*b, figure)) continue;
        std::int16_t kind = 0;
        if (classifyBlockArea(context, rectOf(*b), &kind) != kSuccess) return kOutOfMemory;
        if (isPictureKind(kind) ||
            (small && blockAreaInside(blocks, figure) * 100 < areaOf(figure) * kMinTextCoverPercent)) {
            b = removeOutline(b);
        }
    }
    const OutlineRect rect{figure.left, figure.top, figure.right, figure.bottom};
    removeOutlinesOverlapping(rect, context.outlineLists[hSeparators]);
    removeOutlinesOverlapping(rect, context.outlineLists[vSeparators]);
    return kSuccess;
}

}  // namespace

int dropBlocksInPictures(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return kSuccess;
    const std::int32_t margin = context.lineHeight / kPictureMarginDivisor;
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        b->classCode = insideAnyPicture(*b, context.outlineLists[pictures], margin) ? kInsidePicture : 0;
    }
    for (Outline* b = blocks->next; b != blocks; b = b->next) {
        if (b->classCode != kInsidePicture) continue;
        bool drop = true;  // small blocks in a picture are parts of it
        if (widthOf(*b) > margin && heightOf(*b) > margin) {
            std::int16_t kind = 0;
            if (classifyBlockArea(context, rectOf(*b), &kind) != kSuccess) return kOutOfMemory;
            drop = isPictureKind(kind);
        }
        if (drop) b = removeOutline(b);
    }
    return kSuccess;
}

int dropBlocksInFigures(LayoutContext& context) {
    const Outline* pictureList = context.outlineLists[pictures];
    if (isEmptyList(context.outlineLists[outlines]) || pictureList == nullptr) return kSuccess;
    const std::int32_t smallFigure = tenthsOfMillimetre(areaDpi(context), kSmallFigureTenths);
    for (const Outline* r = pictureList->next; r != pictureList; r = r->next) {
        if (r->mark == kConfirmedPictureMark) continue;
        std::int16_t kind = 0;
        if (classifyBlockArea(context, rectOf(*r), &kind) != kSuccess) return kOutOfMemory;
        if (isTextKind(kind)) continue;
        if (clearFigure(context, *r, smallFigure) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int dropSmallBlocksInPictures(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    if (isEmptyList(blocks) || pictureList == nullptr) return kSuccess;
    const std::int32_t line = context.lineHeight;
    for (const Outline* r = pictureList->next; r != pictureList; r = r->next) {
        if (r->mark == kConfirmedPictureMark) continue;
        for (Outline* b = blocks->next; b != blocks; b = b->next) {
            if (strictlyInside(*b, *r) && (widthOf(*b) < line || heightOf(*b) < line)) b = removeOutline(b);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
