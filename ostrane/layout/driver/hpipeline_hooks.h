// Steps of the layout drivers and of the horizontal pipeline that are not
// built yet (the list of unbuilt_steps.h). Each changes nothing, reports
// itself and returns kNotBuilt, so that the drivers run their full order of
// steps; a step's pass replaces its hook when it is built.
#pragma once

namespace ostrane {

struct LayoutContext;
struct LayoutRect;

// Column starts of an area that is no table: not used yet (the column joins
// of text areas they would enable made a real page read worse).
int textAreaColumnStarts(LayoutContext& context, int noSplit);
}  // namespace ostrane
