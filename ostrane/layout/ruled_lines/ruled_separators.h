// Ruled lines inside an area: which segments are separators and which are
// strokes of characters, the separators they become, and the underlines that
// are removed together with the characters they touch. Every function
// returns 1 for success and -111 when memory is short unless stated.
#pragma once

#include <cstdint>

#include "records/rect.h"  // for LayoutRect

struct CPICT_INFO;
struct Outline;
struct LayoutResult;
struct RuledLineSegment;
struct RuledLineSet;

namespace ostrane {

struct LayoutContext;

// ---- Separators (ruled_separators.cpp) ---------------------------------------

// A copy of both lists of source (null: an empty set) into target, whose lists are null.
int copyRuledLineSet(const RuledLineSet* source, RuledLineSet& target);
int markAllSegments(RuledLineSet& set);
// 1 when the segment is black over 96 % of its length in its best row.
int isSolidSegment(const CPICT_INFO& image, const RuledLineSegment& segment);
// Segments that are strokes of characters, or too short, lose their mark;
// components that lie on a separator leave the outlines.
int filterSegmentsAgainstText(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult);
// Marked segments become separator outlines (hSeparators, vSeparators).
int segmentsToSeparators(RuledLineSet& set, LayoutContext& context);
// Marked segments become separator fields of the sub-result.
int separatorsToFields(RuledLineSet& set, LayoutContext& context, LayoutResult& subResult);
// Separators the caller kept (not found in this image) that meet the area
// become separator outlines clipped to it.
int callerSeparatorsToOutlines(LayoutContext& context, LayoutResult& subResult);
// Where two found separators cross, the component that is only the crossing leaves the outlines.
int removeCrossingComponents(LayoutContext& context);

// Where the lines through a horizontal and a vertical separator cross; false
// when they are (nearly) parallel or the point lies outside the given bounds.
struct CrossingPoint {
    std::int32_t x, y;
};
bool crossingOf(const LayoutRect& horizontal, const LayoutRect& vertical, const LayoutRect& bounds,
                CrossingPoint& point);

// ---- Underlines (ruled_underlines.cpp) -------------------------------------

// Removes the ruled lines inside rect (grown over the components it touches)
// from the line-free image, restoring the characters they touched, and
// extracts the components there again.
int removeUnderlineAt(const LayoutRect& rect, LayoutContext& context, LayoutResult& subResult);
// Text areas: underlines of words and of small pictures are removed.
int removeUnderlines(LayoutContext& context, LayoutResult& subResult);
// Alphabetic areas: underlined strings are marked and their underlines dropped.
int markUnderlinedStrings(RuledLineSet& set, LayoutContext& context);
// Pictures that are an underlined piece of text become text again.
int recoverUnderlinedText(LayoutContext& context, LayoutResult& subResult);
// The line-removal library on the context's images: the lines of set inside
// rect are erased from lineFreeImage and the touched characters restored.
int deleteLineRestoreTouchedCharacter(CPICT_INFO* image, RuledLineSet& set, const LayoutRect& rect,
                                      CPICT_INFO* lineFreeImage, const std::int16_t params[3]);

// ---- Rules touching text (touching_rules.cpp) ---------------------------------

// A component that is a thin rule along one line (or column) of text with the
// characters touching it is cut apart: the rule leaves the layout image, the
// strokes crossing it stay, and the pieces replace the component in
// `outlines`. Dashes and lines struck through text (ink on both sides) and
// frames stay. Needs the character size; left to the caller's underline
// removal where that runs on the page's ruled lines. unclosedBits: the bits
// of the layout image before closing when the context's image is closed,
// else null.
int cutRulesAlongText(LayoutContext& context, const std::uint8_t* unclosedBits);

// ---- Dotted separators (dotted_separators.cpp) ---------------------------------

// Chains of small regular dots become horizontal and vertical separator
// fields (and, on request, separators of the context); their dots leave the
// component lists.
int findDottedSeparators(LayoutContext& context, LayoutResult& subResult);

// Whether the context's components inside rect chain into dotted rules both
// across and down, whatever the area's attributes ask for; the context
// stays as it was.
bool holdsDottedGrid(const LayoutContext& context, const LayoutRect& rect);

}  // namespace ostrane
