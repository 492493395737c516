// The sample buffer of the gap and spacing estimators: room for 10000 values
// from the allocator, filled up to 9996.
#pragma once

#include <cstddef>

namespace ostrane {

class SampleBuffer {
public:
    static constexpr int kCapacity = 10000;
    static constexpr int kFillLimit = 9996;

    SampleBuffer();
    ~SampleBuffer();
    SampleBuffer(const SampleBuffer&) = delete;
    SampleBuffer& operator=(const SampleBuffer&) = delete;

    bool allocated() const { return values_ != nullptr; }
    bool full() const { return count_ >= kFillLimit; }
    // Stores the value unless the buffer is full.
    void add(int value) {
        if (!full()) values_[count_++] = value;
    }
    const int* values() const { return values_; }
    int count() const { return count_; }

private:
    int* values_;
    int count_ = 0;
};

}  // namespace ostrane
