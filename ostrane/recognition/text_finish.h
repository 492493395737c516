// The finishing passes over a recognised field's result lists
// (FldLine::chars), run before the text is assembled: spaces for indents and
// gaps, paragraph ends, ruby lines merged into their base lines between
// marks, and separators inside numbers made commas or full stops.
#pragma once

struct CPICT_INFO;
struct Fld;
struct LayoutResult;

namespace ostrane {

// Releases every line's segmentation list, then, when the field's space
// option (outputBlanks) is set, inserts space records for indents, wide gaps
// and word gaps.
//   field         in/out
//   image         in: the 1-bit page the field was read from (European word
//                 gaps look at its ink); may be null
//   layoutResult  in: its separators; may be null
// Returns 1, or -111 when memory ran out (spaces inserted so far stay).
// Notes:
//  1. In an automatic area a dotted separator (flag 0x10) crossing the field
//     suppresses every space of the field.
int insertBlancCode(Fld* field, const CPICT_INFO* image, const LayoutResult* layoutResult);

// Releases every line's segmentation list and sets every line's paragraph-end
// flag (FldLine::lastLine); the last line always ends a paragraph. Returns 1.
int insertLineFeed(Fld* field);

// Moves each ruby line's characters into the following base line, right
// after the characters they stand over, between the ruby marks of the output
// state (base mark, ruby start mark, ruby end mark). Only when the field's
// ruby option (insertRuby) is 1, the text is not European and there are two
// lines or more. Returns 1, or -111 when memory ran out.
int mergeRubyText(Fld* field);

// In lines made only of digits, separators and number signs, turns a
// separator before a group of three digits into a fullwidth comma and one
// before the last group (not three long) into a fullwidth full stop. Returns 1.
int fixNumberSeparators(Fld* field);

}  // namespace ostrane
