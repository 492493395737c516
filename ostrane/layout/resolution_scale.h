// Resolution scaling of the layout engine's lengths. The thresholds were tuned
// at 250 dpi; a length for another resolution is the tuned length times
// dpi / 250, truncated toward zero, computed in double precision.
#pragma once

#include <cstdint>

namespace ostrane {

// dpi / 250, computed as dpi x 4 / 100 / 10 like the millimetre lengths.
inline double resolutionFactor(std::int16_t dpi) { return dpi * 4.0 / 100.0 / 10.0; }

// n millimetres in pixels: trunc(dpi x 4 / 100 x n).
inline std::int32_t millimetresToPixels(std::int16_t dpi, double n) {
    return static_cast<std::int32_t>(dpi * 4.0 / 100.0 * n);
}

// n tenths of a millimetre in pixels: trunc(dpi x 4 / 100 / 10 x n).
inline std::int32_t tenthMillimetresToPixels(std::int16_t dpi, double n) {
    return static_cast<std::int32_t>(dpi * 4.0 / 100.0 / 10.0 * n);
}

}  // namespace ostrane
