// The open connected components of an extraction: a pool of records by
// index, growing through the record allocator so that a short memory is
// reported, with the open components linked in creation order.
#pragma once

#include <cstdint>

namespace ostrane {

struct Component {
    std::int32_t left, top, right, bottom;  // reduced pixels, inclusive
    std::int32_t pixelCount;                // black pixels so far
    bool notContinued;                      // no run of the current row reached it yet
    std::int32_t prev, next;                // open-list links; next also links released records
};

class OpenComponents {
public:
    static constexpr std::int32_t kNone = -1;

    OpenComponents() = default;
    OpenComponents(const OpenComponents&) = delete;
    OpenComponents& operator=(const OpenComponents&) = delete;
    ~OpenComponents();

    // Appends a component with the rectangle of a run of row y; kNone when memory is short.
    std::int32_t open(std::int32_t start, std::int32_t end, std::int32_t y);
    // Unlinks the component from the open list and releases it.
    void close(std::int32_t id);

    Component& operator[](std::int32_t id) { return items_[id]; }
    std::int32_t first() const { return first_; }

private:
    bool grow();

    Component* items_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t used_ = 0;         // records ever handed out
    std::int32_t released_ = kNone;  // released records, linked through next
    std::int32_t first_ = kNone;
    std::int32_t last_ = kNone;
};

}  // namespace ostrane
