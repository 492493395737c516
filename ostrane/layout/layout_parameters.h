// The parameter set of one layout run: every length threshold of the layout
// steps and of segmentation scaled to the resolution of the image analysed.
#pragma once

#include <cstdint>

namespace ostrane {

// Scales the layout thresholds and the vertical pass constants to dpi and
// resets both segmentation tables to their defaults.
void scaleLayoutParametersFor(std::int16_t dpi);

}  // namespace ostrane
