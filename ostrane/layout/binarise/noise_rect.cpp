// Noise removal on a 1-bit page: components too small to be characters, and
// clusters of tiny specks, are erased before the page is laid out.
#include "layout/image/bitimage.h"
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "layout/components/noise_speckle.h"          // for removeSpeckleNoise
#include "records/status.h"           // for kSuccess, kOutOfMemory
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"  // for scaleLayoutThresholds, minComponentSize

namespace ostrane {

namespace {

// Extraction gives up beyond this many components; speckle removal is then
// skipped (the components below the minimum are erased all the same).
constexpr int kMaxComponents = 1000000;

// Owns the context for the length of one removal, on every exit.
class NoiseContext {
public:
    explicit NoiseContext(const CPICT_INFO& page) : image_(page) {
        createLayoutContext(context_);
        context_.image = &image_;
    }
    ~NoiseContext() { freeLayoutContext(context_); }
    NoiseContext(const NoiseContext&) = delete;
    NoiseContext& operator=(const NoiseContext&) = delete;

    LayoutContext& context() { return context_; }

private:
    CPICT_INFO image_;  // shares the caller's bits: erasures reach the page
    LayoutContext context_{};
};

}  // namespace

int removeNoiseInRect(CPICT_INFO* image, const LayoutRect* rect) {
    NoiseContext noise(*image);
    LayoutContext& context = noise.context();
    // The parameters a layout run sets, so that the noise sizes follow the page.
    scaleLayoutParametersFor(pageResolution(image));

    LayoutRect area = rect ? *rect : LayoutRect{0, 0, 8 * image->bytesPerRow - 1, image->height - 1};
    clampRectToImage(area, *image);
    context.extractRect = context.areaRect = area;

    // Components below the minimum size are erased while they are extracted.
    const int extracted = extractOutlines(&context.outlineLists[outlines], context.image, area, 1,
                                          layoutThresholds[minComponentSize], kMaxComponents, 0);
    if (extracted == kOutOfMemory) return kOutOfMemory;
    if (extracted != kNothingDone && removeSpeckleNoise(context, area, 0) == kOutOfMemory) return kOutOfMemory;
    return kSuccess;
}

}  // namespace ostrane
