// The page bitmap in global memory: a packed DIB (information or core header,
// colour table, rows) read into an image, and an image written back as one.
#pragma once

#include "windef.h"  // for HGLOBAL

struct CPICT_INFO;

namespace ostrane {

// A bitmap the page calls cannot take.
inline constexpr int kBadBitmap = -1;

// Copies the packed DIB in bitmap into image (1, 4, 8 or 24 bits per pixel,
// uncompressed). The header, the colour table it announces and every row are
// checked against the block's size before anything is read.
// Returns 1, kBadBitmap (a block that cannot be locked, a header that does
// not fit or that the block cannot hold, another depth), or -111.
int readPageBitmap(HGLOBAL bitmap, CPICT_INFO* image);

// A new zero-filled movable block holding image as a packed DIB (header,
// colour table, top-down rows). Returns 1 with *bitmap set, or the image
// library's error (-111 when memory is short), *bitmap untouched.
int writePageBitmap(CPICT_INFO* image, HGLOBAL* bitmap);

}  // namespace ostrane
