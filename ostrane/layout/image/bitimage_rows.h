// Byte-level helpers for 1-bit rows shared by the bitimage_*.cpp files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "cpict_info.h"      // for CPICT_INFO
#include "layout/layout_context.h"  // for LayoutRect

namespace ostrane::bitrows {

// Mask of the pixels x..7 of a byte (x = 0 is the most significant bit).
constexpr std::uint8_t fromPixel(int x) { return static_cast<std::uint8_t>(0xFFu >> x); }
// Mask of the pixels 0..x of a byte.
constexpr std::uint8_t toPixel(int x) { return static_cast<std::uint8_t>(0xFFu << (7 - x)); }

// Black pixels of each byte value, by table: without a processor flag for
// it, std::popcount is a library call.
inline constexpr std::array<std::uint8_t, 256> kBlackInByte = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int bit = 0; bit < 8; ++bit) table[b] = static_cast<std::uint8_t>(table[b] + ((b >> bit) & 1));
    return table;
}();

inline std::uint8_t* row(const CPICT_INFO* image, int y) {
    return image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
}

inline bool pixel(const CPICT_INFO* image, int x, int y) {
    return (row(image, y)[x >> 3] & (0x80u >> (x & 7))) != 0;
}

// Pixel mask of byte `byte` for the inclusive column span left..right.
inline std::uint8_t spanMask(int byte, int left, int right) {
    if (byte < (left >> 3) || byte > (right >> 3)) return 0;
    std::uint8_t mask = 0xFF;
    if (byte == (left >> 3)) mask &= fromPixel(left & 7);
    if (byte == (right >> 3)) mask &= toPixel(right & 7);
    return mask;
}

// Swaps the edges into order, then clips them to 0..maxX and 0..maxY.
// Returns false when nothing of the image is left to address.
inline bool orderAndClip(LayoutRect* rect, int maxX, int maxY) {
    if (maxX < 0 || maxY < 0) return false;
    if (rect->left > rect->right) std::swap(rect->left, rect->right);
    if (rect->top > rect->bottom) std::swap(rect->top, rect->bottom);
    rect->left = std::clamp<std::int32_t>(rect->left, 0, maxX);
    rect->right = std::clamp<std::int32_t>(rect->right, 0, maxX);
    rect->top = std::clamp<std::int32_t>(rect->top, 0, maxY);
    rect->bottom = std::clamp<std::int32_t>(rect->bottom, 0, maxY);
    return true;
}

inline int lastColumn(const CPICT_INFO* image) { return 8 * image->bytesPerRow - 1; }

}  // namespace ostrane::bitrows
