#include "layout/ruled_line_params.h"

#include "layout/resolution_scale.h"

namespace ostrane {

namespace {

using enum Scaling;

// In the order of KeisenParam.
constexpr ParamDef kKeisenParams[kKeisenParamCount] = {
    {4, Copied},   // hDarkBytePixels
    {40, Scaled},  // hMinRunLength
    {20, Scaled},  // hJoinGap
    {12, Scaled},  // hJoinDistance
    {60, Scaled},  // hMinSegmentLength
    {40, Copied},  // hReserved
    {10, Scaled},  // templateCrossToleranceX
    {40, Scaled},  // vMinRunLength
    {12, Scaled},  // vJoinDistance
    {20, Scaled},  // vJoinGap
    {60, Scaled},  // vMinSegmentLength
    {40, Copied},  // vReserved
    {10, Scaled},  // templateCrossToleranceY
};

}  // namespace

std::int32_t keisenParamDefaults[kKeisenParamCount];
std::int32_t keisenParams[kKeisenParamCount];

void initKeisenParams() {
    for (int i = 0; i < kKeisenParamCount; ++i) keisenParamDefaults[i] = kKeisenParams[i].defaultValue;
}

void scaleKeisenParams(std::int16_t dpi) { scaleParamTable(kKeisenParams, keisenParamDefaults, keisenParams, dpi); }

}  // namespace ostrane
