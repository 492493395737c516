#include "source_page.h"

#include <algorithm>
#include <cstring>

#include "cpict_info.h"  // for CPICT_INFO
#include "ink_image.h"   // for cropInk

namespace engine {
namespace {

const CPICT_INFO* registeredGray = nullptr;

bool isGrayPage(const CPICT_INFO* image) {
    return image && image->bits && image->bitsPerPixel == 8 && image->paletteCount == 0 && image->width > 0 &&
           image->height > 0 && image->bytesPerRow >= image->width;
}

// Whether the 1-bit page's ink lies on the light pixels of the gray cut: the
// layout turned a white-on-black area of the scan black-on-white, and the
// reading must see the gray pixels the same way round.
bool isReverseVideo(const GrayImage& gray, const InkImage& ink) {
    if (ink.width != gray.width || ink.height != gray.height) return false;
    std::uint64_t inkSum = 0, paperSum = 0;
    std::size_t inkCount = 0;
    for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
        if (ink.pixels[i] != 0) {
            inkSum += gray.pixels[i];
            ++inkCount;
        } else {
            paperSum += gray.pixels[i];
        }
    }
    const std::size_t paperCount = gray.pixels.size() - inkCount;
    if (inkCount == 0 || paperCount == 0) return false;
    return inkSum * paperCount > paperSum * inkCount;
}

void invert(GrayImage& gray) {
    for (std::uint8_t& value : gray.pixels) value = static_cast<std::uint8_t>(255 - value);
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
    if (isReverseVideo(out, cropInk(binary, inside))) invert(out);
    return out;
}

}  // namespace engine
