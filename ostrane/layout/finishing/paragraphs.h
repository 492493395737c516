// Line kinds and paragraph splits of the text fields of an area: each line of
// a text field is marked tall, ordinary or ruby, and fields are split where a
// line's indentation, or its size against the next line, starts a paragraph.
#pragma once

#include <vector>

#include "fld_line_kind.h"

struct Fld;
struct FldLine;

namespace ostrane {

// Marks every line of every text field (class 'd', not a table area) with
// its kind. Horizontal fields: tall above 133 % of the field's line height,
// ruby when a small line sits over a line more than 160 % its height.
// Vertical fields the same across the columns, with the ruby limit raised
// for fields whose line widths vary a lot.
void classifyLines(Fld* blocks);

// Splits every text field that asks for it (split-at-indentation option,
// not a single column) where the indentation of a line starts a new
// paragraph, then renumbers the list. Returns 1 or -111.
int splitAtIndentation(Fld* blocks);

// Splits every text field that asks for it (split-at-line-size option, not
// a single column) between a line standing alone on its rows and a next
// line of clearly different size and kind (a heading over body text), then
// renumbers the list. Returns 1 or -111.
int splitAtLineSize(Fld* blocks);

// Inserts a new field after field with the field's attributes, place,
// alignment, borders and metrics, and moves line and every later line into
// it; both are refitted to their lines. *created receives the new field.
// Returns 1 or -111.
int splitFldAtLine(Fld* field, FldLine* line, Fld** created);

// The indentation of a line in character pitches (charWidth + charGap,
// rounded) from the field's left edge; 0 for a ruby line, a line without
// boxes, or less than one character width. lineIndentV measures from the
// top edge with charHeight + charGap.
int lineIndentH(const Fld& field, const FldLine& line);
int lineIndentV(const Fld& field, const FldLine& line);

// Standard deviation of the widths of the field's lines over their mean
// (population formula); 0 without lines or with a mean not above 0.
double lineWidthVariation(const Fld& field);

// Which lines of a field start a new field (index 0 never does); one entry
// per line. For fields with more than two lines; shorter fields give no split.
std::vector<bool> indentSplitsHorz(const Fld& field);
std::vector<bool> indentSplitsVert(const Fld& field);

// The line at which a field changes size (a heading over body text), or
// null. For fields with at least two lines.
FldLine* sizeSplitHorz(const Fld& field);
FldLine* sizeSplitVert(const Fld& field);

}  // namespace ostrane
