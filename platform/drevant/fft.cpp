/*
 * Ties two FFTW plans to a pair of buffers that live as long as the object. The constructor
 * allocates and plans, forward() and inverse() run the plans on those same buffers, and release()
 * undoes it all. Making and destroying plans takes one lock shared by all objects; executing them
 * takes none.
 */
#include "fft.h"

#include <fftw3.h>

#include <mutex>
#include <new>

namespace drevant {

namespace {

// FFTW's planner is not thread-safe; only executing a plan is.
std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

// std::complex<float> is laid out as two floats, real part first, just like fftwf_complex, so the
// cast copies nothing.
fftwf_complex* asFftw(Complex* c) { return reinterpret_cast<fftwf_complex*>(c); }

}  // namespace

TileTransform::TileTransform(int size) : size_(size) {
    const std::size_t values = static_cast<std::size_t>(size) * size;
    const std::size_t frequencies = static_cast<std::size_t>(size) * spectrumWidth();
    tile_ = fftwf_alloc_real(values);
    spectrum_ = reinterpret_cast<Complex*>(fftwf_alloc_complex(frequencies));
    if (tile_ != nullptr && spectrum_ != nullptr) {
        // FFTW_ESTIMATE plans without timing trial runs: quick to make, and
        // the same plan (so the same rounding) on every run.
        const std::lock_guard<std::mutex> held(plannerLock());
        forwardPlan_ = fftwf_plan_dft_r2c_2d(size, size, tile_, asFftw(spectrum_), FFTW_ESTIMATE);
        inversePlan_ = fftwf_plan_dft_c2r_2d(size, size, asFftw(spectrum_), tile_, FFTW_ESTIMATE);
    }
    // A failed allocation leaves both plans null, so this one test covers buffers and plans. The
    // destructor does not run when a constructor throws, hence the release() by hand.
    if (forwardPlan_ == nullptr || inversePlan_ == nullptr) {
        release();
        throw std::bad_alloc();
    }
}

TileTransform::~TileTransform() { release(); }

void TileTransform::release() {
    {
        const std::lock_guard<std::mutex> held(plannerLock());
        if (forwardPlan_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(forwardPlan_));
        if (inversePlan_ != nullptr) fftwf_destroy_plan(static_cast<fftwf_plan>(inversePlan_));
    }
    fftwf_free(tile_);
    fftwf_free(spectrum_);
    forwardPlan_ = inversePlan_ = nullptr;
    tile_ = nullptr;
    spectrum_ = nullptr;
}

void TileTransform::forward() { fftwf_execute(static_cast<fftwf_plan>(forwardPlan_)); }

void TileTransform::inverse() {
    fftwf_execute(static_cast<fftwf_plan>(inversePlan_));
    // FFTW leaves both directions unscaled, so a round trip multiplies by size^2, 65536 for a tile
    // of 256.
    const float scale = 1.0f / (static_cast<float>(size_) * static_cast<float>(size_));
    const std::size_t values = static_cast<std::size_t>(size_) * size_;
    for (std::size_t i = 0; i < values; ++i) tile_[i] *= scale;
}

}  // namespace drevant
