// Percentages of the horizontal-line character segmentation: defaults written
// once at initialisation, and the working table the segmentation reads, reset
// from the defaults before every layout or recognition run.
#pragma once

#include <cstdint>

namespace ostrane {

inline constexpr int kHorzSegParamCount = 20;

extern std::int32_t horzSegDefaults[kHorzSegParamCount];
extern std::int32_t horzSegParams[kHorzSegParamCount];

// Writes the 20 defaults; called once when the library initialises.
void initHorzSegParams();
// Copies every default into its working entry. Cannot fail.
void resetHorzSegParams();

}  // namespace ostrane
