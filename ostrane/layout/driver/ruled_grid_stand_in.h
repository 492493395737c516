// Stand-in for the table steps until they are built: a
// component that is a grid of ruled lines with other components inside it
// (a table, or a form's boxes) is erased from the layout image, so that the
// text in its cells is laid out and read instead of being taken, with the
// grid, for a picture.
#pragma once

namespace ostrane {

struct LayoutContext;

// Every component of the context's outlines at least 5 mm wide and high,
// crossed by two or more ruled rows and two or more ruled columns (black over
// nearly its whole width or height) and holding another component, leaves
// the outlines, and its ruled rows and columns are cleared in the context's
// image. Reports the unbuilt table step when it erases one. Returns 1.
int eraseRuledGrids(LayoutContext& context);

}  // namespace ostrane
