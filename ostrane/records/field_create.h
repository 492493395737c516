// Making the areas that layout is handed: one field from two corner points,
// or the whole page as one field.
#pragma once

struct CPICT_INFO;
struct Fld;
struct FldAttr;

namespace ostrane {

// Appends a field with the rectangle of the points (x1, y1) and (x2, y2)
// and a copy of attributes.
//   list       in/out: field list pointer; the head is made when it is null
//   pageImage  in: the 1-bit page, in which a fixed-character area's
//              characters are boxed at once
// Returns 1, or -111 when memory is short (a field already appended stays).
// Notes:
//  1. The rectangle is normalised (left <= right, top <= bottom) except for
//     a user-drawn line (area type 252), whose end points stay paired: on a
//     line at least as wide as high the point with the smaller x becomes
//     (left, top), otherwise the point with the smaller y does.
//  2. The class follows the area type: 254 'e', 255 'g', 252 'i'; other
//     types keep the class of attributes.
int setOneField(Fld** list, int x1, int y1, int x2, int y2, const FldAttr& attributes, CPICT_INFO* pageImage);

// Appends one field over the whole page (0, 0, 8 x bytesPerRow - 1,
// height - 1) and numbers the list (setFieldNum). Returns 1 or -111.
int setPageFld(Fld** list, const FldAttr& attributes, CPICT_INFO* pageImage);

}  // namespace ostrane
