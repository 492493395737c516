// Conversions between depths: to gray, to colour, to 1-bit and the
// reduction of 24-bit colour to an 8-bit palette.
#include <array>
#include <cstdlib>

#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

// Levels of the fixed palette of the 24-bit to 8-bit reduction; green gets
// the most because the eye tells green shades apart best.
constexpr int kRedLevels = 6;
// The product of the three level counts is the palette size and must stay within 256: 6 * 7 * 6 is
// 252, while a second channel with 7 levels would already need 294.
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;

// An 8-bit image without a palette holds gray levels directly; with a palette its bytes are only
// indices.
bool isGray(const CPICT_INFO& image) { return image.bitsPerPixel == 8 && image.paletteCount == 0; }

// Every pixel of source mapped through pixelMap into a new image of depth
// bitsPerPixel, which takes target's place. A source of at most 8 bits has
// at most 256 values: pixelMap is worked out once for each, and the common
// maps from 8 bits (to 8, 24 and 1 bit) go byte by byte.
template <typename PixelMap>
int convertPixels(const CPICT_INFO* source, CPICT_INFO* target, int bitsPerPixel, PixelMap pixelMap) {
    // Callers have already checked source and target. The result grows in a separate descriptor
    // and takes target's place only after the last source pixel is read, so a failed allocation
    // leaves target as it was.
    CPICT_INFO made{};
    const int result = makeImageToFill(*source, source->width, source->height, bitsPerPixel, made);
    if (result != kIdravaOk) return result;
    const int sourceBits = source->bitsPerPixel;
    // After the parameter check, more than 8 bits can only mean 24. A table of all 24-bit values
    // would be far too large, so the map runs once per pixel here.
    if (sourceBits > 8) {
        for (std::int32_t y = 0; y < source->height; ++y) {
            const std::uint8_t* src = rowOf(*source, y);
            std::uint8_t* dst = rowOf(made, y);
            if (bitsPerPixel == 8) {
                for (std::int32_t x = 0; x < source->width; ++x)
                    dst[x] = static_cast<std::uint8_t>(pixelMap(pixelAt(src, x, 24)));
            } else {
                for (std::int32_t x = 0; x < source->width; ++x)
                    setPixel(dst, x, bitsPerPixel, pixelMap(pixelAt(src, x, sourceBits)));
            }
        }
        replaceImage(*target, made);
        return kIdravaOk;
    }
    // Depths 1, 4 and 8 fill 2, 16 or 256 entries; the rest stay zero and are not reached, since a
    // pixel cannot exceed its depth.
    std::array<std::uint32_t, 256> mapped{};
    for (std::uint32_t v = 0; v < (1u << sourceBits); ++v) mapped[v] = pixelMap(v);
    for (std::int32_t y = 0; y < source->height; ++y) {
        const std::uint8_t* src = rowOf(*source, y);
        std::uint8_t* dst = rowOf(made, y);
        std::int32_t x = 0;
        if (sourceBits == 8 && bitsPerPixel == 8) {
            for (; x < source->width; ++x) dst[x] = static_cast<std::uint8_t>(mapped[src[x]]);
        } else if (sourceBits == 8 && bitsPerPixel == 24) {
            for (; x < source->width; ++x) {
                const std::uint32_t v = mapped[src[x]];
                // The low byte goes first, which is the blue, green, red order of 24-bit rows:
                // 0x112233 is stored as 33, 22, 11.
                dst[3 * x] = static_cast<std::uint8_t>(v);
                dst[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                dst[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            }
        } else if (sourceBits == 8 && bitsPerPixel == 1) {
            // Only full groups of eight are packed, the leftmost pixel in the highest bit. At
            // width 20 this stops with x at 16, and the loop below sets the last 4 pixels.
            for (; x + 8 <= source->width; x += 8) {
                unsigned byte = 0;
                for (int bit = 0; bit < 8; ++bit) byte |= (mapped[src[x + bit]] != 0 ? 1u : 0u) << (7 - bit);
                dst[x >> 3] = static_cast<std::uint8_t>(byte);
            }
        }
        // x carries over from the branches above: nothing is left after the 8-bit and 24-bit ones,
        // up to 7 pixels after the 1-bit one, and the whole row for a 1-bit or 4-bit source, which
        // no branch handles.
        for (; x < source->width; ++x) setPixel(dst, x, bitsPerPixel, mapped[pixelAt(src, x, sourceBits)]);
    }
    replaceImage(*target, made);
    return kIdravaOk;
}

// The luminance of each 24-bit pixel (blue, green, red bytes). A pixel with
// three equal channels, all of a gray page stored in colour, is its channel:
// the weights sum to one, so the arithmetic is skipped for it.
int colourToGray(const CPICT_INFO& source, CPICT_INFO* target) {
    CPICT_INFO made{};
    const int result = makeImageToFill(source, source.width, source.height, 8, made);
    if (result != kIdravaOk) return result;
    for (std::int32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* p = rowOf(source, y);
        std::uint8_t* dst = rowOf(made, y);
        // Pixels are stored blue first but luminance takes red first, hence the reversed indices.
        // p starts afresh from rowOf on each row, so row padding is never read as pixels.
        for (std::int32_t x = 0; x < source.width; ++x, p += 3)
            dst[x] = p[0] == p[1] && p[1] == p[2] ? p[0] : luminance(p[2], p[1], p[0]);
    }
    replaceImage(*target, made);
    return kIdravaOk;
}

// The callers work out acceptsSource with a null test in front, so a null source arrives as false.
// The parameter check runs before that flag is looked at, so null is reported as a bad parameter
// and not as a wrong depth.
int toGray(const CPICT_INFO* source, CPICT_INFO* target, bool acceptsSource) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (!acceptsSource) return kIdravaBadDepth;
    const CPICT_INFO& s = *source;
    if (s.bitsPerPixel == 24) return colourToGray(s, target);
    return convertPixels(source, target, 8, [&s](std::uint32_t v) { return grayOf(s, v); });
}

// Otsu's threshold of a 256-level histogram: the level that maximises the
// between-class variance; pixels at or below it form the dark class.
int otsuThreshold(const std::array<std::int64_t, 256>& histogram) {
    std::int64_t total = 0;
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[i];
        sum += static_cast<double>(i) * histogram[i];
    }
    // Starting best at -1 lets the first valid split win even if its variance is zero. If all
    // pixels share one level, no split is valid and 127 stands: a page of plain 200 then comes out
    // white, a page of plain 50 black.
    double weightBelow = 0, sumBelow = 0, best = -1;
    int threshold = 127;
    // Level 255 is left out because nothing could lie above it. The sums for the upper class
    // follow from the totals, so one pass is enough.
    for (int k = 0; k < 255; ++k) {
        weightBelow += histogram[k];
        sumBelow += static_cast<double>(k) * histogram[k];
        const double weightAbove = static_cast<double>(total) - weightBelow;
        // An empty class has no mean, and the division below would be by zero. The weights are
        // whole pixel counts, so comparing them with zero is exact.
        if (weightBelow == 0 || weightAbove == 0) continue;
        const double meanDiff = sumBelow / weightBelow - (sum - sumBelow) / weightAbove;
        const double between = weightBelow * weightAbove * meanDiff * meanDiff;
        // The strict comparison keeps the lowest of equal levels. With half the pixels at 50 and
        // half at 200, each k from 50 to 199 scores the same and 50 is returned.
        if (between > best) {
            best = between;
            threshold = k;
        }
    }
    return threshold;
}

}  // namespace

