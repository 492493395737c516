// Turns the recognised characters that an engine left in a group of fields
// into TextChar records, rectangles and confidence classes in the
// recognition output (recog_output.h), with line boundaries, line feeds,
// cell separators and area marks.
#pragma once

#include <cstdint>
#include <vector>

struct CPICT_INFO;
struct Fld;
struct TextRect;

namespace ostrane {

// What the assembly of one page needs besides the fields.
struct AssemblyInput {
    const std::vector<TextRect>* figureRects;  // characters wholly inside one are left out; may be null
    const CPICT_INFO* colourImage;             // letter colours; may be null
    const CPICT_INFO* layoutImage;             // the page the boxes belong to; may be null
    std::int16_t* areaCounter;                 // the page's running area number
    bool gbkActive;
};

// Writes the records of count fields from first on: figure areas only take
// an area number; an automatic table writes its cells, each followed by its
// separator, a line boundary carrying the rectangle count and a cell end;
// any other field writes its lines and an area end.
// Returns 1, or kBufferFull when a buffer reached its limit (what was
// written stays).
int assembleFldRecords(Fld* first, int count, const AssemblyInput& input);
// The records of one field's lines (or of the field's own rectangle when it
// has no lines); parent is the table of a cell, else the field itself.
// Returns 1 or kBufferFull.
int emitFieldRecords(Fld& field, const Fld& parent, const AssemblyInput& input);

}  // namespace ostrane
