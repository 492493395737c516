// Latin text lines that the string steps joined across two or more rows,
// because descenders and ascenders of neighbouring rows touch, are cut back
// into rows at the white valleys of their horizontal projection.
#pragma once

#include <vector>

struct Outline;

namespace ostrane {

struct LayoutContext;

// Cuts the tall lines of every horizontal block into rows (boxes that span
// a cut are split there, each row follows a fitted baseline, dots and
// accents go back to their row), drops specks smaller than a twentieth of
// their line's height, and merges flat rows of marks into the row below.
// Returns 1 or -111.
int cutAlphabeticLines(LayoutContext& context);

// The rows (page y) at which a line of the given row profile (black widths
// per row from its top) is cut: the least valley of each window of about
// one line pitch. Returns 1 (cuts found, or a line too low to cut: none),
// 0 when a window has no valley of at most 35 % of the mean.
int findRowCuts(std::vector<int>* cuts, const std::vector<int>& profile, const Outline& line,
                const LayoutContext& context);

// Rows of marks (a line at most 4 % of the resolution high and at least as
// wide, over a line more than twice its height that it nearly touches) join
// the row below. Returns 1.
int mergeFlatRows(LayoutContext& context);

}  // namespace ostrane
