// Packed device-independent bitmaps (DIBs) as pages, thumbnails and
// clipboard images travel through the program: an information header (or
// the older core header), the colour table and the pixel rows in one
// buffer. Also the BMP file reader and the ruled-line file kept beside a
// page image.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/packed_dib.h"
#include "windef.h"

class CProgressCtrl;

namespace varnel {

// Geometry of a locked packed DIB (header address).
int GetDibWidth(const void* header);
int GetDibHeight(const void* header);
// Colours used when set, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
int GetDibColorCount(const void* header);
// Colour count x 4 (information header) or x 3 (core header).
int GetDibPaletteSize(const void* header);
const BYTE* GetDibBitsAddress(const void* header);
WORD GetDibBitCount(const void* header);

// A BMP file ("BM" and its 14-byte file header) as a packed DIB; no image
// when the file is not one, is truncated, or its header disagrees with its
// length.
document::PackedDib ReadDibFile(const char* path);

// One ruled-line record of 14 bytes, as the layout engine hands them out.
using RuledLineRecord = std::array<uint8_t, 14>;
// The ruled-line file of a page image: the image path with ".drw" in place
// of its extension; a signed 16-bit count and the records.
std::string RuledLineFilePath(const char* imagePath);
// 1, or 0 when the file cannot be written whole (more than 32767 records
// are refused).
int WriteRuledLineFile(const char* imagePath, std::span<const RuledLineRecord> records);
// 1 with the records, or 0 when the file is missing, its count is negative,
// or it holds fewer records than its count says.
int ReadRuledLineFile(const char* imagePath, std::vector<RuledLineRecord>& records);

// A copy of an uncompressed BMP file with another bit count (1, 4, 8, 16,
// 24 or 32). Palette targets take the source's colours in order of
// appearance; more colours than the palette holds fail. progress (may be
// null) follows the bytes read. 1, or 0 on failure (the target is then
// removed).
int ConvertBmpFileBitCount(const char* sourcePath, const char* targetPath, int bitCount, CProgressCtrl* progress);

// A page image as the writers know it: file, size and resolution.
struct PageImageRef {
    const char* path;
    int width;
    int height;
    int dpi;
};
// Cuts rect (inclusive, image pixels) out of the page image, shrinks it to
// a resolution and saves it as format (kSaveTiff, kSaveBmp, kSaveJpeg with
// quality, kSavePng). A 1-bit page takes its resolution from quality (30:
// 0.4 x, 75: 0.7 x, else the page's own); others take resolution. Below 73
// dpi the area is saved at 72 dpi; it is never enlarged. True on success.
bool SaveImageAreaToFile(const PageImageRef& page, const RECT& rect, const char* targetPath, int resolution,
                         int format, int quality);

// Progress function for the image library: phase 1 with a progress box
// (a CProgShow) moves its bar to done x 100 / total and lets it pump.
int ImageProgressCallback(int phase, int done, int total, HWND window, void* progressBox);

}  // namespace varnel
