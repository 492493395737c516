// What the vertical passes share: the pitches of the area, the resolution
// unit and the separator crossing tests with a filter on the separators.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "layout/layout_context.h"              // for LayoutContext, LayoutRect
#include "layout/lines/strings_area.h"          // for areaDpi, rectOf, unite, isEmptyList
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH/V
#include "layout/vert_pass_params.h"            // for vertPassParams
#include "records/outline.h"

namespace ostrane::vertical {

// The resolution in units of 25 dpi (1.0 at 25 dpi, 10.0 at 250 dpi).
inline double resolutionUnit(const LayoutContext& context) { return areaDpi(context) * 4.0 / 100.0; }
// Character height + line gap: the distance from one character of a column to the next.
inline std::int32_t pitchY(const LayoutContext& context) { return context.charHeight + context.gapV; }
// Character width + character gap: the distance from one column to the next.
inline std::int32_t pitchX(const LayoutContext& context) { return context.charWidth + context.gapH; }

inline bool overlapsVertically(const Outline& a, const Outline& b) { return a.bottom >= b.top && b.bottom >= a.top; }
inline bool overlapsHorizontally(const Outline& a, const Outline& b) {
    return a.right >= b.left && b.right >= a.left;
}

// Whether a horizontal separator of the list (sorted by top) that `consider`
// accepts crosses the rectangle; the walk ends at the first separator lying
// wholly below it.
template <class Consider>
bool horizontalSeparatorCrosses(const Outline* list, const LayoutRect& rect, Consider consider) {
    if (isEmptyList(list)) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (!consider(*s)) continue;
        const int contact = segmentMeetsRectH(s->left, s->top, s->right, s->bottom, rect);
        if (contact == kRectAboveSegment) return false;
        if (contact == 1) return true;
    }
    return false;
}

// The same for vertical separators (sorted by left), ending at the first
// lying wholly right of the rectangle.
template <class Consider>
bool verticalSeparatorCrosses(const Outline* list, const LayoutRect& rect, Consider consider) {
    if (isEmptyList(list)) return false;
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (!consider(*s)) continue;
        const int contact = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, rect);
        if (contact == kRectLeftOfSegment) return false;
        if (contact == 1) return true;
    }
    return false;
}

inline bool everySeparator(const Outline&) { return true; }

inline bool horizontalCrossed(const Outline* list, const LayoutRect& rect) {
    return horizontalSeparatorCrosses(list, rect, everySeparator);
}
inline bool verticalCrossed(const Outline* list, const LayoutRect& rect) {
    return verticalSeparatorCrosses(list, rect, everySeparator);
}

// Lines narrower than this (pixels) may be ruby beside a column.
inline std::int64_t rubyWidthLimit(const LayoutContext& context) {
    return std::int64_t{context.columnWidth} * vertPassParams[vRubyWidthPercent] / 100;
}
inline bool isRubyNarrow(const Outline& line, const LayoutContext& context) {
    return widthOf(line) < rubyWidthLimit(context);
}

// Whether every character of the line is a speck (isSpeckSized): such a
// line holds no kana, not even a ruby kana, and is no text. A line without
// characters counts as specks only when its own box is one.
inline bool holdsOnlySpecks(const Outline& line, const LayoutContext& context) {
    if (isEmptyList(line.subOutlines)) return isSpeckSized(line, context);
    for (const Outline* c = line.subOutlines->next; c != line.subOutlines; c = c->next) {
        if (!isSpeckSized(*c, context)) return false;
    }
    return true;
}

// Merges `from` into `into`: the union, the members moved, `from` deleted.
// Returns the predecessor of `from`, or null when memory runs out.
inline Outline* mergeInto(Outline* from, Outline* into) {
    const LayoutRect united = unite(rectOf(*into), *from);
    Outline* previous = moveMembersAndDelete(from, into);
    if (previous != nullptr) setRect(*into, united);
    return previous;
}

// The width of the line's widest character; the line's own width when it holds none.
inline std::int32_t widestCharacter(const Outline& line) {
    if (isEmptyList(line.subOutlines)) return widthOf(line);
    std::int32_t widest = 0;
    for (const Outline* c = line.subOutlines->next; c != line.subOutlines; c = c->next) widest = std::max(widest, widthOf(*c));
    return widest;
}

// A line whose box is wider than its widest character by more than this
// share of a character width drifts sideways along its length (a turned
// page), percent.
constexpr int kDriftPercent = 50;

// Whether a line of box width `width` drifts sideways along its length.
inline bool driftsSideways(const Outline& line, std::int32_t width, const LayoutContext& context) {
    return 100 * std::int64_t{width - widestCharacter(line)} > std::int64_t{kDriftPercent} * context.charWidth;
}

// The box of the line's characters that reach into rows top..bottom; empty
// (left > right) when none of them does.
inline LayoutRect charactersWithin(const Outline& line, std::int32_t top, std::int32_t bottom) {
    LayoutRect box{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
                   std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    if (isEmptyList(line.subOutlines)) return box;
    for (const Outline* c = line.subOutlines->next; c != line.subOutlines; c = c->next) {
        if (c->bottom < top || c->top > bottom) continue;
        box = {std::min(box.left, c->left), std::min(box.top, c->top), std::max(box.right, c->right),
               std::max(box.bottom, c->bottom)};
    }
    return box;
}

}  // namespace ostrane::vertical
