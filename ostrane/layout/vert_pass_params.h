// Tuning constants of the vertical-writing passes: defaults at 250 dpi written
// once at initialisation, working values rescaled right after the layout
// thresholds for every image that is laid out. Unit, default and reason of
// each entry: kVertPassParams in vert_pass_params.cpp.
#pragma once

#include <cstdint>

namespace ostrane {

enum VertPassParam : int {
    vTinyCharSize,
    vMergeMinSpan,
    vMergeMaxSize,
    vTierGapPercent,
    vBandReachPercent,
    vMinBandPercent,
    vBlockReachPercent,
    vJoinPercent,
    vCentralBandPercent,
    vMinNoiseSize,
    vAttachMinSize,
    vRowBinPercent,
    vRowMergePercent,
    vRubyWidthPercent,
    vColumnWidthPercent,
    vFieldGapHeightPercent,
    vFieldGapWidthPercent,
    kVertPassParamCount
};

extern std::int32_t vertPassDefaults[kVertPassParamCount];
extern std::int32_t vertPassParams[kVertPassParamCount];

// Writes the defaults; called once at initialisation, after the layout thresholds.
void initLayPassParams();
// Recomputes vertPassParams from the defaults for a resolution in dpi.
void scaleLayPassParams(std::int16_t dpi);

}  // namespace ostrane
