#include "layout/layout_thresholds.h"

#include "layout/resolution_scale.h"

namespace ostrane {

namespace {

using enum Scaling;

// In the order of LayoutThreshold.
constexpr ParamDef kThresholds[kLayoutThresholdCount] = {
    {35, ScaledTenths},  // minComponentSize
    {80, Copied},  // charAspectTolerance
    {20, Scaled},  // minCharWidth
    {20, Scaled},  // minCharHeight
    {70, Copied},  // dotMaxLengthPercent
    {40, Copied},  // dotMaxThicknessPercent
    {50, Copied},  // dotJoinGapPercentH
    {120, Copied},  // dotScanGapPercentH
    {100, Scaled},  // minDottedLengthH
    {50, Copied},  // dotJoinGapPercentV
    {120, Copied},  // dotScanGapPercentV
    {100, Scaled},  // minDottedLengthV
    {30, Scaled},  // reservedLength30
    {7, Scaled},  // reservedLength7
    {3, Scaled},  // sepFragmentMarginV
    {3, Scaled},  // sepFragmentMarginH
    {7, Scaled},  // sepFragmentMaxWidthV
    {7, Scaled},  // sepFragmentMaxHeightH
    {40, ScaledTenths},  // smallOutlineSize
    {300, Copied},  // lineLikeLongPercent
    {40, Copied},  // lineLikeShortPercent
    {200, Scaled},  // pictureMinHeight
    {200, Scaled},  // pictureMinWidth
    {3000, Copied},  // maxAspectPercent
    {95, Copied},  // pageFramePercent
    {25, ScaledTenths},  // mergeMinSize
    {70, Scaled},  // mergeMaxSize
    {120, Copied},  // stringJoinPercent
    {120, Copied},  // whiteGapPercentA
    {330, Copied},  // whiteGapPercentB
    {80, Copied},  // pitchPercent
    {150, Copied},  // lineSpacingPercent
    {20, Copied},  // overlapMarginPercent
    {4, Scaled},  // smallBlockSize
    {50, ScaledTenths},  // blockNoiseSize
    {100, Copied},  // separatorStepPercent
    {300, Copied},  // separatorLimit
    {60, Copied},  // lineHeightPercent
    {155, Copied},  // lineHeightLimitPercent
    {200, Copied},  // tallBlockPercent
    {130, Copied},  // wideBlockPercent
};

}  // namespace

std::int32_t layoutThresholdDefaults[kLayoutThresholdCount];
std::int32_t layoutThresholds[kLayoutThresholdCount];

void scaleLayoutThresholds(int /*flag*/, std::int16_t dpi) {
    scaleParamTable(kThresholds, layoutThresholdDefaults, layoutThresholds, dpi);
}

}  // namespace ostrane

void ostrane::writeLayoutThresholdDefaults() {
    for (int i = 0; i < ostrane::kLayoutThresholdCount; ++i) {
        ostrane::layoutThresholdDefaults[i] = ostrane::kThresholds[i].defaultValue;
    }
}
