// Conflicts between the fields of an area once they are made: text fields
// that overlap give up the character boxes they share, figures the area
// classifier is sure of swallow what lies inside them, and small text beside
// a figure (its caption) joins the figure.
#pragma once

struct Fld;
struct FldLine;

namespace ostrane {

struct LayoutContext;

// Counts the gaps between neighbouring boxes of the line's text list (next
// left minus previous right when direction is 0, next top minus previous
// bottom otherwise; negative gaps are not counted) and writes their mean to
// *meanGap (2147483647 without a gap). Returns the count, or -1 without a
// box list.
int lineGapStats(const FldLine& line, int direction, int* meanGap);

// Until nothing changes: a line of one text field lying inside a line of
// another disappears, and of two crossing lines the one with fewer gaps or
// wider spacing gives up the boxes it shares. Fields left without lines go;
// the list is freed (and *blocks nulled) when no field remains. Returns 1.
int resolveOverlappingTextFields(Fld** blocks);

// Every figure the area classifier rates a picture (kind 101) with score A
// of at least 0.7 removes every other field inside it. Returns 1 or -111.
int figuresSwallowContents(const LayoutContext& context, Fld** blocks);

// Small text beside a figure, and figures inside a figure's reach, join the
// figure until nothing more joins. Returns 1.
int mergeCaptions(const LayoutContext& context, Fld* blocks);

}  // namespace ostrane
