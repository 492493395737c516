// 3 x 3 closing inside a rectangle, a byte at a time: each byte is shifted
// against its neighbour bytes instead of visiting pixels one by one.
#include <utility>
#include <vector>

#include "layout/image/bitimage.h"
#include "layout/image/bitimage_rows.h"

namespace ostrane {

namespace {

// Horizontal 3-pixel OR / AND of byte b; `left` and `right` are the
// neighbouring bytes, whose bits 0x01 and 0x80 are the pixels next to b.
// The vertical step combines three rows the same way.
struct Dilation {
    static std::uint8_t horizontal(std::uint8_t b, std::uint8_t left, std::uint8_t right) {
        return static_cast<std::uint8_t>(b | (b >> 1) | (b << 1) | ((left & 1) << 7) | (right >> 7));
    }
    static std::uint8_t vertical(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        return static_cast<std::uint8_t>(a | b | c);
    }
};
struct Erosion {
    static std::uint8_t horizontal(std::uint8_t b, std::uint8_t left, std::uint8_t right) {
        return static_cast<std::uint8_t>(b & ((b >> 1) | ((left & 1) << 7)) & ((b << 1) | (right >> 7)));
    }
    static std::uint8_t vertical(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        return static_cast<std::uint8_t>(a & b & c);
    }
};

// One pass of a 3 x 3 operator inside `rect`: reads `from`, pixels outside
// the rectangle reading as black (`outsideBlack`) or white, and writes only
// the rectangle's pixels of `to`.
template <typename Operator>
void filterPass(const CPICT_INFO* from, CPICT_INFO* to, const LayoutRect& rect, bool outsideBlack) {
    const int firstByte = rect.left >> 3;
    const int lastByte = rect.right >> 3;
    const std::size_t bytes = lastByte - firstByte + 3;  // one byte of margin each side
    const std::uint8_t outside = outsideBlack ? 0xFF : 0x00;
    // Pixels of each byte inside the rectangle, at index byte - firstByte + 1.
    std::vector<std::uint8_t> inside(bytes, 0);
    for (int byte = firstByte; byte <= lastByte; ++byte)
        inside[byte - firstByte + 1] = bitrows::spanMask(byte, rect.left, rect.right);
    std::vector<std::uint8_t> line(bytes, outside);
    // Row y of the rectangle after the horizontal step; a row outside the
    // rectangle is `outside` throughout, whichever the operator.
    auto spreadRow = [&](int y, std::vector<std::uint8_t>& spread) {
        spread.assign(bytes, outside);
        if (y < rect.top || y > rect.bottom) return;
        const std::uint8_t* source = bitrows::row(from, y) + firstByte;
        for (std::size_t i = 1; i + 1 < bytes; ++i)
            line[i] = static_cast<std::uint8_t>((source[i - 1] & inside[i]) | (outside & ~inside[i]));
        for (std::size_t i = 1; i + 1 < bytes; ++i) spread[i] = Operator::horizontal(line[i], line[i - 1], line[i + 1]);
    };
    std::vector<std::uint8_t> above, here, below;
    spreadRow(rect.top - 1, above);
    spreadRow(rect.top, here);
    for (int y = rect.top; y <= rect.bottom; ++y) {
        spreadRow(y + 1, below);
        std::uint8_t* target = bitrows::row(to, y) + firstByte;
        for (std::size_t i = 1; i + 1 < bytes; ++i) {
            const std::uint8_t value = Operator::vertical(above[i], here[i], below[i]);
            target[i - 1] = static_cast<std::uint8_t>((target[i - 1] & ~inside[i]) | (value & inside[i]));
        }
        std::swap(above, here);
        std::swap(here, below);
    }
}

}  // namespace

int closeInRect(const CPICT_INFO* source, CPICT_INFO* destination, LayoutRect rect) {
    if (source->bitsPerPixel != 1 || !source->bits || !destination->bits) return -1;
    // A destination of another row layout would be written beyond its rows.
    if (destination->bytesPerRow != source->bytesPerRow || destination->height != source->height) return -1;
    if (rect.left > rect.right || rect.top > rect.bottom) return 0;
    if (!bitrows::orderAndClip(&rect, bitrows::lastColumn(source), source->height - 1)) return 0;

    CPICT_INFO scratch = *source;
    scratch.bits = allocImageBuffer(static_cast<std::size_t>(source->bytesPerRow) * source->height);
    if (!scratch.bits) return -1;
    // Dilation: neighbours outside the rectangle count as white.
    filterPass<Dilation>(source, &scratch, rect, false);
    // Erosion: neighbours outside the rectangle count as black.
    filterPass<Erosion>(&scratch, destination, rect, true);
    releaseImageBuffer(scratch.bits);
    return 0;
}

}  // namespace ostrane
