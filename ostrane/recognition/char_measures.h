// Character measures of text fields and their lines: the line measures
// scaled from the field's, the typical character height and width estimated
// from a field's segmentation boxes, and the mean recognition scores.
#pragma once

struct Fld;

namespace ostrane {

// Line measures among FldLine::lineValues.
enum LineMeasure : int {
    kLineCharWidth = 1,
    kLineCharHeight = 2,
    kLineUnsettledPitch = 3,
    kLineCharGap = 4,
    kLineCharPitch = 5,
    kLineScoreLimit = 6,
    kLineMeanScore = 7,
};

// Sets every line's character width, height, gap and pitch from the field's
// standard width, height, gap and typical size (lineHeight) scaled by the
// line height over the typical size; a value that comes out 0 is stored as 1.
// Returns 1.
// Notes:
//  1. A typical size of 0 or less scales by 1 (the field's own measures).
int scaleLineMeasures(Fld* field);
// The vertical twin: the line width scales; the pitch is height + gap.
int scaleLineMeasuresV(Fld* field);

// Typical character height of a horizontal field from the segmentation boxes
// of its lines (FldLine::text): the boxes between 60 % and 200 % of the
// field's standard height, trimmed to one standard deviation around their
// mean. Writes *size and returns 1, or returns 0 (nothing written) when
// fewer than two boxes qualify or none survives the trim. Every box's mark
// is -1 afterwards.
int estimateFldCharHeight(int* size, Fld* field);
// The same on box widths (the reference is still the standard height).
int estimateFldCharWidth(int* size, Fld* field);

// Mean first-candidate score of the characters of the text fields ('d',
// 'g') of the list and of the text cells of its table groups, read from the
// lines' result lists (FldLine::chars). Stores each field's mean in
// meanScore (a group's over its text cells) and each line's mean in its
// kLineMeanScore. Characters without candidates, with a score of 0, symbols
// 0x8140..0x81FF and the codes 0x8250, 0x8268, 0x828C and 0x88EA do not
// count. Returns the mean over every counted character (0 when none).
int getMeanRecogScore(Fld* fields);
// The same over count fields from first on.
int getMeanRecogScoreOfRun(Fld* first, int count);

}  // namespace ostrane
