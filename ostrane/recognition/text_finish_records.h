// Small record operations shared by the text finishing passes (spaces, line
// feeds, ruby merge, number separators): making space and mark records in a
// line's result list, and the field properties those passes ask.
#pragma once

#include <cstdint>

#include "fld_line_kind.h"  // for kRubyLine, which the finishing passes look for

struct Fld;
struct FldLine;
struct Recg;

namespace ostrane {

// Codes the finishing passes insert or look for.
inline constexpr std::uint16_t kFullwidthSpace = 0x8140;
// Mark of a record made by the ruby merge.
inline constexpr std::int16_t kRubyMarkRecord = 30;

// A new space record (code 0x8140, score 0, candidate byte 0, one candidate)
// with the given rectangle, linked in just before next. Null when memory is short.
Recg* insertSpaceBefore(Recg* next, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
// A new mark record (one code, no rectangle, score 0, one candidate, mark 30)
// linked in just before next. Null when memory is short.
Recg* insertCodeRecord(Recg* next, std::uint16_t code);

// The field holds European text: its text-kind byte is 1, or it is 0 and the
// field's language is English (1).
bool isEuropeanText(const Fld& field);
bool isHorizontal(const Fld& field);
// A text field: class 'd' (text) or 'g' (line or cell).
bool isTextField(const Fld& field);
// Releases every line's segmentation list (FldLine::text).
void releaseSegmentationLists(Fld& field);
// Line measures (character width, height and gap of the line).
int lineCharWidth(const FldLine& line);
int lineCharHeight(const FldLine& line);
int lineCharGap(const FldLine& line);

}  // namespace ostrane
