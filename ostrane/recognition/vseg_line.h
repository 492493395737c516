// Segmentation of one column of a vertically written field into character
// boxes, top to bottom: the counterpart of the horizontal line segmentation
// with the axes exchanged and a pass of its own for two digits set side by
// side in one box.
#pragma once

struct CPICT_INFO;
struct FldAttr;
struct FldLine;

namespace ostrane {

// Segments the column line on the 1-bit page image. Returns 1, -111 when
// memory runs out, or an engine result of 0 or less unchanged. The
// recognition cache is empty afterwards.
int recognizeVerticalLine(FldLine* line, const FldAttr* attr, const CPICT_INFO* image);

}  // namespace ostrane
