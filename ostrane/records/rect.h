// The library's rectangles. Every record with inclusive left, top, right and
// bottom page pixels (fields, lines, outlines, recognition boxes) gets its
// width, height, containment and overlap from here, and LayoutRect is the
// plain rectangle that layout and recognition steps hand each other.
#pragma once

#include <cstdint>
#include <type_traits>

namespace ostrane {

struct LayoutRect {
    std::int32_t left, top, right, bottom;  // inclusive page pixels
};

template <class Rect>
    requires(!std::is_pointer_v<Rect>)
constexpr std::int32_t widthOf(const Rect& r) {
    return r.right - r.left + 1;
}

template <class Rect>
    requires(!std::is_pointer_v<Rect>)
constexpr std::int32_t heightOf(const Rect& r) {
    return r.bottom - r.top + 1;
}

// The same through a pointer to the record.
template <class Rect>
constexpr std::int32_t widthOf(const Rect* r) {
    return widthOf(*r);
}

template <class Rect>
constexpr std::int32_t heightOf(const Rect* r) {
    return heightOf(*r);
}

// Whether inner lies wholly inside outer, edges included.
template <class Outer, class Inner>
constexpr bool contains(const Outer& outer, const Inner& inner) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// Whether the two have the same four edges.
template <class A, class B>
constexpr bool sameRect(const A& a, const B& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether the two share at least one pixel.
template <class A, class B>
constexpr bool overlaps(const A& a, const B& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace ostrane
