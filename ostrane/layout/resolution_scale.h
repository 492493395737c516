// Resolution scaling of the layout engine's lengths. The thresholds were tuned
// at 250 dpi; a length for another resolution is the tuned length times
// dpi / 250, truncated toward zero, computed in double precision.
#pragma once

#include <cstdint>
#include <span>

namespace ostrane {

enum class Scaling : std::uint8_t {
    Copied,        // a percentage or a count
    Scaled,        // a length in pixels at 250 dpi
    ScaledTenths,  // a short length in tenths of a pixel at 250 dpi
};

// A tuning parameter: its value at 250 dpi and how it follows the resolution.
struct ParamDef {
    std::int32_t defaultValue;
    Scaling scaling;
};

// dpi / 250, computed as dpi x 4 / 100 / 10 like the millimetre lengths.
inline double resolutionFactor(std::int16_t dpi) { return dpi * 4.0 / 100.0 / 10.0; }

inline std::int32_t scaleParam(std::int32_t value, Scaling scaling, double factor) {
    switch (scaling) {
    case Scaling::Scaled: return static_cast<std::int32_t>(value * factor);
    case Scaling::ScaledTenths: return static_cast<std::int32_t>(value * factor / 10.0);
    case Scaling::Copied: break;
    }
    return value;
}

// Recomputes every working entry from its default for a resolution.
inline void scaleParamTable(std::span<const ParamDef> defs, const std::int32_t* defaults, std::int32_t* working,
                            std::int16_t dpi) {
    const double factor = resolutionFactor(dpi);
    for (std::size_t i = 0; i < defs.size(); ++i) working[i] = scaleParam(defaults[i], defs[i].scaling, factor);
}

// n millimetres in pixels: trunc(dpi x 4 / 100 x n).
inline std::int32_t millimetresToPixels(std::int16_t dpi, double n) {
    return static_cast<std::int32_t>(dpi * 4.0 / 100.0 * n);
}

// n tenths of a millimetre in pixels: trunc(dpi x 4 / 100 / 10 x n).
inline std::int32_t tenthMillimetresToPixels(std::int16_t dpi, double n) {
    return static_cast<std::int32_t>(dpi * 4.0 / 100.0 / 10.0 * n);
}

}  // namespace ostrane
