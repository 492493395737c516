// Settings and small services of the recognition driver: the oblique
// recognition switch, the kana kinds of ruby lines, the already-recognised test, the progress marks on the
// layout window, and the seam through which the driver reaches the line
// segmenters.
#pragma once

#include <cstdint>

struct CPICT_INFO;
struct Fld;
struct FldAttr;
struct FldLine;

namespace ostrane {

// Oblique recognition: 1 for any non-zero flag, else 0; returns the stored value.
int SetObliqueRecog(int flag);
int GetObliqueRecog();

// The kana ruby lines are read with (RecogCharKind flags): hiragana,
// katakana or both. Other kinds are dropped and a choice without either kana
// reads both; returns the stored kinds. Both until set.
int SetRubyCharKind(int kinds);
int GetRubyCharKind();

// 1 when the field has no line list or every line has a result list;
// otherwise releases the result lists of all lines and returns 0.
int isFldAlreadyRecognized(Fld* field);

// The display reduction factor of the running recognition call (the page
// pixels per window pixel); 0 draws no progress marks.
void setRecogDisplayReduction(int reduction);
int recogDisplayReduction();
// Inverts the rectangle (page pixels) on the layout window; drawn twice it
// disappears.
void FillRectReverse(int left, int top, int right, int bottom);

// Segments one line of a field and reads its characters: on return the
// line's segmentation list (FldLine::text) holds the boxes for the field
// reading. 1, -111, or an engine result of 0 or less.
using LineSegmenter = int (*)(FldLine* line, const FldAttr* attributes, const CPICT_INFO* image);
struct LineSegmenters {
    LineSegmenter horizontal;
    LineSegmenter vertical;
};
// The horizontal and the vertical line segmentation; tests install their own.
const LineSegmenters& lineSegmenters();
LineSegmenters installLineSegmenters(const LineSegmenters& segmenters);

}  // namespace ostrane
