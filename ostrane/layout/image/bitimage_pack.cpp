// Conversions between 1-bit images and byte images (one byte per pixel,
// non-zero black, rows exactly as wide as the image) for the steps that read
// pixels one by one.
#include "layout/image/bitimage.h"
#include "records/rect.h"  // for widthOf, heightOf
#include "records/status.h"  // for kOutOfMemory
#include "layout/image/bitimage_rows.h"

namespace ostrane {

int unpackBitsToBytes(const CPICT_INFO* image, LayoutRect rect, CPICT_INFO* bytes) {
    // Every edge is kept inside the image, so a rectangle beyond it reads no foreign byte.
    if (!bitrows::orderAndClip(&rect, bitrows::lastColumn(image), image->height - 1)) return 1;
    const int width = widthOf(rect);
    const int height = heightOf(rect);
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(width) * height);
    if (!bits) return kOutOfMemory;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bitrows::row(image, rect.top + y);
        std::uint8_t* to = bits + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const int column = rect.left + x;
            to[x] = static_cast<std::uint8_t>(from[column >> 3] & (0x80u >> (column & 7)));
        }
    }
    *bytes = describeImage(*image, bits, width, width, height, 8);
    return 1;
}

int packBytesToBits(const CPICT_INFO* bytes, LayoutRect rect, CPICT_INFO* image) {
    // Every edge is kept inside the image, so a rectangle beyond it reads no foreign byte.
    if (!bitrows::orderAndClip(&rect, bytes->bytesPerRow - 1, bytes->height - 1)) return 1;
    const int width = widthOf(rect);
    const int height = heightOf(rect);
    const int bytesPerRow = ((width / 8 + 1) + 3) / 4 * 4;
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytesPerRow) * height);
    if (!bits) return kOutOfMemory;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bytes->bits + static_cast<std::ptrdiff_t>(rect.top + y) * bytes->bytesPerRow;
        std::uint8_t* to = bits + static_cast<std::ptrdiff_t>(y) * bytesPerRow;
        for (int x = 0; x < width; ++x)
            if (from[rect.left + x]) to[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
    *image = describeImage(*bytes, bits, 8 * bytesPerRow, bytesPerRow, height, 1);
    return 1;
}

}  // namespace ostrane
