// Device-independent bitmap records as the BMP file format lays them out:
// little-endian, the file header 14 bytes without padding, the information
// header 40 bytes, colour table entries 4 bytes (blue, green, red, reserved)
// or 3 bytes behind the older 12-byte core header.
#pragma once

#include "windef.h"  // for BYTE, WORD, DWORD, LONG

// Compression values of the information header.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// "BM" read as a little-endian 16-bit value.
constexpr WORD kBitmapFileType = 0x4D42;

#pragma pack(push, 2)
// The file header: its 32-bit fields sit at offsets 2, 6 and 10, so the
// record is packed to keep the file's 14 bytes.
struct BITMAPFILEHEADER {
    WORD bfType;        // "BM"
    DWORD bfSize;       // whole file in bytes
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;    // offset of the first pixel row from the file start
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;           // bytes of this header (40; 108 and 124 for later forms)
    LONG biWidth;           // pixels
    LONG biHeight;          // rows; positive: bottom row first, negative: top row first
    WORD biPlanes;          // 1
    WORD biBitCount;        // 1, 4, 8, 16, 24 or 32
    DWORD biCompression;    // BI_RGB, ...
    DWORD biSizeImage;      // bytes of the pixel rows (may be 0 for BI_RGB)
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;        // colour table entries; 0: the full 2^biBitCount
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPCOREHEADER {
    DWORD bcSize;  // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};
static_assert(sizeof(RGBTRIPLE) == 3);

// A header followed by its colour table; the table runs past the declared
// single entry, as many entries as the header says.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFO = BITMAPINFO*;
