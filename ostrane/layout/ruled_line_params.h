// Ruled-line detection parameters: defaults at 250 dpi written once at
// initialisation, working values recomputed for every extraction. Unit,
// default and reason of each entry: kKeisenParams in ruled_line_params.cpp.
#pragma once

#include <cstdint>

namespace ostrane {

enum KeisenParam : int {
    hDarkBytePixels,
    hMinRunLength,
    hJoinGap,
    hJoinDistance,
    hMinSegmentLength,
    hReserved,
    templateCrossToleranceX,
    vMinRunLength,
    vJoinDistance,
    vJoinGap,
    vMinSegmentLength,
    vReserved,
    templateCrossToleranceY,
    kKeisenParamCount
};

extern std::int32_t keisenParamDefaults[kKeisenParamCount];
extern std::int32_t keisenParams[kKeisenParamCount];

void initKeisenParams();
// Recomputes keisenParams for a resolution in dpi (the image's effective resolution).
void scaleKeisenParams(std::int16_t dpi);

}  // namespace ostrane
