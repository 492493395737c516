// The library keeps each page image as a set of descriptors: the image and
// four working descriptors.
#pragma once

namespace ostrane {

inline constexpr int kImageSetSize = 5;

}  // namespace ostrane
