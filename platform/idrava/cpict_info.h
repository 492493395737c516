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
    std::uint8_t* bits;          // pixel rows, top row first; 1-bit: leftmost pixel in the high bit, set bit black
    std::int32_t width;          // pixels
    std::int32_t bytesPerRow;    // whole bytes; usable width of a 1-bit image is 8 x bytesPerRow
    std::int32_t height;         // rows
    std::int16_t bitsPerPixel;   // 1, 4, 8 or 24
    std::int16_t xDpi;           // horizontal resolution
    std::int16_t yDpi;           // vertical resolution
    std::int16_t effectiveDpi;   // resolution measured from the page's characters; 0 until measured
    std::int16_t paletteCount;   // palette entries
    std::uint16_t* palette;      // three 16-bit components (red, green, blue) per entry
    std::int16_t saveType;       // CPictSaveType
    std::int16_t pngOptions[2];  // written as 0 and 6
};
