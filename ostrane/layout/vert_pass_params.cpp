#include "layout/vert_pass_params.h"

#include "layout/resolution_scale.h"

namespace ostrane {

namespace {

using enum Scaling;

// In the order of VertPassParam.
constexpr ParamDef kVertPassParams[kVertPassParamCount] = {
    {40, ScaledTenths},  // vTinyCharSize
    {25, ScaledTenths},  // vMergeMinSpan
    {70, Scaled},        // vMergeMaxSize
    {80, Copied},        // vTierGapPercent
    {120, Copied},       // vBandReachPercent
    {370, Copied},       // vMinBandPercent
    {150, Copied},       // vBlockReachPercent
    {60, Copied},        // vJoinPercent
    {20, Copied},        // vCentralBandPercent
    {4, Scaled},         // vMinNoiseSize
    {50, ScaledTenths},  // vAttachMinSize
    {100, Copied},       // vRowBinPercent
    {300, Copied},       // vRowMergePercent
    {60, Copied},        // vRubyWidthPercent
    {155, Copied},       // vColumnWidthPercent
    {125, Copied},       // vFieldGapHeightPercent
    {200, Copied},       // vFieldGapWidthPercent
};

}  // namespace

std::int32_t vertPassDefaults[kVertPassParamCount];
std::int32_t vertPassParams[kVertPassParamCount];

void initLayPassParams() {
    for (int i = 0; i < kVertPassParamCount; ++i) vertPassDefaults[i] = kVertPassParams[i].defaultValue;
}

void scaleLayPassParams(std::int16_t dpi) { scaleParamTable(kVertPassParams, vertPassDefaults, vertPassParams, dpi); }

}  // namespace ostrane