int Convert4BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target) {
    return toGray(source, target, source && source->bitsPerPixel == 4);
}

int Convert8BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target) {
    return toGray(source, target, source && source->bitsPerPixel == 8);
}

int Convert24BitColorImageTo8BitGrayscaleImage(const CPICT_INFO* source, CPICT_INFO* target) {
    return toGray(source, target, source && source->bitsPerPixel == 24);
}

int Convert4BitColorImageTo8BitColorImage(const CPICT_INFO* source, CPICT_INFO* target) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (source->bitsPerPixel != 4) return kIdravaBadDepth;
    CPICT_INFO made{};
    int result = makeImageToFill(*source, source->width, source->height, 8, made);
    // Pixel values stay palette indices, so the palette has to come along. The parameter check
    // guarantees that a 4-bit source has one; without it the 8-bit result would count as gray.
    if (result == kIdravaOk) result = copyPalette(*source, made);
    if (result != kIdravaOk) {
        std::free(made.bits);
        return result;
    }
    for (std::int32_t y = 0; y < source->height; ++y)
        for (std::int32_t x = 0; x < source->width; ++x) rowOf(made, y)[x] = static_cast<std::uint8_t>(pixelAt(rowOf(*source, y), x, 4));
    replaceImage(*target, made);
    return kIdravaOk;
}

// Takes 1-bit and 4-bit sources as well as 8-bit ones; only an image that is already 24-bit is
// turned away.
int Convert8BitImageTo24BitImage(const CPICT_INFO* source, CPICT_INFO* target) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (source->bitsPerPixel == 24) return kIdravaBadDepth;
    const CPICT_INFO& s = *source;
    return convertPixels(source, target, 24, [&s](std::uint32_t v) { return colourOf(s, v); });
}

