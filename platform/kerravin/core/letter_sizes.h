// Letters whose capital and small forms differ only in size. A language
// model that reads a whole line scales it to one height, so in a word of one
// letter it cannot tell "o" from "O" or "0", nor "x" from "X": the line's own
// x-height can.
#pragma once

#include <vector>

#include "ink_image.h"         // for BoxRect
#include "tess_line_reader.h"  // for LineSymbol

struct CPICT_INFO;

namespace engine {

// Sets the case of every one-letter word of a horizontal line (symbols in
// page coordinates, in reading order) whose letter is one of o, s, c, v, w,
// x, z by the height of its ink on the 1-bit page against the line's
// x-height, measured on its small letters without ascenders; a small "0" or
// "O" becomes "o", a tall "0" stays. Lines with fewer than three such small
// letters to measure are left as they are.
void settleLetterSizes(const CPICT_INFO& page, const BoxRect& line, std::vector<LineSymbol>& symbols);

}  // namespace engine
