// Typeface words of recognised text: each character record takes the
// typeface class its character box was given, and line and area marks the
// class of the last character before them.
#pragma once

struct Fld;
struct TextChar;
struct TextRect;

namespace ostrane {

// Walks the count records in order: a line boundary (code 1) takes the last
// line class, an area end (code 2) the last area class (both 0 at the start);
// a character with rectangle index i > 0 takes charClass + 1 of the first
// character box of the laid-out fields with exactly rectangle i (0 without
// one) and sets the last line and area class; other records are left alone.
// Figures are skipped; the boxes of table groups are those of their cells.
void setTypefaceWords(TextChar* records, int count, const TextRect* rects, int rectCount, const Fld* fields);

}  // namespace ostrane
