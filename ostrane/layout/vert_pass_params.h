// Tuning constants of the vertical-writing passes: defaults at 250 dpi written
// once at initialisation, working values rescaled right after the layout
// thresholds for every image that is laid out.
#pragma once

#include <cstdint>

namespace ostrane {

enum VertPassParam : int {
    vTinyCharSize,           // px/10: a box this small both ways is a speck
    vMergeMinSpan,           // px/10: least cross span of two boxes merged
    vMergeMaxSize,           // px: largest cross span of a merged box
    vTierGapPercent,         // %: of the vertical pitch, gap above or below a line
    vBandReachPercent,       // %: of the horizontal pitch, reach when chaining gaps
    vMinBandPercent,         // %: of the horizontal pitch, least width of a white band
    vBlockReachPercent,      // %: of the column spacing, reach between columns
    vJoinPercent,            // %: of the vertical pitch, join distance
    vCentralBandPercent,     // %: of a growing line's width, its central band
    vMinNoiseSize,           // px: lines or blocks this narrow are noise
    vAttachMinSize,          // px/10: least width + height of an attached small outline
    vRowBinPercent,          // %: of the character height, histogram bin
    vRowMergePercent,        // %: of a bin, bins closer than this are joined
    vRubyWidthPercent,       // %: of the column width, narrower lines may be ruby
    vColumnWidthPercent,     // %: of the column width, widest ordinary column
    vFieldGapHeightPercent,  // %: of the vertical pitch, gap that gets a separator
    vFieldGapWidthPercent,   // %: of the column spacing, gap that gets a separator
    kVertPassParamCount
};

extern std::int32_t vertPassDefaults[kVertPassParamCount];
extern std::int32_t vertPassParams[kVertPassParamCount];

// Writes the defaults; called once at initialisation, after the layout thresholds.
void initLayPassParams();
// Recomputes vertPassParams from the defaults for a resolution in dpi.
void scaleLayPassParams(std::int16_t dpi);

}  // namespace ostrane
