// Colours as the cell and background colour exports hand them out.
#pragma once

#include <cstdint>

namespace ostrane {

// The colour reported when nothing can be measured.
inline constexpr std::int32_t kWhiteColour = 0xFFFFFF;

// Three pixel bytes packed as third << 16 | second << 8 | first: red, green,
// blue for an image in a DIB's blue, green, red byte order.
inline std::int32_t packedColour(const std::uint8_t bytes[3]) {
    return bytes[2] << 16 | bytes[1] << 8 | bytes[0];
}

}  // namespace ostrane
