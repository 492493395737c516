// Thickness and double lines of the separators of a layout result.
#pragma once

struct CPICT_INFO;
struct LayoutResult;

namespace ostrane {

// Every separator found in the image gets its line thickness (lineWeight, in
// pixels) from five probe windows along it, and the double-line flag when
// more than three of them show two strokes with white between. Dotted, user
// and other separators get thickness 0 and no double flag.
// Returns 1 (also without an image), or -111 when memory is short.
int measureSeparators(LayoutResult& result, const CPICT_INFO* image);

}  // namespace ostrane
