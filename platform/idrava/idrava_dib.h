// Conversions between descriptors and device-independent bitmaps.
#pragma once

#include "bitmap.h"      // for BITMAPINFOHEADER
#include "cpict_info.h"  // for CPICT_INFO
#include "windef.h"      // for HGLOBAL

// Copies a DIB into info (any pixels held are released on success). header
// is an information header (40 bytes or a later form) or a core header
// (12 bytes); its colour table follows it; bits are the pixel rows,
// bottom-up for a positive height and top-down for a negative one.
// Uncompressed 1, 4, 8, 24 and 32 bits (32 becomes 24). A 1-bit DIB is
// stored with set bits black whatever its palette order; an 8-bit DIB whose
// palette is the 256-level gray ramp becomes a gray image.
int ConvertDIBToCPict(CPICT_INFO* info, const BITMAPINFOHEADER* header, const BYTE* bits);
// *out receives a new movable global block with an information header and
// colour table describing info's rows as they stand: top row first, so the
// height is negative; the caller copies info's bits (biSizeImage bytes) behind
// it to make a packed DIB. 1-bit: entry 0 white, entry 1 black. 8-bit gray: a
// gray ramp. The rows must be DIB rows (bytesPerRow == CalculateCje).
// Resolutions go into the pixels-per-metre fields.
int ConvertCPictToDIB(CPICT_INFO* info, HGLOBAL* out);
// Frees a header made by ConvertCPictToDIB (unlocked) and nulls the handle.
int MIClearDIBHeader(HGLOBAL* header);
// Frees a global block handed out by the library; a null block is harmless.
int MIFreeMemory(HGLOBAL block);
