// Space insertion in one recognised line (its result list FldLine::chars):
// indents, gaps between Japanese characters, gaps between Latin letters and
// digits, and word gaps of European text. Each returns 1, or -111 when a
// space record cannot be made (the spaces made so far stay).
#pragma once

struct CPICT_INFO;
struct Fld;
struct FldLine;
struct Recg;

namespace ostrane {

// Blank cells between the field's near edge and the line's first character,
// measured in the field's standard pitch (horizontal: left edge; V: top edge).
int insertIndentSpaces(FldLine* line, const Fld& field);
int insertIndentSpacesV(FldLine* line, const Fld& field);
// Blank cells between neighbouring characters, then (horizontal only) the
// alphanumeric spaces. classCode is the field's class letter: lines and
// cells ('g') use a fixed share of the character size as gap.
int insertGapSpaces(FldLine* line, const CPICT_INFO* image, int classCode);
int insertGapSpacesV(FldLine* line, int classCode);
// A space between Latin letters or digits whose gap is wide against the
// letter gaps of the line.
int insertAlnumSpaces(const CPICT_INFO* image, FldLine* line, int classCode);
// Word spaces of European text, from the gap distribution of the line.
int insertWordSpaces(FldLine* line, const CPICT_INFO* image);

// The typical gap between neighbouring boxes of list: the mean of the gaps
// within two standard deviations of the gaps up to w. False when the list
// has fewer than two records or no gap qualifies.
bool typicalCharGap(const Recg* list, int w, double* gap);

}  // namespace ostrane
