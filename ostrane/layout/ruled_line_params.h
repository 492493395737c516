// Ruled-line detection parameters: defaults at 250 dpi written once at
// initialisation, working values recomputed for every extraction. Unit,
// default and reason of each entry: kRuledLineParams in ruled_line_params.cpp.
#pragma once

#include <cstdint>

namespace ostrane {

enum RuledLineParam : int {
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
    kRuledLineParamCount
};

extern std::int32_t ruledLineParamDefaults[kRuledLineParamCount];
extern std::int32_t ruledLineParams[kRuledLineParamCount];

void initRuledLineParams();
// Recomputes ruledLineParams for a resolution in dpi (the image's effective resolution).
void scaleRuledLineParams(std::int16_t dpi);

}  // namespace ostrane
