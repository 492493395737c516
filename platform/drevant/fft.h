// Radix-2 complex FFT for the deconvolution.
#pragma once

#include <complex>
#include <vector>

namespace drevant {

using Complex = std::complex<float>;

// In-place 2-D transform of a size x size array (size a power of two), rows
// first; inverse divides by size^2.
void fft2d(std::vector<Complex>& data, int size, bool inverse);

}  // namespace drevant
