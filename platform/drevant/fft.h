// Real 2-D Fourier transforms of square tiles for the deconvolution, by FFTW
// in single precision. A real tile's spectrum is Hermitian, so only its
// non-negative horizontal frequencies are kept: size x (size / 2 + 1) values.
#pragma once

#include <complex>

namespace drevant {

using Complex = std::complex<float>;

// A size x size tile, its half spectrum and the two plans between them,
// made once and executed for every tile. Throws std::bad_alloc when FFTW
// cannot allocate the buffers or plans.
class TileTransform {
public:
    explicit TileTransform(int size);
    ~TileTransform();
    TileTransform(const TileTransform&) = delete;
    TileTransform& operator=(const TileTransform&) = delete;

    int size() const { return size_; }
    // Columns of the half spectrum: frequencies 0..size/2.
    int spectrumWidth() const { return size_ / 2 + 1; }
    // size x size values, row-major.
    float* tile() { return tile_; }
    const float* tile() const { return tile_; }
    // size rows of spectrumWidth() values, zero frequency at [0].
    Complex* spectrum() { return spectrum_; }

    // tile -> spectrum; the tile is kept.
    void forward();
    // spectrum -> tile, divided by size^2 so that it inverts forward(); the
    // spectrum is overwritten.
    void inverse();

private:
    void release();

    int size_;
    float* tile_ = nullptr;
    Complex* spectrum_ = nullptr;
    void* forwardPlan_ = nullptr;
    void* inversePlan_ = nullptr;
};

}  // namespace drevant
