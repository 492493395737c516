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
    std::int32_t prev, next;                // open-list links; next also links retired and released records
    std::int32_t mergedInto;                // retired by a merge: the component it went into; else kNone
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
    // Unlinks a component merged into another. Runs of the last two rows
    // may still name it, so it is kept, pointing at the other, until
    // releaseRetired has been called twice: a merge costs no walk over the
    // row's runs, which made wide noisy pages quadratic in their runs.
    void retire(std::int32_t id, std::int32_t into);
    // The open component a run's component stands for now.
    std::int32_t resolve(std::int32_t id);
    // Called after each row: releases what was retired the row before.
    void releaseRetired();

    Component& operator[](std::int32_t id) { return items_[id]; }
    std::int32_t first() const { return first_; }

private:
    bool grow();
    void unlink(std::int32_t id);

    Component* items_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t used_ = 0;         // records ever handed out
    std::int32_t released_ = kNone;  // released records, linked through next
    std::int32_t retiredThisRow_ = kNone;  // retired records, linked through next
    std::int32_t retiredLastRow_ = kNone;
    std::int32_t first_ = kNone;
    std::int32_t last_ = kNone;
};

}  // namespace ostrane
