// What the string, line and block steps ask about the area being laid out,
// and the rectangle arithmetic they share on outline records.
#pragma once

#include <algorithm>
#include <cstdint>

#include "records/outline.h"   // for Outline
#include "fld_attr.h"         // for kAreaTable
#include "layout/layout_context.h"  // for LayoutContext, LayoutRect

namespace ostrane {

inline bool isTableArea(const LayoutContext& context) { return context.attr.areaType == kAreaTable; }

// Alphabetic areas: multilingual, or Japanese-engine areas whose language code is 1.
inline bool isAlphabeticArea(const LayoutContext& context) {
    return context.attr.multilingual == 1 || (context.attr.multilingual == 0 && context.attr.language == 1);
}

// The resolution every length of these steps is scaled by.
std::int16_t areaDpi(const LayoutContext& context);

// trunc(dpi x 0.04 x tenths / 10): a length given in tenths of a millimetre.
inline std::int32_t tenthsOfMillimetre(std::int16_t dpi, double tenths) {
    return static_cast<std::int32_t>(dpi * 4.0 / 100.0 * tenths / 10.0);
}


inline LayoutRect rectOf(const Outline& r) { return {r.left, r.top, r.right, r.bottom}; }
inline void setRect(Outline& r, const LayoutRect& rect) {
    r.left = rect.left;
    r.top = rect.top;
    r.right = rect.right;
    r.bottom = rect.bottom;
}
inline LayoutRect unite(const LayoutRect& a, const Outline& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
// Inclusive on all four sides.
inline bool overlaps(const LayoutRect& a, const Outline& b) {
    return b.left <= a.right && b.right >= a.left && b.top <= a.bottom && b.bottom >= a.top;
}
// Edges may coincide.
inline bool liesInside(const Outline& inner, const Outline& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

inline bool isEmptyList(const Outline* head) { return head == nullptr || head->next == head; }

// Moves the members of `from` to the end of the member list of `into`, then
// deletes `from`; a record without members is itself appended. Returns the
// predecessor of `from` (so that a forward walk goes on), or null when memory
// runs out (`from` is then left in place).
Outline* moveMembersAndDelete(Outline* from, Outline* into);

}  // namespace ostrane
