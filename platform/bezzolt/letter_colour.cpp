// Letter and background colour of a rectangle of a colour or gray page,
// classified pixel by pixel by the page's 1-bit image, and the dominant ink
// colour of a character box.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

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

// A pixel as red, green and blue.
struct Rgb {
    int r, g, b;
    int lightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

Rgb pixelAt(const CPICT_INFO* image, int x, int y) {
    const std::uint8_t* row = image->bits + static_cast<std::ptrdiff_t>(y) * image->bytesPerRow;
    if (image->bitsPerPixel == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    const int value = row[x];
    if (image->palette != nullptr && value < image->paletteCount) {
        // Palette entries hold red, green, blue as 16-bit components.
        const std::uint16_t* entry = image->palette + 3 * value;
        return {entry[0] >> 8, entry[1] >> 8, entry[2] >> 8};
    }
    return {value, value, value};
}

// Below this spread of lightness a box is flat: no ink stands out.
constexpr int kMinInkContrast = 48;
// A flat box darker than this is ink throughout.
constexpr int kFlatInkLightness = 128;
// Ink colours are counted in steps of this many levels per component.
constexpr int kColourStep = 32;
constexpr int kStepsPerComponent = 256 / kColourStep;

int colourBin(const Rgb& c) {
    return (c.r / kColourStep * kStepsPerComponent + c.g / kColourStep) * kStepsPerComponent + c.b / kColourStep;
}

}  // namespace

extern "C" int MIGetLetterColorFromCPICT(const CPICT_INFO* image, const CPICT_INFO* mask, const RECT* rect,
                                         MILetterColor* colour) {
    if (image == nullptr || rect == nullptr || colour == nullptr || image->bits == nullptr ||
        (mask != nullptr && (mask->bits == nullptr || mask->bitsPerPixel != 1))) {
        return kBadParameter;
    }
    std::fill(colour->values, colour->values + 3, std::uint16_t{0});
    if (image->bitsPerPixel == 1) return 1;
    if (image->bitsPerPixel != 8 && image->bitsPerPixel != 24) return kBadDepth;
    long right = std::min<long>(rect->right, image->width - 1L);
    long bottom = std::min<long>(rect->bottom, image->height - 1L);
    if (mask != nullptr) {
        right = std::min<long>({right, mask->width - 1L, 8L * mask->bytesPerRow - 1});
        bottom = std::min<long>(bottom, mask->height - 1L);
    }
    const int left = std::max<long>(rect->left, 0), top = std::max<long>(rect->top, 0);
    if (left > right || top > bottom) return 0;
    int darkest = 255, lightest = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const int l = pixelAt(image, x, y).lightness();
            darkest = std::min(darkest, l);
            lightest = std::max(lightest, l);
        }
    // A flat box is all ink when dark (a ruled line's own rectangle), else blank.
    const bool flat = mask == nullptr && lightest - darkest < kMinInkContrast;
    if (flat && lightest >= kFlatInkLightness) return 0;
    const int middle = flat ? 256 : (darkest + lightest) / 2;
    std::array<std::uint32_t, kStepsPerComponent * kStepsPerComponent * kStepsPerComponent> counts{};
    std::vector<Rgb> ink;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const Rgb c = pixelAt(image, x, y);
            if (mask != nullptr ? !maskIsBlack(mask, x, y) : c.lightness() >= middle) continue;
            ++counts[colourBin(c)];
            ink.push_back(c);
        }
    if (ink.empty()) return 0;
    const int dominant = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    long sums[3] = {0, 0, 0};
    for (const Rgb& c : ink) {
        if (colourBin(c) != dominant) continue;
        sums[0] += c.r, sums[1] += c.g, sums[2] += c.b;
    }
    for (int i = 0; i < 3; ++i) colour->values[i] = static_cast<std::uint16_t>(sums[i] / counts[dominant]);
    return 1;
}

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
