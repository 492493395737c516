// Tables on a page laid out without its ruled lines: no table can be told
// from a picture there (the table test counts ruled separators), so a
// component that is a grid of ruled lines with other components inside it
// (a table, or a form's boxes) is erased from the layout image, and the text
// in its cells is laid out and read as text instead of being lost with the
// grid as a picture.
#pragma once

namespace ostrane {

struct LayoutContext;

// When the context holds no ruled lines: every component of the context's
// outlines at least 5 mm wide and high, crossed by two or more ruled rows
// and two or more ruled columns (black over nearly its whole width or
// height) and holding another component, leaves the outlines, and its ruled
// rows and columns are cleared in the context's image. Returns 1.
int eraseGridsWithoutRuledLines(LayoutContext& context);

}  // namespace ostrane
