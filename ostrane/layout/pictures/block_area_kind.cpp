/*
 * Presets the kind to text, then lets the installed classifier, if there is one, overwrite it for
 * the rectangle.
 */
#include "layout/pictures/block_area_kind.h"

#include "records/status.h"                   // for kSuccess, kOutOfMemory
#include "layout/layout_context.h"           // for LayoutContext, LayoutRect
#include "layout/lines/strings_area_classifier.h"  // for installedAreaClassifier, the kinds

namespace ostrane {

int classifyBlockArea(const LayoutContext& context, const LayoutRect& rect, std::int16_t* kind) {
    *kind = kAreaKindText;
    const AreaClassifier classifier = installedAreaClassifier();
    if (classifier == nullptr) return kSuccess;
    double scoreA = 0, scoreB = 0;
    // The scores are dropped here; any status other than kSuccess is reported as kOutOfMemory.
    return classifier(kind, context.image, rect, &scoreA, &scoreB) == kSuccess ? kSuccess : kOutOfMemory;
}

}  // namespace ostrane
