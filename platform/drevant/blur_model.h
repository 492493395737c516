// The blur of a hand-held camera in the frequency domain: a straight motion
// followed by a defocus disk, and the Wiener filter that undoes it.
#pragma once

#include <vector>

namespace drevant {

struct Blur {
    double shakeLength = 0;   // pixels
    double shakeAngle = 0;    // degrees counter-clockwise from the x axis
    double defocusRadius = 0; // pixels
    bool none() const { return shakeLength <= 0 && defocusRadius <= 0; }
};

// The Wiener filter H / (H^2 + k) of the blur on a size x size frequency grid
// (row-major, zero frequency at [0]); H is real, the kernels being centred
// and symmetric.
std::vector<float> wienerFilter(const Blur& blur, int size, double k);

}  // namespace drevant
