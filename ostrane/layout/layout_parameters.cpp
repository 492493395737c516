/*
 * Brings the thresholds and pass constants to one resolution and puts the segmentation tables back
 * to their defaults.
 */
#include "layout/layout_parameters.h"

#include "layout/driver/driver_services.h"    // for recognitionServices
#include "layout/layout_thresholds.h"  // for scaleLayoutThresholds
#include "layout/vert_pass_params.h"   // for scaleLayPassParams
#include "layout/vert_seg_params.h"    // for resetVertSegParams

namespace ostrane {

void scaleLayoutParametersFor(std::int16_t dpi) {
    scaleLayoutThresholds(1, dpi);
    scaleLayPassParams(dpi);
    // Reached through a pointer that may be unset; the other tables are still prepared then.
    if (recognitionServices.resetHorzSegParams != nullptr) recognitionServices.resetHorzSegParams();
    resetVertSegParams();
}

}  // namespace ostrane
