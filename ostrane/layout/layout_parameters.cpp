#include "layout_parameters.h"

#include "driver_services.h"    // for recognitionServices
#include "layout_thresholds.h"  // for scaleLayoutThresholds
#include "vert_pass_params.h"   // for scaleLayPassParams
#include "vert_seg_params.h"    // for resetVertSegParams

namespace ostrane {

void scaleLayoutParametersFor(std::int16_t dpi) {
    scaleLayoutThresholds(1, dpi);
    scaleLayPassParams(dpi);
    if (recognitionServices.resetHorzSegParams != nullptr) recognitionServices.resetHorzSegParams();
    resetVertSegParams();
}

}  // namespace ostrane
