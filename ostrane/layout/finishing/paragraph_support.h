// What the line kinds and the paragraph splits share.
#pragma once

#include <vector>

#include "layout/finishing/paragraphs.h"

namespace ostrane {

// A text field the finishing steps work on: class 'd' outside table areas.
bool isFinishedTextField(const Fld& field);

// The field's lines in list order (none without a line list).
std::vector<FldLine*> linesOf(const Fld& field);

// The ruby limit of a vertical field: lineHeightPercent, raised for fields
// whose line widths vary by more than a fifth.
int rubyPercentOf(const Fld& field);

// The kind of one line with the given ruby limit (percent of the line height).
FldLineKind lineKindOf(const Fld& field, const FldLine& line, int rubyPercent);

}  // namespace ostrane
