// Character boxes to strings: horizontal runs of boxes whose vertical centres
// line up, whose gaps are small against their height and that no tall
// vertical separator crosses. Works on the context's `outlines` list: on
// entry one record per component, on return one record per string whose
// member list (`subOutlines`) holds a copy of each of its boxes (rectangle and
// mark) and whose rectangle bounds them.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutContext;

// Builds the strings of the area.
//   gapAllowance  px: the largest gap between neighbouring boxes of a string
//                 whose height equals `charHeight`; it grows and shrinks
//                 with the string's height within 60 .. 150 %
// Returns 1, or -111 when memory runs out (the lists stay consistent but
// partly chained).
// Notes:
//  1. When `charHeight` is below 1 it is set to 12 % of the resolution.
//  2. Table areas (areaType 255) merge stacked strings (dots and accents);
//     other areas take in picture components of string height from `pictures`.
int buildStrings(LayoutContext& context, int gapAllowance);

// Steps of buildStrings, in its order. Each returns 1 or -111.
// Chains the records whose height lies strictly between lower and upper (px).
int chainStringsInBand(LayoutContext& context, int gapAllowance, int lower, int upper);
// Chains all records, refusing a union that would overlap a third record.
int chainStringsAcrossBands(LayoutContext& context, int gapAllowance);
// Moves the members of every string lying inside another into that one.
int absorbContainedStrings(Outline* list);
// Table areas: joins a string with the strings just below it that overlap it
// horizontally while the union stays lower than `charHeight`.
int mergeStackedStrings(LayoutContext& context);
// Other areas: takes picture components of string height next to a string
// into it, then the neighbouring strings of similar height.
int attachSetAsideOutlines(LayoutContext& context);

// Appends an existing record at the end of *list, creating the head when
// *list is null. Returns 1, or -111 when the head cannot be created.
int appendOutlineNode(Outline* record, Outline** list);

}  // namespace ostrane
