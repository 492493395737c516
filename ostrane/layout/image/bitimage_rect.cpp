// Clearing, filling, copying and masking rectangles of 1-bit images: the
// first and last byte of each row through edge masks, whole bytes between.
#include "layout/image/bitimage.h"

#include "layout/image/bitimage_rows.h"

namespace ostrane {

namespace {

// Applies `write(byte, mask)` to every byte of the rectangle's rows, with the
// mask of the rectangle's pixels in that byte.
template <typename Write>
void forEachSpanByte(const LayoutRect& rect, Write write) {
    const int firstByte = rect.left >> 3;
    const int lastByte = rect.right >> 3;
    for (int y = rect.top; y <= rect.bottom; ++y) {
        for (int byte = firstByte; byte <= lastByte; ++byte)
            write(y, byte, bitrows::spanMask(byte, rect.left, rect.right));
    }
}

bool clipToRows(const CPICT_INFO* image, LayoutRect* rect) {
    return image && image->bits && bitrows::orderAndClip(rect, bitrows::lastColumn(image), image->height - 1);
}

}  // namespace

void clearImageRect(CPICT_INFO* image, LayoutRect rect) {
    if (!clipToRows(image, &rect)) return;
    forEachSpanByte(rect, [&](int y, int byte, std::uint8_t mask) { bitrows::row(image, y)[byte] &= ~mask; });
}

void fillImageRect(CPICT_INFO* image, LayoutRect rect) {
    if (!clipToRows(image, &rect)) return;
    forEachSpanByte(rect, [&](int y, int byte, std::uint8_t mask) { bitrows::row(image, y)[byte] |= mask; });
}

void copyImageRect(const CPICT_INFO* source, LayoutRect rect, CPICT_INFO* destination) {
    if (!source || !source->bits || !destination || !destination->bits) return;
    // The destination shares the source's row layout; its own height bounds the rows too.
    const int maxY = std::min(source->height, destination->height) - 1;
    if (!bitrows::orderAndClip(&rect, source->width - 1, maxY)) return;
    forEachSpanByte(rect, [&](int y, int byte, std::uint8_t mask) {
        std::uint8_t& target = bitrows::row(destination, y)[byte];
        target = static_cast<std::uint8_t>((target & ~mask) | (bitrows::row(source, y)[byte] & mask));
    });
}

int maskImageInRect(const CPICT_INFO* mask, CPICT_INFO* destination, LayoutRect rect) {
    if (mask->width != destination->width || mask->height != destination->height) return -1;
    // Only the columns strictly between the edges are masked; the rows and
    // columns are kept inside the image so that no byte beyond it is touched.
    const int left = std::max<std::int32_t>(rect.left + 1, 0);
    const int right = std::min<int>(rect.right - 1, bitrows::lastColumn(destination));
    const int top = std::max<std::int32_t>(rect.top, 0);
    const int bottom = std::min<int>(rect.bottom, destination->height - 1);
    if (left > right || top > bottom || !mask->bits || !destination->bits) return 0;
    forEachSpanByte(LayoutRect{left, top, right, bottom}, [&](int y, int byte, std::uint8_t span) {
        std::uint8_t& target = bitrows::row(destination, y)[byte];
        target &= static_cast<std::uint8_t>(~span | bitrows::row(mask, y)[byte]);
    });
    return 0;
}

}  // namespace ostrane
