// Ruled-line detection parameters: defaults at 250 dpi written once at
// initialisation, working values recomputed for every extraction.
#pragma once

#include <cstdint>

namespace ostrane {

enum KeisenParam : int {
    hDarkBytePixels,          // count: black pixels that make a byte of 8 dark
    hMinRunLength,            // px: shortest horizontal run
    hJoinGap,                 // px: largest end-to-end gap when joining horizontal segments
    hJoinDistance,            // px: largest distance from the line when joining
    hMinSegmentLength,        // px: shortest horizontal segment after detection
    hReserved,                // no reader
    templateCrossToleranceX,  // px: x tolerance of the template crossing count
    vMinRunLength,            // px: shortest vertical run
    vJoinDistance,            // px: largest distance from the line when joining
    vJoinGap,                 // px: largest end-to-end gap when joining vertical segments
    vMinSegmentLength,        // px: shortest vertical segment after detection
    vReserved,                // no reader
    templateCrossToleranceY,  // px: y tolerance of the template crossing count
    kKeisenParamCount
};

extern std::int32_t keisenParamDefaults[kKeisenParamCount];
extern std::int32_t keisenParams[kKeisenParamCount];

void initKeisenParams();
// Recomputes keisenParams for a resolution in dpi (the image's effective resolution).
void scaleKeisenParams(std::int16_t dpi);

}  // namespace ostrane
