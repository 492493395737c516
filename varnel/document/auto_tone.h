// The automatic tone correction of a colour or gray page: the levels
// stretched between the 1 % cuts of the histogram, a dark second peak
// drawn towards the first, a wide range only shifted, and a colour cast
// stretched plane by plane.
#pragma once

#include "cpict_info.h"  // for CPICT_INFO

namespace varnel::document {

enum class ToneResult {
    kCorrected,
    kUnchanged,  // too few levels, too small, or already spread as it should be
    kRefused,    // fewer than 8 bits per pixel, or no pixels
};

ToneResult AutoTone(CPICT_INFO& picture);

}  // namespace varnel::document
