// The ruled-line extraction of a page or of one rectangle: detection, then
// the checks and joins in the order that each relies on.
#include <cstdint>

#include "cpict_info.h"
#include "idrava_image.h"  // for MakeSubPictImageFromPict, ClearCPictInfo
#include "layout/image/bitimage.h"
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"
#include "windef.h"  // for RECT

namespace ostrane {

namespace {

// Slant limits in degrees: raw runs, and the joined lines.
constexpr double kRawSlantDegrees = 3.0;
constexpr double kJoinedSlantDegrees = 1.5;
// Area types that hold no lines of their own.
constexpr std::int8_t kFigureArea = -2;
constexpr std::int8_t kExcludedArea = -3;

void freeSet(RuledLineSet& set) {
    freeRuledLineList(&set.horizontal);
    freeRuledLineList(&set.vertical);
}

bool isEmpty(const RuledLineSegment* head) { return countRuledLines(head) == 0; }

// The working parameters for the image; the defaults are written first when
// nothing has written them yet (all zero would make every byte a line).
void scaleParametersFor(const CPICT_INFO& image) {
    if (ruledLineParamDefaults[hMinRunLength] == 0) initRuledLineParams();
    scaleRuledLineParams(pageResolution(&image));
}

// Owns the character outlines of one extraction.
struct Characters {
    Outline* list = nullptr;
    ~Characters() { releaseOutlines(&list); }
};

}  // namespace

int runRuledLineExtraction(RuledLineSet& set, const CPICT_INFO& image, int mode) {
    // Raw runs of both directions.
    if (detectHorizontalRuns(&set.horizontal, image) == kOutOfMemory) return kOutOfMemory;
    if (detectVerticalRuns(&set.vertical, image) == kOutOfMemory) return kOutOfMemory;
    // Hatching and dense grids are no table lines.
    if (mode == kRuledLinesForLayout && cutRuledLinesAtDenseCrossings(set, image) == kOutOfMemory)
        return kOutOfMemory;
    // Lines are long and straight.
    removeShortHorizontalRuledLines(set.horizontal, ruledLineParams[hMinSegmentLength]);
    removeShortVerticalRuledLines(set.vertical, ruledLineParams[vMinSegmentLength]);
    removeSlantedRuledLines(set, kRawSlantDegrees);
    // Without a line left the page's characters change nothing.
    if (isEmpty(set.horizontal) && isEmpty(set.vertical)) return kSuccess;
    // The page's characters; strokes of them are no lines.
    Characters characters;
    const int found = findCharactersForRuledLines(set, image, &characters.list, mode);
    if (found != kSuccess) return found;
    // Lines that began inside a character now begin after it: they must still be long.
    removeShortHorizontalRuledLines(set.horizontal, ruledLineParams[hMinSegmentLength]);
    removeShortVerticalRuledLines(set.vertical, ruledLineParams[vMinSegmentLength]);
    // Short lines must show as lines in the image.
    if (verifyShortRuledLines(set, image) == kOutOfMemory) return kOutOfMemory;
    // Characters a line runs through do not stop a bridge.
    if (removeOutlinesCrossedByRuledLines(set, characters.list) == kOutOfMemory) return kOutOfMemory;
    // Broken lines become whole.
    joinCollinearHorizontal(set.horizontal, set.vertical);
    joinCollinearVertical(set.vertical, set.horizontal);
    if (bridgeHorizontalGaps(set, characters.list, image) == kOutOfMemory) return kOutOfMemory;
    if (bridgeVerticalGaps(set, characters.list, image) == kOutOfMemory) return kOutOfMemory;
    joinCollinearHorizontal(set.horizontal, set.vertical);
    joinCollinearVertical(set.vertical, set.horizontal);
    removeSlantedRuledLines(set, kJoinedSlantDegrees);
    return kSuccess;
}

int extractPageRuledLines(RuledLineSet& set, const CPICT_INFO* image, int mode) {
    if (image == nullptr || image->bits == nullptr) return kNothingDone;
    scaleParametersFor(*image);
    freeSet(set);
    const int result = runRuledLineExtraction(set, *image, mode);
    if (result == kOutOfMemory) {
        freeSet(set);
        return kOutOfMemory;
    }
    if (result == kNothingDone || (isEmpty(set.horizontal) && isEmpty(set.vertical))) freeSet(set);
    return kSuccess;
}

int extractRuledLinesInRect(RuledLineSet& set, const CPICT_INFO* image, const LayoutRect& rect, int mode,
                            std::int8_t areaType) {
    if (image == nullptr || image->bits == nullptr) return kNothingDone;
    LayoutRect r = rect;
    clampRectToImage(r, *image);
    if (cutHorizontalRuledLinesAtRect(&set.horizontal, r.left, r.top, r.right, r.bottom) == kOutOfMemory ||
        cutVerticalRuledLinesAtRect(set, r.left, r.top, r.right, r.bottom) == kOutOfMemory) {
        return kOutOfMemory;
    }
    if (areaType == kFigureArea || areaType == kExcludedArea) return kSuccess;
    CPICT_INFO sub{};
    const RECT cut{r.left, r.top, r.right, r.bottom};
    const int made = MakeSubPictImageFromPict(image, &cut, &sub);
    if (made != kSuccess) return made;
    sub.effectiveDpi = image->effectiveDpi;
    scaleParametersFor(*image);
    RuledLineSet local{};
    const int result = runRuledLineExtraction(local, sub, mode);
    ClearCPictInfo(&sub);
    if (result != kSuccess) {
        freeSet(local);
        return result == kOutOfMemory ? kOutOfMemory : kSuccess;
    }
    offsetRuledLineSet(local, r.left, r.top);
    if (appendRuledLineList(&local.horizontal, &set.horizontal) != kSuccess ||
        appendRuledLineList(&local.vertical, &set.vertical) != kSuccess) {
        freeSet(local);
        return kOutOfMemory;
    }
    sortHorizontalRuledLines(set.horizontal);
    sortVerticalRuledLines(set.vertical);
    return kSuccess;
}

}  // namespace ostrane
