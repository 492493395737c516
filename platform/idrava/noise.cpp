// Noise reduction in place: isolated dots off 1-bit images, a 3x3 median
// over gray and colour images.
#include <algorithm>
#include <array>

#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

bool blackAt(const CPICT_INFO& image, std::int32_t x, std::int32_t y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    return pixelAt(rowOf(image, y), x, 1) != 0;
}

bool isolated(const CPICT_INFO& image, std::int32_t x, std::int32_t y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && blackAt(image, x + dx, y + dy)) return false;
    return true;
}

// Median of each channel over the 3x3 neighbourhood, edges repeated.
std::uint32_t median3x3(const CPICT_INFO& image, std::int32_t x, std::int32_t y) {
    const int channels = image.bitsPerPixel == 24 ? 3 : 1;
    std::uint32_t out = 0;
    for (int c = 0; c < channels; ++c) {
        std::array<std::uint8_t, 9> values{};
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::int32_t sx = std::clamp(x + dx, 0, image.width - 1);
                const std::int32_t sy = std::clamp(y + dy, 0, image.height - 1);
                values[n++] = static_cast<std::uint8_t>(pixelAt(rowOf(image, sy), sx, image.bitsPerPixel) >> (8 * c));
            }
        std::nth_element(values.begin(), values.begin() + 4, values.end());
        out |= static_cast<std::uint32_t>(values[4]) << (8 * c);
    }
    return out;
}

}  // namespace

int MIAutoNoiseReduction(CPICT_INFO* info) {
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    if (info->bitsPerPixel == 1) {
        // An isolated dot has no black neighbour, so removing one never
        // changes whether another is isolated: one pass in any order will do.
        for (std::int32_t y = 0; y < info->height; ++y)
            for (std::int32_t x = 0; x < info->width; ++x)
                if (blackAt(*info, x, y) && isolated(*info, x, y)) setPixel(rowOf(*info, y), x, 1, 0);
        return kIdravaOk;
    }
    if (info->paletteCount > 0 || info->bitsPerPixel == 4) return kIdravaBadDepth;
    CPICT_INFO made{};
    const int result = makeImage(*info, info->width, info->height, info->bitsPerPixel, made);
    if (result != kIdravaOk) return result;
    for (std::int32_t y = 0; y < info->height; ++y)
        for (std::int32_t x = 0; x < info->width; ++x) setPixel(rowOf(made, y), x, info->bitsPerPixel, median3x3(*info, x, y));
    replaceImage(*info, made);
    return kIdravaOk;
}
