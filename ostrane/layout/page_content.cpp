// Whether a page holds text or is one large table: the page is laid out as
// one automatic area as far as strings and table regions, and their areas
// are compared.
#include <cstdint>

#include "cpict_info.h"
#include "fld_attr.h"
#include "layout/area_measure.h"
#include "layout/components/noise_speckle.h"
#include "layout/components/outline_extract.h"
#include "layout/components/outline_filters.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/lines/layout_strings.h"  // for buildStrings
#include "layout/page_measure.h"
#include "layout/pictures/picture_separation.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr int kMaxComponents = 1000000;
// Above this many components the page is cleaned of speckle first.
constexpr int kSpeckleComponentCount = 8000;
// Page margins left out, and the page sizes below which none is left out, in tenths of a millimetre.
constexpr int kMarginTenths = 15;
constexpr int kMarginMinWidthMm = 40;
constexpr int kMarginMinHeightMm = 20;
// More text than this square (millimetres) makes a text page whatever the tables.
constexpr int kTextPageSideMm = 50;
// A page whose text covers at least this share of its table regions is a text page.
constexpr double kTextPageTableShare = 0.6;

// Pixels per millimetre times n, truncated, as the layout measures lengths.
int millimetres(int dpi, double n) { return static_cast<int>(dpi * 4 / 100.0 * n); }

std::int64_t summedArea(const Outline* list) {
    std::int64_t sum = 0;
    if (list == nullptr) return sum;
    for (const Outline* o = list->next; o != list; o = o->next)
        sum += static_cast<std::int64_t>(widthOf(*o)) * heightOf(*o);
    return sum;
}

// Strings and table regions of the area, as the horizontal pipeline finds them.
int findStringsAndTables(LayoutContext& c) {
    if (measureArea(c, c.areaRect) == kOutOfMemory || separatePictures(c) == kOutOfMemory ||
        confirmSmallPictures(c) == kOutOfMemory)
        return kOutOfMemory;
    sortOutlineByY(c.outlineLists[pictures]);
    if (removeSmallInsideCharBoxes(c) == kOutOfMemory) return kOutOfMemory;
    mergeOverlappingOutlines(c.outlineLists[outlines], c.gapV, layoutThresholds[mergeMinSize],
                             layoutThresholds[mergeMaxSize]);
    absorbSmallOutlinesTwice(c);
    if (removeEnclosingFrames(c) == kOutOfMemory || separatePictures(c) == kOutOfMemory) return kOutOfMemory;
    if (mergePictures(c.outlineLists[pictures], c) == kOutOfMemory) return kOutOfMemory;
    if (buildStrings(c, (c.charWidth + c.gapH) * layoutThresholds[pitchPercent] / 100) == kOutOfMemory ||
        classifyPictures(c) == kOutOfMemory)
        return kOutOfMemory;
    return dropPicturesCoveredByText(c) == kOutOfMemory ? kOutOfMemory : kSuccess;
}

}  // namespace

int measurePageContent(const LayoutRect& rect, std::int64_t* textArea, std::int64_t* tableArea, CPICT_INFO* image,
                       const FldAttr& attributes) {
    *textArea = *tableArea = 0;
    ScopedLayoutContext scoped;
    LayoutContext& c = scoped.get();
    c.image = image;
    c.attr = c.origAttr = attributes;
    c.extractRect = c.areaRect = rect;
    scaleLayoutParametersFor(pageResolution(image));
    const int minSize = 8 * layoutThresholds[minComponentSize];
    int found = extractOutlines(&c.outlineLists[outlines], image, c.extractRect, 1, minSize, kMaxComponents, 1);
    if (found == kOutOfMemory) return kOutOfMemory;
    if (found != kSuccess) return kSuccess;  // too many components: nothing measured
    if (countOutlines(c.outlineLists[outlines]) > kSpeckleComponentCount) {
        if (removeSpeckleNoise(c, c.extractRect, 1) == kOutOfMemory) return kOutOfMemory;
        releaseOutlines(&c.outlineLists[outlines]);
        found = extractOutlines(&c.outlineLists[outlines], image, c.extractRect, 1, minSize, kMaxComponents, 1);
        if (found == kOutOfMemory) return kOutOfMemory;
        if (found != kSuccess) return kSuccess;
    }
    if (countOutlines(c.outlineLists[outlines]) == 0) return kNothingDone;
    if (findStringsAndTables(c) == kOutOfMemory) return kOutOfMemory;
    *tableArea = summedArea(c.outlineLists[tables]);
    *textArea = summedArea(c.outlineLists[outlines]);
    return kSuccess;
}

int classifyPageContent(int* kind, CPICT_INFO* image) {
    const int dpi = pageResolution(image);
    const int width = 8 * image->bytesPerRow;
    const int margin = millimetres(dpi, kMarginTenths / 10.0);
    const int mx = width < millimetres(dpi, kMarginMinWidthMm) ? 0 : margin;
    const int my = image->height < millimetres(dpi, kMarginMinHeightMm) ? 0 : margin;
    LayoutRect rect{mx, my, width - mx, image->height - my};
    clampRectToImage(rect, *image);
    FldAttr attributes{};
    attributes.layoutOpt1 = 1;
    attributes.noCellMerge = 1;
    std::int64_t textArea = 0, tableArea = 0;
    const int measured = measurePageContent(rect, &textArea, &tableArea, image, attributes);
    if (measured == kOutOfMemory) return kOutOfMemory;
    const std::int64_t side = millimetres(dpi, 1);
    const bool text = measured == kNothingDone || textArea > side * side * kTextPageSideMm * kTextPageSideMm ||
                      textArea >= kTextPageTableShare * tableArea;
    *kind = text ? kTextPage : kTablePage;
    return kSuccess;
}

}  // namespace ostrane
