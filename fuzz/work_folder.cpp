/*
 * Cuts one input into spans that point into the caller's bytes, which must outlive them.
 */
#include "work_folder.h"

#include <algorithm>

namespace fuzz {

std::vector<std::span<const std::uint8_t>> splitParts(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::vector<std::span<const std::uint8_t>> parts;
    std::span<const std::uint8_t> rest(data, size);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::size_t length = 0;
        if (rest.size() >= 4) {
            length = rest[0] | rest[1] << 8 | rest[2] << 16 | static_cast<std::size_t>(rest[3]) << 24;
            rest = rest.subspan(4);
        } else {
            // One to three stray bytes cannot hold a length and are dropped, not passed on.
            rest = {};
        }
        // With count 2, bytes 5 0 0 0 7 8 claim 5 but yield parts of 2 and 0 bytes.
        length = std::min(length, rest.size());
        parts.push_back(rest.first(length));
        rest = rest.subspan(length);
    }
    parts.push_back(rest);
    return parts;
}

}  // namespace fuzz
