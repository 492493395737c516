/*
 * Makes pixel buffers, moves them between descriptors and translates pixel values into colours and
 * gray levels. Operations build a new image in a descriptor of their own and hand it over with
 * replaceImage or replacePixels once it is complete, so the target keeps its old pixels until
 * then. Pixels and palettes come from the C allocator and are released with free. An 8-bit image
 * with a palette count of 0 is gray, and the colour functions depend on that.
 */
#include "image_buffer.h"

#include <cstdlib>
#include <cstring>

#include "idrava_image.h"   // for CalculateCje, ClearCPictInfo
#include "idrava_result.h"  // for result codes

namespace idrava {

int checkNewGeometry(std::int64_t width, std::int64_t height, int bitsPerPixel) {
    if (width <= 0 || height <= 0) return kIdravaBadParameter;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return kIdravaBadDepth;
    if (width > kMaxSide || height > kMaxSide) return kIdravaTooLarge;
    // Multiplied in 64 bits: 65535 x 65535 at 24 bits has rows of 196608 bytes, about 12.9 billion
    // in all, which would overflow an int. The side check above keeps the cast of width lossless.
    const std::int64_t bytes = std::int64_t{CalculateCje(static_cast<int>(width), bitsPerPixel)} * height;
    if (bytes > kMaxImageBytes) return kIdravaTooLarge;
    return kIdravaOk;
}

namespace {

int makeImageWith(const CPICT_INFO& templ, std::int32_t width, std::int32_t height, int bitsPerPixel, bool zeroed,
                  CPICT_INFO& out) {
    const int check = checkNewGeometry(width, height, bitsPerPixel);
    if (check != kIdravaOk) return check;
    // The copy also brings the template's pointers, which are nulled at once so that two
    // descriptors never own the same buffers.
    CPICT_INFO made = templ;
    made.bits = nullptr;
    made.palette = nullptr;
    made.paletteCount = 0;
    made.width = width;
    made.height = height;
    made.bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel);
    made.bytesPerRow = CalculateCje(width, bitsPerPixel);
    const std::size_t bytes = static_cast<std::size_t>(made.bytesPerRow) * static_cast<std::size_t>(height);
    made.bits = static_cast<std::uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!made.bits) return kIdravaOutOfMemory;
    // Assigned only on success and without freeing anything, so out must not own pixels when it
    // comes in.
    out = made;
    return kIdravaOk;
}

}  // namespace

int makeImage(const CPICT_INFO& templ, std::int32_t width, std::int32_t height, int bitsPerPixel,
              CPICT_INFO& out) {
    return makeImageWith(templ, width, height, bitsPerPixel, true, out);
}

int makeImageToFill(const CPICT_INFO& templ, std::int32_t width, std::int32_t height, int bitsPerPixel,
                    CPICT_INFO& out) {
    const int result = makeImageWith(templ, width, height, bitsPerPixel, false, out);
    if (result == kIdravaOk) clearRowEnds(out);
    return result;
}

void clearRowEnds(const CPICT_INFO& image) {
    // Rounds down: a 1-bit row 10 pixels wide has 1 whole byte, so bytes 1 to 3 of its 4 are
    // cleared. Byte 1 holds pixels 8 and 9, and setPixel would otherwise keep stray bits beside
    // them.
    const std::size_t wholeBytes = static_cast<std::size_t>(image.width) * image.bitsPerPixel / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(image.bytesPerRow);
    if (wholeBytes >= rowBytes) return;
    for (std::int32_t y = 0; y < image.height; ++y) std::memset(rowOf(image, y) + wholeBytes, 0, rowBytes - wholeBytes);
}

int allocatePalette(CPICT_INFO& image, int count) {
    image.palette = static_cast<std::uint16_t*>(std::calloc(static_cast<std::size_t>(count) * 3, sizeof(std::uint16_t)));
    if (!image.palette) return kIdravaOutOfMemory;
    image.paletteCount = static_cast<std::int16_t>(count);
    return kIdravaOk;
}

int copyPalette(const CPICT_INFO& source, CPICT_INFO& image) {
    // A source without a palette is a success, and image then stays without one.
    if (source.paletteCount <= 0 || !source.palette) return kIdravaOk;
    const int result = allocatePalette(image, source.paletteCount);
    if (result != kIdravaOk) return result;
    std::memcpy(image.palette, source.palette, static_cast<std::size_t>(source.paletteCount) * 3 * sizeof(std::uint16_t));
    return kIdravaOk;
}

void replaceImage(CPICT_INFO& target, CPICT_INFO& made) {
    std::free(target.bits);
    std::free(target.palette);
    target = made;
    // The buffers now belong to target; clearing made's pointers keeps a later cleanup of made
    // from freeing them.
    made.bits = nullptr;
    made.palette = nullptr;
    made.paletteCount = 0;
}

void replacePixels(CPICT_INFO& target, CPICT_INFO& made) {
    // Starts from target so that the fields not listed below survive. Target itself still holds
    // the old pointers, which replaceImage frees.
    CPICT_INFO kept = target;
    kept.bits = made.bits;
    kept.palette = made.palette;
    kept.paletteCount = made.paletteCount;
    kept.width = made.width;
    kept.height = made.height;
    kept.bytesPerRow = made.bytesPerRow;
    kept.bitsPerPixel = made.bitsPerPixel;
    kept.xDpi = made.xDpi;
    kept.yDpi = made.yDpi;
    replaceImage(target, kept);
    made = CPICT_INFO{};
}

std::uint32_t paletteColour(const CPICT_INFO& image, std::uint32_t index) {
    if (!image.palette || index >= static_cast<std::uint32_t>(image.paletteCount)) return 0;
    const std::uint16_t* entry = image.palette + 3 * index;
    // Entries are 16-bit red, green, blue, and the high byte of each is kept: 0xFFFF, 0x8000, 0
    // gives 0xFF8000.
    return (entry[2] >> 8) | ((entry[1] >> 8) << 8) | (static_cast<std::uint32_t>(entry[0] >> 8) << 16);
}

std::uint32_t colourOf(const CPICT_INFO& image, std::uint32_t value) {
    switch (image.bitsPerPixel) {
    case 1: return value ? 0u : 0xFFFFFFu;
    case 24: return value;
    default:
        // Gray is repeated in the three channels: 0x80 becomes 0x808080.
        if (image.bitsPerPixel == 8 && image.paletteCount == 0) return value | (value << 8) | (value << 16);
        return paletteColour(image, value);
    }
}

std::uint8_t grayOf(const CPICT_INFO& image, std::uint32_t value) {
    if (image.bitsPerPixel == 1) return value ? 0 : 255;
    if (image.bitsPerPixel == 8 && image.paletteCount == 0) return static_cast<std::uint8_t>(value);
    const std::uint32_t c = colourOf(image, value);
    return luminance((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

std::uint32_t whiteValue(const CPICT_INFO& image) {
    if (image.bitsPerPixel == 1) return 0;
    if (image.bitsPerPixel == 24) return 0xFFFFFF;
    if (image.paletteCount == 0) return 255;
    std::uint32_t best = 0;
    // Below any gray level, so entry 0 is taken even from an all-black palette; among equally
    // light entries the first wins.
    int bestGray = -1;
    for (int i = 0; i < image.paletteCount; ++i) {
        const int gray = grayOf(image, static_cast<std::uint32_t>(i));
        if (gray > bestGray) {
            bestGray = gray;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

}  // namespace idrava
