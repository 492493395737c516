// Bracketed text read badly is read again: in each text line the stretch
// between the first bracket pair is laid out as a text area of its own,
// recognised, and the new characters replace the old ones when their mean
// score is better.
#pragma once

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct LayoutResult;
struct Recg;

namespace ostrane {

struct LayoutRect;

// The bracket pass over one text field ('d' or 'g') with lines; any other
// field returns 1 at once. At most one bracket pair per line is looked at:
// the first usable opening bracket and the first usable closing bracket
// after it (any kinds pair). The inside is read again when its mean score
// is above 1300.
// Returns 1, the layout's result when it is below 1, or -111.
int rerecognizeBracketedText(Fld* field, const CPICT_INFO* image, const CPICT_INFO* altImage);

// Lays out rect as a single-column text area with the given attributes and
// recognises it (without the bracket pass) into result's blockFlds; the
// other lists of result are left empty. The page image is not changed.
// Returns 1 or -111.
int relayoutAndRecognizeRect(LayoutResult& result, const LayoutRect& rect, const CPICT_INFO* image,
                             const FldAttr& attributes, const CPICT_INFO* altImage);

// Moves the character records of every line of the list's fields, in
// order, to the end of *chars and frees the lines' text lists.
// Returns 1 or -111.
int collectLineChars(Fld* fields, Recg** chars);

}  // namespace ostrane
