#include "ink_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "cpict_info.h"  // for CPICT_INFO

namespace engine {
namespace {

// Each byte of a 1-bit row as its eight pixels, one byte each (1 = ink),
// leftmost pixel (the high bit) first in memory.
constexpr std::array<std::uint64_t, 256> kPixelsOfByte = [] {
    std::array<std::uint64_t, 256> pixels{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (0x80 >> bit)) pixels[byte] |= std::uint64_t{1} << (8 * bit);
    return pixels;
}();

}  // namespace

BoxRect BoxRect::united(const BoxRect& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

bool isReadableBinaryImage(const CPICT_INFO* image) {
    return image && image->bits && image->bitsPerPixel == 1 && image->bytesPerRow > 0 && image->height > 0;
}

InkImage cropInk(const CPICT_INFO& image, const BoxRect& box, BoxRect* clipped) {
    // The usable width of a 1-bit image is the whole row, as the layout reads it.
    const BoxRect inside{std::max(box.left, 0), std::max(box.top, 0),
                         std::min(box.right, image.bytesPerRow * 8 - 1), std::min(box.bottom, image.height - 1)};
    if (clipped) *clipped = inside;
    if (!isReadableBinaryImage(&image) || inside.isEmpty()) return {};
    InkImage out(inside.width(), inside.height());
    // Eight pixels at a time from the two bytes they straddle; the last
    // byte of a row has no next one, so the pixels from it on go one by one.
    const int shift = inside.left & 7;
    const int whole = std::max(0, std::min(out.width, (image.bytesPerRow - 1) * 8 - inside.left) / 8 * 8);
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = image.bits + static_cast<std::size_t>(inside.top + y) * image.bytesPerRow;
        std::uint8_t* pixels = &out.pixels[static_cast<std::size_t>(y) * out.width];
        const std::uint8_t* source = row + (inside.left >> 3);
        for (int x = 0; x < whole; x += 8, ++source) {
            const unsigned pair = unsigned{source[0]} << 8 | source[1];
            const std::uint64_t eight = kPixelsOfByte[(pair >> (8 - shift)) & 0xFF];
            std::memcpy(pixels + x, &eight, sizeof eight);
        }
        for (int x = whole; x < out.width; ++x) {
            const int px = inside.left + x;
            pixels[x] = (row[px >> 3] >> (7 - (px & 7))) & 1;
        }
    }
    return out;
}

BoxRect inkBounds(const InkImage& image, const BoxRect& area) {
    BoxRect found;
    const int x0 = std::max(area.left, 0), x1 = std::min(area.right, image.width - 1);
    const int y1 = std::min(area.bottom, image.height - 1);
    if (x0 > x1) return found;
    for (int y = std::max(area.top, 0); y <= y1; ++y) {
        // Each row's first and last ink: nothing between them can widen the bounds.
        const std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        const std::uint8_t* first = std::find_if(row + x0, row + x1 + 1, [](std::uint8_t pixel) { return pixel != 0; });
        if (first == row + x1 + 1) continue;
        const int left = static_cast<int>(first - row);
        int right = x1;
        while (row[right] == 0) --right;
        if (found.isEmpty()) {
            found = {left, y, right, y};
        } else {
            found.left = std::min(found.left, left);
            found.right = std::max(found.right, right);
            found.bottom = y;
        }
    }
    return found;
}

BoxRect inkBounds(const InkImage& image) { return inkBounds(image, {0, 0, image.width - 1, image.height - 1}); }

}  // namespace engine
