// Conversions between packed device-independent bitmaps and the image
// library's descriptors, and the page image files of the work folder.
#pragma once

#include <cstdint>

#include "cpict_info.h"           // for CPICT_INFO
#include "document/packed_dib.h"
#include "windef.h"               // for RECT

namespace varnel::document {

// The picture's rows behind the image library's header; no image on failure.
PackedDib CreateDibFromPict(CPICT_INFO* picture);
int ConvertDibToPict(const PackedDib& dib, CPICT_INFO* picture);  // 1 done, 0 failed

// Colour modes of ConvertPictColorMode and the setting "MaxColorNum".
enum ColorMode : int {
    kColorBinary = 0,   // two colours
    kColor256 = 1,      // 256 colours
    kColorFull = 2,     // kept as it is
};
int ConvertPictToBinary(CPICT_INFO* picture);
int ConvertPictColorMode(CPICT_INFO* picture, int mode);
// The rectangle of dib, shrunk by factor when 0 < factor < 1; no image on failure.
PackedDib CropAndShrinkDib(const PackedDib& dib, const RECT& rect, double factor);

// Page image files: PackBits TIFF at the DIB's resolution. Save answers 1 or
// 0; load gives the image, or no image.
int SavePageImageFile(const char* path, const PackedDib& dib);
PackedDib LoadPageImageFile(const char* path);

// A scoped descriptor that frees its pixels.
struct ScopedPict : CPICT_INFO {
    ScopedPict();
    ~ScopedPict();
    ScopedPict(const ScopedPict&) = delete;
    ScopedPict& operator=(const ScopedPict&) = delete;
};

}  // namespace varnel::document
