/*
 * Turns one table of defaults into the numbers the vertical-writing passes compare against, such
 * as the vAttachMinSize limit in attachSmallOutlinesToLines. Values flow one way: table to
 * vertPassDefaults at initialisation, then to vertPassParams for each resolution. Scaling before
 * initialisation would produce zeros.
 */
#include "layout/vert_pass_params.h"

#include "layout/tuning_params.h"

namespace ostrane {

namespace {

using enum Unit;

// In the order of VertPassParam.
constexpr TuningParam kVertPassParams[kVertPassParamCount] = {
    {"vTinyCharSize", 40, TenthPixels, "a box this small both ways is a speck"},
    {"vMergeMinSpan", 25, TenthPixels, "least cross span of two boxes merged"},
    {"vMergeMaxSize", 70, Pixels, "largest cross span of a merged box"},
    {"vTierGapPercent", 80, Percent, "of the vertical pitch, gap above or below a line"},
    {"vBandReachPercent", 120, Percent, "of the horizontal pitch, reach when chaining gaps"},
    {"vMinBandPercent", 370, Percent, "of the horizontal pitch, least width of a white band"},
    {"vBlockReachPercent", 150, Percent, "of the column spacing, reach between columns"},
    {"vJoinPercent", 60, Percent, "of the vertical pitch, join distance"},
    {"vCentralBandPercent", 20, Percent, "of a growing line's width, its central band"},
    {"vMinNoiseSize", 4, Pixels, "lines or blocks this narrow are noise"},
    {"vAttachMinSize", 50, TenthPixels, "least width + height of an attached small outline"},
    {"vRowBinPercent", 100, Percent, "of the character height, histogram bin"},
    {"vRowMergePercent", 300, Percent, "of a bin, bins closer than this are joined"},
    {"vRubyWidthPercent", 60, Percent, "of the column width, narrower lines may be ruby"},
    {"vColumnWidthPercent", 155, Percent, "of the column width, widest ordinary column"},
    {"vFieldGapHeightPercent", 125, Percent, "of the vertical pitch, gap that gets a separator"},
    {"vFieldGapWidthPercent", 200, Percent, "of the column spacing, gap that gets a separator"},
};

}  // namespace

// Kept in each entry's own unit and left untouched by scaling, so truncation never builds up from
// one image to the next.
std::int32_t vertPassDefaults[kVertPassParamCount];
// Zero until the first scaling, and valid only for the dpi last passed to it.
std::int32_t vertPassParams[kVertPassParamCount];

// Entry i describes vertPassParams[i]. A table row left out still compiles, as a trailing entry
// with a null name and default 0, so enum and table must change together.
std::span<const TuningParam> vertPassParamTable() { return kVertPassParams; }

void initLayPassParams() { writeTuningDefaults(kVertPassParams, vertPassDefaults); }

// At 300 dpi the factor is 1.2: vTinyCharSize becomes 40 * 1.2 / 10 = 4.8, cut to 4, while
// vTierGapPercent stays 80.
void scaleLayPassParams(std::int16_t dpi) { scaleTuningTable(kVertPassParams, vertPassDefaults, vertPassParams, dpi); }

}  // namespace ostrane