int Convert24BitColorImageTo8BitColorImage(const CPICT_INFO* source, CPICT_INFO* target) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (source->bitsPerPixel != 24) return kIdravaBadDepth;
    CPICT_INFO made{};
    int result = makeImageToFill(*source, source->width, source->height, 8, made);
    if (result == kIdravaOk) result = allocatePalette(made, kRedLevels * kGreenLevels * kBlueLevels);
    if (result != kIdravaOk) {
        std::free(made.bits);
        return result;
    }
    // Entry (r, g, b) sits at (r * greenLevels + g) * blueLevels + b.
    auto level = [](int value, int levels) { return (value * (levels - 1) + 127) / 255; };
    // Spreads the levels evenly over the 16-bit palette range. With 6 levels the step is 13107 and
    // index 5 gives 65535; with 7 levels index 1 gives 10922, rounded down.
    auto component = [](int index, int levels) { return static_cast<std::uint16_t>(index * 65535 / (levels - 1)); };
    for (int r = 0; r < kRedLevels; ++r)
        for (int g = 0; g < kGreenLevels; ++g)
            for (int b = 0; b < kBlueLevels; ++b) {
                std::uint16_t* entry = made.palette + 3 * ((r * kGreenLevels + g) * kBlueLevels + b);
                entry[0] = component(r, kRedLevels);
                entry[1] = component(g, kGreenLevels);
                entry[2] = component(b, kBlueLevels);
            }
    // Each channel's share of the palette index, by table (three divisions
    // a pixel otherwise).
    std::array<std::uint8_t, 256> redPart{}, greenPart{}, bluePart{};
    // level rounds to the nearest step: 100 on 7 levels is (600 + 127) / 255 = 2. A pixel of red
    // 255, green 100, blue 0 gets 5 * 42 + 2 * 6 + 0 = 222. The largest sum is 210 + 36 + 5 = 251,
    // so an index always fits a byte. The multipliers must match the entry order used to fill the
    // palette above.
    for (int v = 0; v < 256; ++v) {
        redPart[v] = static_cast<std::uint8_t>(level(v, kRedLevels) * kGreenLevels * kBlueLevels);
        greenPart[v] = static_cast<std::uint8_t>(level(v, kGreenLevels) * kBlueLevels);
        bluePart[v] = static_cast<std::uint8_t>(level(v, kBlueLevels));
    }
    for (std::int32_t y = 0; y < source->height; ++y) {
        const std::uint8_t* src = rowOf(*source, y);
        std::uint8_t* dst = rowOf(made, y);
        for (std::int32_t x = 0; x < source->width; ++x) {
            const std::uint8_t* p = src + 3 * x;
            dst[x] = static_cast<std::uint8_t>(redPart[p[2]] + greenPart[p[1]] + bluePart[p[0]]);
        }
    }
    replaceImage(*target, made);
    return kIdravaOk;
}

// Dark pixels become set bits. A threshold of zero or less asks for one computed from the image,
// and the last parameter is ignored. Images with a palette are refused because their bytes are not
// brightness.
int MakeBinDataFromGrayscaleData(const CPICT_INFO* gray, CPICT_INFO* binary, int threshold, int) {
    if (!binary) return kIdravaBadParameter;
    const int check = CheckCPictParameter(gray);
    if (check != kIdravaOk) return check;
    if (!isGray(*gray)) return kIdravaBadDepth;
    int blackBelow = threshold;
    if (threshold <= 0) {
        std::array<std::int64_t, 256> histogram{};
        for (std::int32_t y = 0; y < gray->height; ++y)
            for (std::int32_t x = 0; x < gray->width; ++x) ++histogram[rowOf(*gray, y)[x]];
        // The given threshold is exclusive, black being strictly below it, while Otsu's level
        // still belongs to the dark class. Adding one bridges the two: a level of 50 makes 50
        // black and 51 white.
        blackBelow = otsuThreshold(histogram) + 1;
    }
    return convertPixels(gray, binary, 1, [blackBelow](std::uint32_t v) { return static_cast<int>(v) < blackBelow ? 1u : 0u; });
}

// Picks the shortest route to 1 bit. A 1-bit source is copied and the threshold plays no part, a
// gray one is thresholded directly, and the others pass through a temporary gray image. The last
// three parameters are ignored.
int ConvertBinaryImageFromPict(const CPICT_INFO* source, CPICT_INFO* target, int threshold, int, int, int) {
    if (!target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (source->bitsPerPixel == 1) return MICopyCPictToCPict(source, target);
    if (isGray(*source)) return MakeBinDataFromGrayscaleData(source, target, threshold, 0);
    CPICT_INFO gray{};
    const CPICT_INFO& s = *source;
    int result = convertPixels(source, &gray, 8, [&s](std::uint32_t v) { return grayOf(s, v); });
    if (result == kIdravaOk) result = MakeBinDataFromGrayscaleData(&gray, target, threshold, 0);
    // Runs on success and failure alike. If the gray conversion failed, the descriptor is still
    // empty and clearing it does nothing harmful.
    ClearCPictInfo(&gray);
    return result;
}
