// Conversions between packed device-independent bitmaps in movable global
// blocks (header, colour table, rows) and the image library's descriptors,
// and the page image files of the work folder. The caller owns every handle
// and descriptor returned.
#pragma once

#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO
#include "document/packed_dib.h"
#include "windef.h"      // for HGLOBAL, RECT

struct BITMAPINFOHEADER;

namespace varnel::document {

int GetDibBitCount(HGLOBAL dib);  // 0 for a null or unusable block

HGLOBAL CreateDibFromPict(CPICT_INFO* picture);
// A new movable block with the same bytes; null for a null block or when it
// cannot be made.
HGLOBAL CopyGlobalBlock(HGLOBAL block);
int ConvertDibToPict(HGLOBAL dib, CPICT_INFO* picture);  // 1 done, 0 failed

// Colour modes of ConvertPictColorMode and the setting "MaxColorNum".
enum ColorMode : int {
    kColorBinary = 0,   // two colours
    kColor256 = 1,      // 256 colours
    kColorFull = 2,     // kept as it is
};
int ConvertPictToBinary(CPICT_INFO* picture);
int ConvertPictColorMode(CPICT_INFO* picture, int mode);
// The rectangle of dib, shrunk by factor when 0 < factor < 1; null on failure.
HGLOBAL CropAndShrinkDib(HGLOBAL dib, const RECT& rect, double factor);

// Page image files: PackBits TIFF at the DIB's resolution. Save answers 1 or
// 0; load gives a new DIB or null.
int SavePageImageFile(const char* path, HGLOBAL dib);
HGLOBAL LoadPageImageFile(const char* path);

// A scoped descriptor that frees its pixels.
struct ScopedPict : CPICT_INFO {
    ScopedPict();
    ~ScopedPict();
    ScopedPict(const ScopedPict&) = delete;
    ScopedPict& operator=(const ScopedPict&) = delete;
};

}  // namespace varnel::document
