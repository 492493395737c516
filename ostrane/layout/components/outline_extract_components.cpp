/*
 * Keeps component records in one growing array, linked by index in the order they were opened.
 * Closed slots form a second chain through the same next field, and open reuses those before
 * taking new ones.
 */
#include "layout/components/outline_extract_components.h"

#include <cstring>

#include "morvash.h"

namespace ostrane {

namespace {

constexpr std::int32_t kInitialCapacity = 256;

}  // namespace

OpenComponents::~OpenComponents() { FREE(items_, sizeof(Component) * static_cast<std::size_t>(capacity_)); }

// Doubling moves the array, so a Component reference held across open may dangle, while ids stay
// valid. On failure the old array is untouched.
bool OpenComponents::grow() {
    const std::int32_t capacity = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
    auto* items = static_cast<Component*>(MALLOC(sizeof(Component) * static_cast<std::size_t>(capacity)));
    if (items == nullptr) return false;
    if (items_ != nullptr) std::memcpy(items, items_, sizeof(Component) * static_cast<std::size_t>(used_));
    FREE(items_, sizeof(Component) * static_cast<std::size_t>(capacity_));
    items_ = items;
    capacity_ = capacity;
    return true;
}

std::int32_t OpenComponents::open(std::int32_t start, std::int32_t end, std::int32_t y) {
    std::int32_t id = released_;
    if (id != kNone) {
        released_ = items_[id].next;
    } else {
        if (used_ == capacity_ && !grow()) return kNone;
        id = used_++;
    }
    // Both ends are inclusive: a run from 3 to 5 counts 3 pixels.
    items_[id] = Component{start, y, end, y, end - start + 1, false, last_, kNone};
    if (last_ != kNone) {
        items_[last_].next = id;
    } else {
        first_ = id;
    }
    last_ = id;
    return id;
}

void OpenComponents::close(std::int32_t id) {
    Component& c = items_[id];
    if (c.prev != kNone) {
        items_[c.prev].next = c.next;
    } else {
        first_ = c.next;
    }
    if (c.next != kNone) {
        items_[c.next].prev = c.prev;
    } else {
        last_ = c.prev;
    }
    // This overwrites the link to the following open component, so a walk must read next before
    // closing.
    c.next = released_;
    released_ = id;
}

}  // namespace ostrane
