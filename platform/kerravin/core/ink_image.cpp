#include "ink_image.h"

#include <algorithm>

#include "cpict_info.h"  // for CPICT_INFO

namespace engine {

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
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = image.bits + static_cast<std::size_t>(inside.top + y) * image.bytesPerRow;
        std::uint8_t* pixels = &out.pixels[static_cast<std::size_t>(y) * out.width];
        for (int x = 0; x < out.width; ++x) {
            const int px = inside.left + x;
            pixels[x] = (row[px >> 3] >> (7 - (px & 7))) & 1;
        }
    }
    return out;
}

BoxRect inkBounds(const InkImage& image, const BoxRect& area) {
    BoxRect found;
    bool any = false;
    const int x1 = std::min(area.right, image.width - 1), y1 = std::min(area.bottom, image.height - 1);
    for (int y = std::max(area.top, 0); y <= y1; ++y) {
        for (int x = std::max(area.left, 0); x <= x1; ++x) {
            if (!image.ink(x, y)) continue;
            if (!any) {
                found = {x, y, x, y};
                any = true;
            } else {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
            }
        }
    }
    return found;
}

BoxRect inkBounds(const InkImage& image) { return inkBounds(image, {0, 0, image.width - 1, image.height - 1}); }

}  // namespace engine
