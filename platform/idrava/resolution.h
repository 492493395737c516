// A file's resolution as the image descriptor holds it, for the library's
// own readers and for readers outside it that hand pages to it.
#pragma once

#include <cmath>
#include <cstdint>

namespace idrava {

// Highest resolution a descriptor holds, in dots per inch: the largest its
// 16-bit fields can carry. A file claiming more is clamped to it.
constexpr double kMaxDpi = 32767;

// A file's resolution in dots per inch as a descriptor holds it: 0 when
// unknown (not positive, not a number), kMaxDpi at most.
inline std::int16_t dpiFromFile(double dotsPerInch) {
    if (!(dotsPerInch > 0)) return 0;
    return static_cast<std::int16_t>(std::lround(std::fmin(dotsPerInch, kMaxDpi)));
}

}  // namespace idrava
