// A scripted stand-in for the recognition engines: readings (candidate codes
// and scores) come from a table keyed by box rectangle, else from a queue in
// call order, else a default reading. The size rules answer yes and standard
// sizes are the box sizes, unless a test puts its own function into calls().
// Every box read is logged.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "recognition/engine_calls.h"

namespace recognition_test {

using Rect = std::array<std::int32_t, 4>;  // left, top, right, bottom (inclusive)

// One reading: the candidates in order, best first.
struct FakeReading {
    std::vector<std::uint16_t> codes;
    std::vector<std::int16_t> scores;
};

// A one-candidate reading.
inline FakeReading reading(std::uint16_t code, std::int16_t score) { return {{code}, {score}}; }

class FakeEngine {
public:
    // Installs the fake as the process-wide engine; the destructor restores
    // the previous one. One fake at a time.
    FakeEngine();
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // The reading of a box with exactly this rectangle.
    void setReading(const Rect& box, FakeReading reading) { byRect_[box] = std::move(reading); }
    // The readings of boxes without a rectangle entry, in call order.
    void queueReading(FakeReading reading) { queue_.push_back(std::move(reading)); }
    // The reading of any other box.
    void setDefaultReading(FakeReading reading) { default_ = std::move(reading); }
    // What single-box recognition returns (1 success; 0 or below an error).
    void setBoxResult(int result) { boxResult_ = result; }

    // The installed table; tests may replace single entries (captureless lambdas).
    ostrane::EngineCalls& calls() { return calls_; }
    void applyCalls();  // makes changes to calls() effective

    // Rectangles read by single-box recognition, in call order.
    const std::vector<Rect>& boxLog() const { return boxLog_; }
    int fieldCalls() const { return fieldCalls_; }

    // Fills record from the script: the trampolines' work.
    int readBox(Recg* record);
    // Whole-field reading: each line's result list becomes a copy of its
    // base segmentation boxes (alternatives are left out).
    int readField(Fld* field);

private:
    ostrane::EngineCalls calls_{};
    ostrane::EngineCalls previous_{};
    std::map<Rect, FakeReading> byRect_;
    std::deque<FakeReading> queue_;
    FakeReading default_{{0x88A0}, {1500}};
    int boxResult_ = 1;
    std::vector<Rect> boxLog_;
    int fieldCalls_ = 0;
};

}  // namespace recognition_test
