#include "source_page.h"

#include <algorithm>
#include <cstring>

#include "cpict_info.h"  // for CPICT_INFO

namespace engine {
namespace {

const CPICT_INFO* registeredGray = nullptr;

bool isGrayPage(const CPICT_INFO* image) {
    return image && image->bits && image->bitsPerPixel == 8 && image->paletteCount == 0 && image->width > 0 &&
           image->height > 0 && image->bytesPerRow >= image->width;
}

}  // namespace

void setSourcePage(const CPICT_INFO* gray) { registeredGray = isGrayPage(gray) ? gray : nullptr; }

GrayImage cropSource(const CPICT_INFO& binary, const BoxRect& box, BoxRect* clipped) {
    const CPICT_INFO* gray = registeredGray;
    if (!gray || gray->width != binary.width || gray->height != binary.height) return {};
    const BoxRect inside{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, gray->width - 1),
                         std::min(box.bottom, gray->height - 1)};
    if (inside.isEmpty()) return {};
    if (clipped) *clipped = inside;
    GrayImage out{inside.width(), inside.height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width],
                    gray->bits + static_cast<std::size_t>(inside.top + y) * gray->bytesPerRow + inside.left,
                    static_cast<std::size_t>(out.width));
    return out;
}

}  // namespace engine
