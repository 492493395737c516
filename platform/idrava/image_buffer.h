// Internal helpers shared by the operations: making images, handing them to
// a target descriptor, and reading and writing single pixels of any depth.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpict_info.h"  // for CPICT_INFO

namespace idrava {

// Widest and highest image the library makes or reads.
constexpr std::int32_t kMaxSide = 65535;
// Most bytes of pixels in one image.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 31;

// Geometry check for an image about to be made: kIdravaOk,
// kIdravaBadParameter (side <= 0), kIdravaBadDepth or kIdravaTooLarge.
int checkNewGeometry(std::int64_t width, std::int64_t height, int bitsPerPixel);

// A new image with template's non-pixel fields (resolutions, file name,
// save settings), the given geometry, zeroed pixels and no palette.
int makeImage(const CPICT_INFO& templ, std::int32_t width, std::int32_t height, int bitsPerPixel,
              CPICT_INFO& out);
// The same for a caller that writes every pixel of every row: only the
// bytes past each row's last whole byte of pixels are zeroed (the padding,
// and a partly used last byte, which single-pixel writes keep), so that a
// page image is not filled twice.
int makeImageToFill(const CPICT_INFO& templ, std::int32_t width, std::int32_t height, int bitsPerPixel,
                    CPICT_INFO& out);
// Zeroes the bytes of each row of image past its last whole byte of pixels.
void clearRowEnds(const CPICT_INFO& image);
// Copies source's palette into image (image has none yet).
int copyPalette(const CPICT_INFO& source, CPICT_INFO& image);
// Gives image a palette of count entries, zeroed.
int allocatePalette(CPICT_INFO& image, int count);
// Releases target's pixels and palette and moves made into target; made is emptied.
void replaceImage(CPICT_INFO& target, CPICT_INFO& made);
// The same for an image read from outside (a file or a DIB): only pixels,
// palette, geometry and resolutions move; target keeps its file name, page
// choice, save settings and measured resolution.
void replacePixels(CPICT_INFO& target, CPICT_INFO& made);

inline std::uint8_t* rowOf(const CPICT_INFO& image, std::int32_t y) {
    return image.bits + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow;
}

// Pixel values: 1-bit 1 = black; 4- and 8-bit the index or gray level;
// 24-bit blue | green << 8 | red << 16.
inline std::uint32_t pixelAt(const std::uint8_t* row, std::int32_t x, int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: {
        const std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    }
    }
}

inline void setPixel(std::uint8_t* row, std::int32_t x, int bitsPerPixel, std::uint32_t value) {
    switch (bitsPerPixel) {
    case 1: {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = value ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
        break;
    }
    case 4: {
        std::uint8_t& b = row[x >> 1];
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                    : static_cast<std::uint8_t>((b & 0x0F) | ((value & 0x0F) << 4));
        break;
    }
    case 8: row[x] = static_cast<std::uint8_t>(value); break;
    default: {
        std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value >> 16);
        break;
    }
    }
}

inline std::uint8_t luminance(unsigned red, unsigned green, unsigned blue) {
    return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// Gray level (0 black, 255 white) of a pixel value of image's depth.
std::uint8_t grayOf(const CPICT_INFO& image, std::uint32_t value);
// Colour (blue | green << 8 | red << 16) of a pixel value of image's depth.
std::uint32_t colourOf(const CPICT_INFO& image, std::uint32_t value);
// Colour (as colourOf) of palette entry index; 0 past the palette. Also of
// a 1-bit image still holding the palette of its file.
std::uint32_t paletteColour(const CPICT_INFO& image, std::uint32_t index);
// The value that reads as white in image: 0 for 1-bit, 255 gray, 0xFFFFFF
// colour, the lightest palette entry for palette images.
std::uint32_t whiteValue(const CPICT_INFO& image);

}  // namespace idrava
