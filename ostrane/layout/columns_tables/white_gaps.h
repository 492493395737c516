// Separators that block building must not cross besides ruled lines: the
// edges of large dark pictures (frames drawn around text) and the white
// gutters between columns. Gutters are found as the white gaps beside each
// string, chained downwards into tall gaps, filtered, and each replaced by
// two thin vertical white-space separators.
//
// Lists of the context these steps use:
//   outlines    the strings (after buildStrings), sorted by top edge; read
//   pictures    picture components; read
//   workList11  the gap candidates: one record per white rectangle; its kind
//               word counts visits while gaps are chained
//   workList7   horizontal frame edges (top = bottom, kind 1)
//   workList8   vertical frame edges (left = right, kind 2)
//   workList6   vertical white-space separators (2 px wide, kind 2)
#pragma once

#include <cstdint>

struct Outline;

namespace ostrane {

struct LayoutContext;

// Turns the four edges of every picture that is dark, at least three lines
// high and not crossed by text (or confirmed a picture) into frame edges.
// Returns 1, or -111 when memory runs out.
int addFrameEdgeSeparators(LayoutContext& context);
// The same for vertical text: frames at least three character widths wide,
// crossed by lines at least a third of a character high.
int addFrameSidesAsSeparators(LayoutContext& context);

// Records the nearest white gap left and right of every string (the page
// edges compete with the neighbouring strings) when it is wider than a string
// join and narrower than 30 of them; joins overlapping gaps and trims them
// by the strings. Returns 1, or -111 when memory runs out.
int findStringGaps(LayoutContext& context);

// How far mergeOverlappingGaps looks for the gaps that meet a gap.
enum class GapMergeReach {
    untilBelow,  // up to the first gap starting below it (the list is sorted by top)
    wholeList,
};

// Every gap meeting a gap (inclusive) is deleted into it: the common width
// over the joined height.
void mergeOverlappingGaps(Outline* gaps, GapMergeReach reach);

// Narrows every gap so that no string at least minStringWidth wide (px)
// reaches into it; a gap narrower than minGapWidth (px) afterwards goes.
void trimGapsByStrings(LayoutContext& context, std::int32_t minStringWidth, std::int32_t minGapWidth);

// Chains the gaps of successive lines into gutters, keeps the gutters taller
// than 3.3 line pitches (by default) that few strings and small components
// cross, and makes them the new gap candidates. Returns 1, or -111 when
// memory runs out (the candidates are then released).
int chainGapsVertically(LayoutContext& context);

// Places two vertical white-space separators in every gap of the list,
// 20 % (wide gaps) to 39 % (gaps one character wide) in from its sides.
// Returns 1, or -111 when memory runs out.
int placeGapSeparators(const Outline* gaps, LayoutContext& context);

}  // namespace ostrane
