#include "source_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "cpict_info.h"  // for CPICT_INFO
#include "ink_image.h"   // for cropInk

namespace engine {
namespace {

const CPICT_INFO* registeredGray = nullptr;
double registeredEnlargement = 1.0;

bool isGrayPage(const CPICT_INFO* image) {
    return image && image->bits && image->bitsPerPixel == 8 && image->paletteCount == 0 && image->width > 0 &&
           image->height > 0 && image->bytesPerRow >= image->width;
}

// Mean gray under the 1-bit page's ink and around it; nothing when the cut
// holds no ink or nothing but ink.
struct InkAndGround {
    double ink, ground;
};

std::optional<InkAndGround> meanGrays(const GrayImage& gray, const InkImage& ink) {
    if (ink.width != gray.width || ink.height != gray.height) return std::nullopt;
    std::uint64_t inkSum = 0, groundSum = 0;
    std::size_t inkCount = 0;
    for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
        if (ink.pixels[i] != 0) {
            inkSum += gray.pixels[i];
            ++inkCount;
        } else {
            groundSum += gray.pixels[i];
        }
    }
    const std::size_t groundCount = gray.pixels.size() - inkCount;
    if (inkCount == 0 || groundCount == 0) return std::nullopt;
    return InkAndGround{static_cast<double>(inkSum) / inkCount, static_cast<double>(groundSum) / groundCount};
}

// Whether the 1-bit page's ink lies on the light pixels of the gray cut: the
// layout turned a white-on-black area of the scan black-on-white, and the
// reading must see the gray pixels the same way round.
bool isReverseVideo(const GrayImage& gray, const InkImage& ink) {
    const auto means = meanGrays(gray, ink);
    return means && means->ink > means->ground;
}

// Printed text stands 75 to 190 gray levels off its ground on the scans we
// read; uneven light and scanner noise that a binarisation took for ink, 30
// or less.
constexpr double kFaintestInk = 40.0;

GrayImage cutOf(const CPICT_INFO& gray, const BoxRect& inside) {
    GrayImage out{inside.width(), inside.height(), {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[static_cast<std::size_t>(y) * out.width],
                    gray.bits + static_cast<std::size_t>(inside.top + y) * gray.bytesPerRow + inside.left,
                    static_cast<std::size_t>(out.width));
    return out;
}

const CPICT_INFO* sourceOf(const CPICT_INFO& binary) {
    const CPICT_INFO* gray = registeredGray;
    return gray && gray->width == binary.width && gray->height == binary.height ? gray : nullptr;
}

BoxRect insidePage(const CPICT_INFO& page, const BoxRect& box) {
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, page.width - 1),
            std::min(box.bottom, page.height - 1)};
}

void invert(GrayImage& gray) {
    for (std::uint8_t& value : gray.pixels) value = static_cast<std::uint8_t>(255 - value);
}

}  // namespace

void setSourcePage(const CPICT_INFO* gray, double enlargement) {
    registeredGray = isGrayPage(gray) ? gray : nullptr;
    registeredEnlargement = std::isfinite(enlargement) && enlargement > 1.0 ? enlargement : 1.0;
}

double sourceEnlargement() { return registeredEnlargement; }

GrayImage cropSource(const CPICT_INFO& binary, const BoxRect& box, BoxRect* clipped) {
    const CPICT_INFO* gray = sourceOf(binary);
    if (!gray) return {};
    const BoxRect inside = insidePage(*gray, box);
    if (inside.isEmpty()) return {};
    if (clipped) *clipped = inside;
    GrayImage out = cutOf(*gray, inside);
    if (isReverseVideo(out, cropInk(binary, inside))) invert(out);
    return out;
}

bool isFaintInk(const CPICT_INFO& binary, const BoxRect& box) {
    const CPICT_INFO* gray = sourceOf(binary);
    if (!gray) return false;
    const BoxRect inside = insidePage(*gray, box);
    if (inside.isEmpty()) return false;
    const auto means = meanGrays(cutOf(*gray, inside), cropInk(binary, inside));
    return means && std::abs(means->ground - means->ink) < kFaintestInk;
}

}  // namespace engine
