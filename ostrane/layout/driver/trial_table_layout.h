// A table region laid out on trial as a table area, to learn whether its
// rows and columns are ruled or must be found from white space.
#pragma once

#include <cstdint>

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

struct TableLining {
    bool rowGaps = false;     // rows are to be found from white space as well as from rules
    bool columnGaps = false;  // the same for columns
    std::uint8_t direction = 0;  // the writing direction the trial measured
};

// Lays rect (widened by 1 mm) out as a table area looking for rows and
// columns both ways, on the context's images and ruled lines, and compares
// the grid's ruled lines with its rows and columns that hold text in every
// cell. Returns 1, or -111 when memory is short.
int trialTableLayout(TableLining& lining, const LayoutRect& rect, const LayoutContext& context);

}  // namespace ostrane
