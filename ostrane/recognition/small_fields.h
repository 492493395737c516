// Removal of text fields too small to be read.
#pragma once

struct CPICT_INFO;
struct LayoutResult;

namespace ostrane {

// Walks the text fields ('d') of result.blockFlds. With dpi the page's
// resolution, s = trunc(dpi x 0.04) and L = trunc(dpi x 0.4): a field whose
// area (edges inclusive) is below s squared is removed; a field of at most L
// squared is a candidate for recognition, which removes it when its mean
// candidate score is above 1150.
//   result  in/out: the fields are removed from blockFlds
//   image   in: the 1-bit page
// Returns 1, or the first result of 0 or less of a field's recognition.
// Notes:
//  1. Until the recognition stage lands, candidates are not recognised and
//     stay: only the fields below s squared are removed.
int removeUnreadableSmallFlds(LayoutResult& result, const CPICT_INFO* image);

}  // namespace ostrane
