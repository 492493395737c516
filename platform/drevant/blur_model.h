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

// The Wiener filter H / (H^2 + k) of the blur on the half spectrum of a
// size x size tile (size rows of size / 2 + 1 non-negative horizontal
// frequencies, zero frequency at [0]); H is real and even, the kernels being
// centred and symmetric, so the other half mirrors this one.
std::vector<float> wienerFilter(const Blur& blur, int size, double k);

}  // namespace drevant
