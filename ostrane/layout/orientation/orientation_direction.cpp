// Writing direction of a page or rectangle, and the quarter turns of a page.
#include "cpict_info.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/area_measure.h"
#include "layout/components/noise_speckle.h"    // for removeSpeckleNoise
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/image/bitimage.h"
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/orientation/orientation.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Components are extracted at least this many times the layout's smallest
// component size, so that only character-sized ones vote.
constexpr int kComponentSizeFactor = 4;
constexpr int kMaxComponents = 1000000;
// Above this many components the page is cleaned of speckle first.
constexpr int kSpeckleComponentCount = 8000;
// The option words of an automatic area (as the program's defaults give them).
constexpr std::int16_t kOption13 = 10;
constexpr std::int16_t kOption15 = 2;
constexpr std::uint8_t kDecideDirection = 4;

// Owns the context of one decision.
struct DirectionContext {
    LayoutContext context{};
    DirectionContext() { createLayoutContext(context); }
    ~DirectionContext() { freeLayoutContext(context); }
    DirectionContext(const DirectionContext&) = delete;
    DirectionContext& operator=(const DirectionContext&) = delete;
};

}  // namespace

int imageDirection(CPICT_INFO* image, const LayoutRect& rect, int* direction) {
    *direction = 0;
    DirectionContext owner;
    LayoutContext& context = owner.context;
    context.attr.option13 = kOption13;
    context.attr.option15 = kOption15;
    context.attr.direction = kDecideDirection;
    context.attr.layoutOpt1 = 1;
    context.origAttr = context.attr;
    context.image = image;
    LayoutRect area = rect;
    context.extractRect = context.areaRect = clampRectToImage(area, *image);
    scaleLayoutParametersFor(pageResolution(image));

    const int minSize = kComponentSizeFactor * layoutThresholds[minComponentSize];
    Outline*& components = context.outlineLists[outlines];
    int result = extractOutlines(&components, image, context.extractRect, 1, minSize, kMaxComponents, 1);
    if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : kSuccess;
    if (countOutlines(components) > kSpeckleComponentCount) {
        if (removeSpeckleNoise(context, context.extractRect, 0) == kOutOfMemory) return kOutOfMemory;
        releaseOutlines(&components);
        result = extractOutlines(&components, image, context.extractRect, 1, minSize, kMaxComponents, 1);
        if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : kSuccess;
    }
    if (measureArea(context, context.areaRect) == kOutOfMemory) return kOutOfMemory;
    const int decided = context.attr.direction;
    *direction = decided != 0 && decided != 2 ? 1 : 0;
    return kSuccess;
}

int turnImageCounterClockwise(CPICT_INFO* image, int angle) {
    int (*turn)(const CPICT_INFO*, CPICT_INFO*) = nullptr;
    switch (angle) {
    case 90: turn = rotateImage90Ccw; break;
    case 180: turn = rotateImage180; break;
    case 270: turn = rotateImage90Cw; break;
    default: return kSuccess;
    }
    CPICT_INFO turned{};
    if (turn(image, &turned) != kSuccess) return kOutOfMemory;
    // The palette stays with the descriptor; only the bits are exchanged.
    turned.palette = image->palette;
    turned.paletteCount = image->paletteCount;
    image->palette = nullptr;
    image->paletteCount = 0;
    ClearCPictInfo(image);
    *image = turned;
    return kSuccess;
}

}  // namespace ostrane
