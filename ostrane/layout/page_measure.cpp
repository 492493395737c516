#include "layout/page_measure.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "records/outline.h"              // for releaseOutlines, countOutlines, sortOutlineByY
#include "layout/components/outline_extract.h"      // for extractOutlines
#include "layout/components/noise_speckle.h"              // for removeSpeckleNoise
#include "records/status.h"               // for kSuccess, kOutOfMemory
#include "layout/pictures/picture_separation.h"          // for separatePictures
#include "layout/components/layout_charsize.h"             // for removeDuplicateSmallOutlines, estimateCharSize
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/components/outline_filters.h"  // for the outline clean-up filters

namespace ostrane {

namespace {

// The page is measured as if scanned at this resolution, so that the
// thresholds do not depend on a nominal resolution that may be wrong.
constexpr std::int16_t kMeasureDpi = 150;
// Smallest kept component, width + height in pixels.
constexpr int kMinComponentSize = 10;
constexpr int kMaxComponents = 1000000;
// Above this many components the page is cleaned of speckle first.
constexpr int kSpeckleComponentCount = 8000;
constexpr int kMaxComponentsAfterSpeckle = 20000;
// The effective resolution makes the typical character 40/400 inch tall.
constexpr int kCharHeightAt400Dpi = 40;
constexpr int kReferenceDpi = 400;
// The effective resolution is at least the page width over this.
constexpr int kMinResolutionFromWidth = 80;

// Owns the measuring context; releases its lists and arrays on every exit.
class MeasureContext {
public:
    explicit MeasureContext(CPICT_INFO* page) : image_(*page) {
        // The extraction erases small components (the dots of i and j, full
        // stops, commas) and speckle: it works on a copy, so that measuring
        // leaves the page that is read as it was.
        if (page->bits != nullptr && page->bytesPerRow > 0 && page->height > 0) {
            bits_.assign(page->bits, page->bits + static_cast<std::size_t>(page->bytesPerRow) * page->height);
            image_.bits = bits_.data();
        }
        createLayoutContext(context_);
        image_.xDpi = image_.yDpi = image_.effectiveDpi = kMeasureDpi;
        context_.image = &image_;
        context_.attr.areaType = kAreaText;
        context_.origAttr = context_.attr;
        LayoutRect whole{0, 0, 8 * image_.bytesPerRow - 1, image_.height - 1};
        context_.extractRect = context_.areaRect = clampRectToImage(whole, image_);
    }
    ~MeasureContext() { freeLayoutContext(context_); }
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;

    LayoutContext& context() { return context_; }
    Outline*& components() { return context_.outlineLists[outlines]; }
    int extract(int maxCount) {
        return extractOutlines(&components(), &image_, context_.extractRect, 1, kMinComponentSize, maxCount, 0);
    }
    int charSize() const { return std::max(context_.charWidth, context_.charHeight); }

private:
    std::vector<std::uint8_t> bits_;  // declared first: image_ points into it
    CPICT_INFO image_;  // over a copy of the page's bits
    LayoutContext context_{};
};

// The clean-up of the area pipelines, so that pieces of one character and
// frames around text do not count as characters.
int cleanComponents(LayoutContext& context) {
    if (separatePictures(context) == kOutOfMemory) return kOutOfMemory;
    releaseOutlines(&context.outlineLists[pictures]);
    removeSmallInsideCharBoxes(context);
    mergeOverlappingOutlines(context.outlineLists[outlines], context.gapV, layoutThresholds[mergeMinSize],
                             layoutThresholds[mergeMaxSize]);
    absorbSmallOutlinesTwice(context);
    removeEnclosingFrames(context);
    if (separatePictures(context) == kOutOfMemory) return kOutOfMemory;
    releaseOutlines(&context.outlineLists[pictures]);
    return kSuccess;
}

}  // namespace

int measurePageCharSize(int* size, CPICT_INFO* image) {
    MeasureContext measure(image);
    LayoutContext& context = measure.context();
    scaleLayoutParametersFor(kMeasureDpi);

    int result = measure.extract(kMaxComponents);
    if (result != kSuccess || measure.components() == nullptr) return result == kOutOfMemory ? kOutOfMemory : 0;
    sortOutlineByY(measure.components());
    removeDuplicateSmallOutlines(context);
    if (estimateCharSize(context, layoutThresholds[charAspectTolerance]) == 0) return 0;
    *size = measure.charSize();

    if (countOutlines(measure.components()) > kSpeckleComponentCount) {
        if (removeSpeckleNoise(context, context.extractRect, 0) == kOutOfMemory) return kOutOfMemory;
        releaseOutlines(&measure.components());
        result = measure.extract(kMaxComponentsAfterSpeckle);
        if (result == kOutOfMemory) return kOutOfMemory;
        // Still too many components: the first estimate is the best there is.
        if (result == 0) return kSuccess;
    }
    if (cleanComponents(context) == kOutOfMemory) return kOutOfMemory;
    if (estimateCharSize(context, layoutThresholds[charAspectTolerance]) == 0) return 0;
    *size = measure.charSize();
    return kSuccess;
}

}  // namespace ostrane

int ostrane::measureEffectiveResolution(std::int16_t* resolution, CPICT_INFO* image) {
    *resolution = -1;
    int size = 0;
    const int measured = ostrane::measurePageCharSize(&size, image);
    if (measured != ostrane::kSuccess || size <= 0) return measured == ostrane::kSuccess ? 0 : measured;
    auto fromWidth = static_cast<std::int16_t>(image->width / size);
    if (fromWidth < ostrane::kMinResolutionFromWidth) fromWidth = ostrane::kMinResolutionFromWidth;
    const auto fromChars = static_cast<std::int16_t>(size * ostrane::kReferenceDpi / ostrane::kCharHeightAt400Dpi);
    *resolution = fromChars > fromWidth ? fromChars : fromWidth;
    return ostrane::kSuccess;
}
