#include "layout/ruled_line_params.h"

#include "layout/tuning_params.h"

namespace ostrane {

namespace {

using enum Unit;

// In the order of KeisenParam.
constexpr TuningParam kKeisenParams[kKeisenParamCount] = {
    {"hDarkBytePixels", 4, Count, "black pixels that make a byte of 8 dark"},
    {"hMinRunLength", 40, Pixels, "shortest horizontal run"},
    {"hJoinGap", 20, Pixels, "largest end-to-end gap when joining horizontal segments"},
    {"hJoinDistance", 12, Pixels, "largest distance from the line when joining"},
    {"hMinSegmentLength", 60, Pixels, "shortest horizontal segment after detection"},
    {"hReserved", 40, Count, "kept for the table's shape; no reader"},
    {"templateCrossToleranceX", 10, Pixels, "x tolerance of the template crossing count"},
    {"vMinRunLength", 40, Pixels, "shortest vertical run"},
    {"vJoinDistance", 12, Pixels, "largest distance from the line when joining"},
    {"vJoinGap", 20, Pixels, "largest end-to-end gap when joining vertical segments"},
    {"vMinSegmentLength", 60, Pixels, "shortest vertical segment after detection"},
    {"vReserved", 40, Count, "kept for the table's shape; no reader"},
    {"templateCrossToleranceY", 10, Pixels, "y tolerance of the template crossing count"},
};

}  // namespace

std::int32_t keisenParamDefaults[kKeisenParamCount];
std::int32_t keisenParams[kKeisenParamCount];

std::span<const TuningParam> ruledLineParamTable() { return kKeisenParams; }

void initKeisenParams() { writeTuningDefaults(kKeisenParams, keisenParamDefaults); }

void scaleKeisenParams(std::int16_t dpi) { scaleTuningTable(kKeisenParams, keisenParamDefaults, keisenParams, dpi); }

}  // namespace ostrane
