/*
 * Ties the sample array's allocation and release to the buffer object's lifetime.
 */
#include "layout/components/charsize_samples.h"

#include "morvash.h"  // for MALLOC, FREE

namespace ostrane {

namespace {
constexpr std::size_t kBytes = sizeof(int) * SampleBuffer::kCapacity;
}

// add() does not test for null, so callers check allocated() first.
SampleBuffer::SampleBuffer() : values_(static_cast<int*>(MALLOC(kBytes))) {}

SampleBuffer::~SampleBuffer() { FREE(values_, kBytes); }

}  // namespace ostrane
