// The registration step of fixed-character areas as field creation calls it.
// The boxing itself is a layout step; the library installs it when it loads.
#pragma once

struct CPICT_INFO;
struct Fld;
struct RuledLineSet;

namespace ostrane {

// Boxes the characters of a fixed-character area on a page image with the
// page's ruled lines; 1, 0 when the area holds no components, -111.
using FixedCharsBoxer = int (*)(Fld* area, CPICT_INFO* pageImage, const RuledLineSet* rules);

// Puts boxer in place (null: none) and returns the one replaced.
FixedCharsBoxer installFixedCharsBoxer(FixedCharsBoxer boxer);

// Boxes the characters of a newly made fixed-character area on the page
// image with the page's ruled lines, appending them to the area's recgs.
// Returns 1 when done, 0 when the area holds no components or no boxer is
// installed (nothing is boxed), -111 when memory is short.
int boxFixedCharsOnRegistration(Fld* area, CPICT_INFO* pageImage);

}  // namespace ostrane
