// Letter and background colour of a rectangle of a colour or gray page,
// classified pixel by pixel by the page's 1-bit image.
#include <algorithm>
#include <array>
#include <cstdint>

#include "bezzolt.h"

namespace {

constexpr int kBadParameter = -130;
constexpr int kBadDepth = -131;

bool maskIsBlack(const CPICT_INFO* mask, int x, int y) {
    const std::uint8_t byte = mask->bits[static_cast<std::ptrdiff_t>(y) * mask->bytesPerRow + x / 8];
    return (byte & (0x80 >> (x % 8))) != 0;
}

// Sums and counts of one class of pixels.
struct ColourTally {
    std::array<std::uint64_t, 3> sums{};
    std::array<std::uint32_t, 256> values{};
    std::uint64_t count = 0;
};

void tallyPixel(const CPICT_INFO* image, int x, int y, ColourTally& tally) {
    const std::uint8_t* row = image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
    if (image->bitsPerPixel == 24) {
        for (int c = 0; c < 3; ++c) tally.sums[c] += row[3 * x + c];
    } else {
        ++tally.values[row[x]];
    }
    ++tally.count;
}

// The colour of a class; `fallback` fills a class without pixels.
void colourOf(const CPICT_INFO* image, const ColourTally& tally, std::uint8_t fallback, std::uint8_t bytes[3],
              int& value) {
    value = 0;
    if (tally.count == 0) {
        std::fill(bytes, bytes + 3, fallback);
        if (image->bitsPerPixel == 8) value = fallback;
        return;
    }
    if (image->bitsPerPixel == 24) {
        for (int c = 0; c < 3; ++c) bytes[c] = static_cast<std::uint8_t>(tally.sums[c] / tally.count);
        return;
    }
    value = static_cast<int>(std::max_element(tally.values.begin(), tally.values.end()) - tally.values.begin());
    if (image->palette != nullptr && value < image->paletteCount) {
        // Palette entries hold red, green, blue as 16-bit components.
        const std::uint16_t* entry = image->palette + 3 * value;
        for (int c = 0; c < 3; ++c) bytes[c] = static_cast<std::uint8_t>(entry[2 - c] >> 8);
    } else {
        std::fill(bytes, bytes + 3, static_cast<std::uint8_t>(value));
    }
}

}  // namespace

extern "C" int MIGetLetterBackgroundColorFromCPICT(const CPICT_INFO* image, const CPICT_INFO* mask,
                                                   const RECT* rect, MILetterBackgroundColor* colours) {
    if (image == nullptr || mask == nullptr || rect == nullptr || colours == nullptr || image->bits == nullptr ||
        mask->bits == nullptr || mask->bitsPerPixel != 1) {
        return kBadParameter;
    }
    if (image->bitsPerPixel != 8 && image->bitsPerPixel != 24) return kBadDepth;
    const int right = std::min<long>({rect->right, image->width - 1L, mask->width - 1L, 8L * mask->bytesPerRow - 1});
    const int bottom = std::min<long>({rect->bottom, image->height - 1L, mask->height - 1L});
    const int left = std::max<long>(rect->left, 0);
    const int top = std::max<long>(rect->top, 0);
    ColourTally letters, background;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) tallyPixel(image, x, y, maskIsBlack(mask, x, y) ? letters : background);
    }
    colourOf(image, letters, 0, colours->letter, colours->letterValue);
    colourOf(image, background, 255, colours->background, colours->backgroundValue);
    return letters.count + background.count > 0 ? 1 : 0;
}
