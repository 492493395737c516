/*
 * Keeps the tunable counts and lengths of ruled-line detection in one constant table and derives
 * two arrays from it. initRuledLineParams fills the defaults, and scaleRuledLineParams reads them
 * together with the table to write the working values for one resolution. The defaults therefore
 * have to be written first: until then they are zero, as static storage starts out.
 */
#include "layout/ruled_line_params.h"

#include "layout/tuning_params.h"

namespace ostrane {

namespace {

using enum Unit;

// In the order of RuledLineParam.
constexpr TuningParam kRuledLineParams[kRuledLineParamCount] = {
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

// Both arrays are indexed by RuledLineParam, so a new entry has to take the same position in the
// enum and in the table.
std::int32_t ruledLineParamDefaults[kRuledLineParamCount];
std::int32_t ruledLineParams[kRuledLineParamCount];

std::span<const TuningParam> ruledLineParamTable() { return kRuledLineParams; }

void initRuledLineParams() { writeTuningDefaults(kRuledLineParams, ruledLineParamDefaults); }

void scaleRuledLineParams(std::int16_t dpi) { scaleTuningTable(kRuledLineParams, ruledLineParamDefaults, ruledLineParams, dpi); }

}  // namespace ostrane
