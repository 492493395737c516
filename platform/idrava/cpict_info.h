// The image library's image descriptor. The caller owns the descriptor; the
// pixels and the palette belong to the library (freed by ClearCPictInfo).
#pragma once

#include <cstdint>

// Save types of SaveImageFileProc.
enum CPictSaveType : std::int16_t {
    kSaveTiff = 2,
    kSaveBmp = 3,
    kSaveJpeg = 4,
    kSavePng = 7,
};

struct CPICT_INFO {
    char* fileName;              // file for look, load and save (caller's string)
    std::uint8_t* bits;          // pixel rows, top row first; 1-bit: leftmost pixel in the high bit, set bit black;
                                 // 4-bit: leftmost pixel in the high nibble; 8-bit: gray (0 black) without a
                                 // palette, indices with one; 24-bit: blue, green, red bytes as in a DIB.
                                 // malloc-family memory: ClearCPictInfo frees it with free()
    std::int32_t width;          // pixels
    std::int32_t bytesPerRow;    // whole bytes, at least the packed width; images made here use CalculateCje,
                                 // a multiple of 4 as in a DIB; usable width of a 1-bit image is 8 x bytesPerRow
    std::int32_t height;         // rows
    std::int16_t bitsPerPixel;   // 1, 4, 8 or 24
    std::int16_t xDpi;           // horizontal resolution
    std::int16_t yDpi;           // vertical resolution
    std::int16_t effectiveDpi;   // resolution measured from the page's characters; 0 until measured
    std::int16_t paletteCount;   // palette entries; 0 for 1-bit, 8-bit gray and 24-bit images
    std::uint16_t* palette;      // three 16-bit components (red, green, blue; 0..65535) per entry; malloc-family
    std::int16_t saveType;       // CPictSaveType
    std::int16_t pngOptions[2];  // written as 0 and 6: interlace (0 none, 1 Adam7), zlib level (0 means 6)
    // Fields below extend the layout above; zero is a usable value for each.
    std::uint16_t compression;   // TIFF save: TIFF compression code (1 none, 2, 3, 4 CCITT, 5 LZW, 8 Deflate,
                                 // 32773 PackBits); 0: Group 4 for 1-bit, LZW otherwise
    std::int16_t quality;        // JPEG save: 1..100; 0 means 75
    std::int16_t saveOption;     // passed as 0 by callers; no effect
    std::int16_t pageIndex;      // page to look at or load in a multi-page file, counted from 0
    std::int16_t pageCount;      // pages in the file, set by look and load
    std::int16_t storageFlag;    // nonzero: the bits are not plain rows here; never set by the library
};
