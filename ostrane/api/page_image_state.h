// What the page image calls remember between calls besides the image sets of
// the library state: the kind of page, the binarisation choices of the last
// set, the last noise size and bitmap, and the library's default attributes.
#pragma once

#include <cstdint>

#include "windef.h"  // for HGLOBAL

struct FldAttr;

namespace ostrane {

// Kinds of page the last set made, by the depth of its bitmap.
enum PageImageKind : int {
    kPageBinary = 0,
    kPageGray = 1,
    kPageColour24 = 2,
    kPageColour8 = 3,
    kPageColour4 = 4,
};

struct PageImageState {
    int pageKind = kPageBinary;
    int binMode = 1;
    int binOption = 0;
    int distortionMode = 0;
    int noiseSize = 5;
    HGLOBAL bitmap = nullptr;  // the caller's page bitmap of the last set; never freed here
    // The factor by which the last new page was enlarged from its scan (a
    // low-resolution page), 1 when it was not: the page's images and the
    // caller's bitmap stay enlarged until the next new page.
    double enlargement = 1.0;
};

PageImageState& pageImageState();

// The attributes used where a call has none of its own: an automatic area,
// direction decided from the page, block byte 15 = 2, bytes 29 and 30 = 1.
const FldAttr& defaultAttributes();

}  // namespace ostrane
