// Line height, line spacing and clean-up of the strings of an area (the
// context's `outlines` list after buildStrings). The height class each string
// receives in its kind word (`classCode`) is read by block building.
#pragma once

#include <cstdint>

namespace ostrane {

struct LayoutContext;

// Height classes of a string, written by classifyStringHeights.
enum StringHeightClass : std::int16_t {
    kStringTaller = 0,   // taller than one line
    kStringOneLine = 1,  // one line high
    kStringRuby = 2,     // small string just above a wider one (ruby)
};

// Sets `lineHeight` to the typical height of the strings of plausible height
// and length. Returns 1, or 0 when there is nothing to measure (nothing written).
int estimateLineHeight(LayoutContext& context);

// Sets `lineSpacing` to the typical white gap from a string to the nearest
// string below it. Returns 1, 0 when no string has one below it (nothing
// written), or -111 when the sample buffer cannot be allocated.
int estimateLineSpacing(LayoutContext& context);

// Deletes the strings covered by many small components (halftone dots) and
// those components. Returns 1.
int removeDottedStrings(LayoutContext& context);

// Deletes the strings lying in pictures whose surroundings are dark.
// Returns 1, or -111 when the pixel counter runs out of memory.
int removeStringsInDarkBoxes(LayoutContext& context);

// Gives every string its StringHeightClass. Returns 1.
int classifyStringHeights(LayoutContext& context);

}  // namespace ostrane
