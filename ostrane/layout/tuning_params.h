// The one form of every tuning table of layout and segmentation: each entry
// names its parameter, its default, its unit and why it is there. The unit
// decides how the working value follows the resolution of the image: lengths
// were tuned at 250 dpi and are rescaled, percentages and counts are copied.
#pragma once

#include <cstdint>
#include <span>

#include "layout/resolution_scale.h"  // for resolutionFactor

namespace ostrane {

enum class Unit : std::uint8_t {
    Percent,      // of a measure the reason names; the same at every resolution
    Count,        // the same at every resolution
    Pixels,       // a length at 250 dpi, scaled by dpi / 250
    TenthPixels,  // a short length in tenths of a pixel at 250 dpi, scaled by dpi / 2500
};

struct TuningParam {
    const char* name;  // the enumerator that indexes the table
    std::int32_t defaultValue;
    Unit unit;
    const char* reason;
};

// The working value of a default at a resolution factor (dpi / 250),
// truncated toward zero.
inline std::int32_t scaleTuningValue(std::int32_t value, Unit unit, double factor) {
    switch (unit) {
    case Unit::Pixels: return static_cast<std::int32_t>(value * factor);
    case Unit::TenthPixels: return static_cast<std::int32_t>(value * factor / 10.0);
    case Unit::Percent:
    case Unit::Count: break;
    }
    return value;
}

// Writes the default of every entry; called once at initialisation.
inline void writeTuningDefaults(std::span<const TuningParam> params, std::int32_t* defaults) {
    for (std::size_t i = 0; i < params.size(); ++i) defaults[i] = params[i].defaultValue;
}

// Recomputes every working entry from its default for a resolution in dpi.
inline void scaleTuningTable(std::span<const TuningParam> params, const std::int32_t* defaults,
                             std::int32_t* working, std::int16_t dpi) {
    const double factor = resolutionFactor(dpi);
    for (std::size_t i = 0; i < params.size(); ++i)
        working[i] = scaleTuningValue(defaults[i], params[i].unit, factor);
}

// The tables, for tests and traces; each in the order of its enum.
std::span<const TuningParam> layoutThresholdTable();
std::span<const TuningParam> ruledLineParamTable();
std::span<const TuningParam> vertPassParamTable();
std::span<const TuningParam> vertSegParamTable();

}  // namespace ostrane
