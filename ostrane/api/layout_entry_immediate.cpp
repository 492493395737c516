// ImmediateLayout: lays out the one rectangle the user has just drawn on a
// laid-out page and merges it into the page's layout, with a progress box
// when it takes long. ReLayout is kept for the program and does nothing.
#include <algorithm>
#include <cstdint>

#include "layout/binarise/binarise.h"  // for binarizeRect
#include "layout/image/bitimage.h"  // for closeInRect
#include "layout/driver/drawn_region.h"
#include "layout/driver/driver_layout.h"  // for LayoutImages
#include "api/areas.h"   // for releaseAreaList
#include "api/history.h"
#include "api/layout_entry_areas.h"
#include "api/layout_entry_images.h"
#include "records/layout_lists.h"
#include "api/layout_progress.h"
#include "records/library_state.h"
#include "api/page_image_state.h"  // for pageImageState, defaultAttributes
#include "fld.h"
#include "layout/ruled_lines/ruled_lines.h"  // for extractRuledLinesInRect
#include "idrava_image.h"     // for ClearCPictInfo
#include "ostrane/ostrane.h"

namespace ostrane {

namespace {

constexpr int kNothingLaidOut = -1;
constexpr int kReducedImageIndex = 3;
// Binarisation choices of the page (PageImageState) that pick the source of a local binarisation.
constexpr int kLocalBinarisationMode = 4;

// The drawn points moved onto the page: the passes size their work from the
// rectangle and do arithmetic on its sides, which a rectangle far off the page
// would overflow. Unchanged without a page.
RECT onPage(const RECT& r) {
    const CPICT_INFO& page = libraryState().binaryImage[0];
    if (page.bits == nullptr) return r;
    const auto x = [&](LONG v) { return std::clamp<LONG>(v, 0, page.width - 1); };
    const auto y = [&](LONG v) { return std::clamp<LONG>(v, 0, page.height - 1); };
    return {x(r.left), y(r.top), x(r.right), y(r.bottom)};
}

LayoutRect normalised(const RECT& r) {
    return {std::min<std::int32_t>(r.left, r.right), std::min<std::int32_t>(r.top, r.bottom),
            std::max<std::int32_t>(r.left, r.right), std::max<std::int32_t>(r.top, r.bottom)};
}

// Binarises the rectangle of the page again from the gray or colour page,
// closes it into the closed page and extracts its ruled lines again.
// Returns 1 when the page's choices give no source, else 1 or -111.
int binariseRectLocally(const LayoutRect& rect, int closeLocally) {
    LibraryState& state = libraryState();
    const PageImageState& page = pageImageState();
    const CPICT_INFO* source = nullptr;
    int useColour = 0;
    if (page.binOption == 1 && page.binMode == kLocalBinarisationMode) {
        source = &state.colourImage[0];
        useColour = 1;
    } else if (page.binOption == 0 || page.binMode == 0) {
        source = &state.grayImage[0];
    }
    if (source == nullptr || source->bits == nullptr) return kSuccess;
    CPICT_INFO* binary = &state.binaryImage[0];
    if (binarizeRect(source, rect, binary, useColour) != kSuccess) return kOutOfMemory;
    // closeInRect fails only when its scratch image cannot be made.
    if (closeLocally == 1 && state.closedImage[0].bits != nullptr &&
        closeInRect(binary, &state.closedImage[0], rect) != 0)
        return kOutOfMemory;
    const auto areaType = static_cast<std::int8_t>(defaultAttributes().areaType);
    return extractRuledLinesInRect(state.ruledLineSet, binary, rect, kRuledLinesForLayout, areaType);
}

// Every laid-out field takes its part of the excluded rectangle as an exclusion.
int excludeFromFields(const LayoutRect& rect, Fld* fields) {
    Fld* inputs = nullptr;
    Fld* area = createFld(&inputs);
    Fld* exclusion = area != nullptr ? createFld(&area->exclusions) : nullptr;
    int result = exclusion != nullptr ? kSuccess : kOutOfMemory;
    if (exclusion != nullptr) {
        exclusion->left = rect.left;
        exclusion->top = rect.top;
        exclusion->right = rect.right;
        exclusion->bottom = rect.bottom;
        area->attr.areaType = kAreaExcluded;
    }
    for (Fld* f = fields ? fields->next : nullptr; result == kSuccess && f != fields; f = f->next)
        result = addClippedExclusions(inputs, *f);
    freeFldList(&inputs);
    return result;
}

// Lays the region out into `laid`, a copy of the current result, and makes
// the area list of it. Returns 0, -1 or -111; on failure `laid` is released.
int layOutOnCopy(LayoutResult& laid, const RECT& rect, const FldAttr& attributes, std::int16_t orderMode,
                 Fld** areas) {
    LibraryState& state = libraryState();
    if (copyLayoutResult(state.layoutResult, laid) != kSuccess) {
        freeLayoutResult(laid);
        return kOutOfMemory;
    }
    // The corner points as drawn: a drawn line keeps its end points paired.
    const LayoutRect corners{rect.left, rect.top, rect.right, rect.bottom};
    int result = layoutDrawnRect(laid, corners, attributes, orderMode, pageLayoutImages(), &state.ruledLineSet);
    ClearCPictInfo(&state.binaryImage[kReducedImageIndex]);
    if (result != kSuccess) {
        freeLayoutResult(laid);
        return result == kOutOfMemory ? kOutOfMemory : kNothingLaidOut;
    }
    if (attributes.areaType == kAreaExcluded && laid.blockFlds != nullptr &&
        excludeFromFields(normalised(rect), laid.blockFlds) != kSuccess) {
        freeLayoutResult(laid);
        return kOutOfMemory;
    }
    if (convertResultToAreas(laid, areas) != 0) {
        freeLayoutResult(laid);
        return kOutOfMemory;
    }
    return 0;
}

int immediateLayout(const FldAttr& callAttributes, Fld** areaList, const RECT& rect, std::int16_t orderMode,
                    int saveHistory, int binariseLocally, int closeLocally) {
    LibraryState& state = libraryState();
    const KeptPageImages kept;
    if (!kept.kept()) return kOutOfMemory;
    if (binariseLocally != 0 && binariseRectLocally(normalised(rect), closeLocally) == kOutOfMemory)
        return kOutOfMemory;
    FldAttr attributes = callAttributes;
    deriveLayoutOptions(attributes);
    if (saveHistory != 0 && state.historyPosition != 0 && pushHistoryFrom(state.historyPosition) != 0)
        return kOutOfMemory;
    // The page's layout changes only once the whole merge has succeeded.
    LayoutResult laid{};
    Fld* areas = nullptr;
    const int result = layOutOnCopy(laid, rect, attributes, orderMode, &areas);
    if (result != 0) return result;
    std::swap(laid, state.layoutResult);
    if (saveHistory != 0 && pushHistory() != 0) {
        std::swap(laid, state.layoutResult);
        freeLayoutResult(laid);
        releaseAreaList(&areas);
        return kOutOfMemory;
    }
    freeLayoutResult(laid);
    if (areaList == nullptr) {
        releaseAreaList(&areas);
        return 0;
    }
    releaseAreaList(areaList);
    *areaList = areas;
    return 0;
}

}  // namespace

}  // namespace ostrane

extern "C" int ImmediateLayout(HWND window, const FldAttr* attributes, Fld** areaList, const RECT* rect,
                               std::int16_t orderMode, int saveHistory, int binariseLocally, int closeLocally) {
    using namespace ostrane;
    if (rect == nullptr) return kNothingLaidOut;
    LibraryState& state = libraryState();
    state.callerWindow = window;
    startLayoutProgress(window);
    const FldAttr& callAttributes = attributes != nullptr ? *attributes : defaultAttributes();
    const int result =
        immediateLayout(callAttributes, areaList, onPage(*rect), orderMode, saveHistory, binariseLocally, closeLocally);
    stopLayoutProgress();
    state.callerWindow = nullptr;
    return result;
}

extern "C" int ReLayout() { return 1; }
