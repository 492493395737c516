// The registration step of fixed-character areas as field creation calls it.
#pragma once

struct CPICT_INFO;
struct Fld;

namespace ostrane {

// Boxes the characters of a newly made fixed-character area on the page
// image with the page's ruled lines, appending them to the area's recgs.
// Returns 1 when done, 0 when the area holds no components, -111 when
// memory is short.
int boxFixedCharsOnRegistration(Fld* area, CPICT_INFO* pageImage);

}  // namespace ostrane
