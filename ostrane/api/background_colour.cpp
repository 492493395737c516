// Background colours behind rectangles of a page image, and the letters
// inside them painted over with that background: for shaded cells in written
// documents and for page images without the recognised text. Letters are the
// pixels a 1-bit mask of the page shows black.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bezzolt.h"                   // for MIGetLetterBackgroundColorFromCPICT
#include "api/background_colour.h"  // for kWhiteColour, packedColour
#include "records/library_state.h"      // for libraryState
#include "api/page_image_dib.h"     // for readPageBitmap, writePageBitmap
#include "records/status.h"             // for kSuccess
#include "globalmem.h"
#include "idrava.h"                    // for ConvertBinaryImageFromPict, ClearCPictInfo
#include "ostrane.h"

namespace {

// Pixels a rectangle of SetBackgroundColor grows by on each side, when it
// lies that far inside the image, to take in the letters' anti-aliased rims.
constexpr int kMeasureMargin = 2;
// Pixels a rectangle of GetBackGroundColor grows by on each side, when it
// lies inside the image.
constexpr int kAverageMargin = 1;
// A letter pixel (x, y) is painted over as the block of rows y - 2 to y + 1
// and columns x - 2 to x + 1: pixels reaching this far up and left of it.
constexpr int kPaintReach = 2;
// A rectangle in the caller's block: left, top, right, bottom as i32.
constexpr std::size_t kRectBytes = 4 * sizeof(std::int32_t);
// The colours block holds this many bytes beyond its colours.
constexpr std::size_t kColoursTail = 2;

enum class MaskPixel { kOutside, kWhite, kBlack };

MaskPixel maskPixel(const CPICT_INFO& mask, int x, int y) {
    if (mask.bits == nullptr || mask.bitsPerPixel != 1 || x < 0 || y < 0 || x >= mask.width ||
        y >= mask.height) {
        return MaskPixel::kOutside;
    }
    const std::uint8_t byte = mask.bits[static_cast<std::size_t>(y) * mask.bytesPerRow + x / 8];
    return (byte & (0x80u >> (x % 8))) != 0 ? MaskPixel::kBlack : MaskPixel::kWhite;
}

std::uint8_t* pixelAt(CPICT_INFO& image, int x, int y) {
    return image.bits + static_cast<std::size_t>(y) * image.bytesPerRow +
           static_cast<std::size_t>(x) * (image.bitsPerPixel / 8);
}

// Calls visit(x, y) for every letter pixel of rect: rows top to bottom
// inclusive, columns left to right - 1.
template <typename Visit>
void forEachLetterPixel(const CPICT_INFO& mask, const RECT& rect, Visit visit) {
    for (int y = rect.top; y <= rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (maskPixel(mask, x, y) == MaskPixel::kBlack) visit(x, y);
        }
    }
}

// Gives the pixels of the block around the letter pixel (x, y), clipped to
// the image, the pixel bytes in value (one for 8 bits, three for 24).
void paintAround(CPICT_INFO& image, int x, int y, const std::uint8_t* value) {
    const std::size_t bytes = static_cast<std::size_t>(image.bitsPerPixel / 8);
    for (int py = std::max(0, y - kPaintReach); py < std::min(image.height, y + kPaintReach); ++py) {
        for (int px = std::max(0, x - kPaintReach); px < std::min(image.width, x + kPaintReach); ++px) {
            std::memcpy(pixelAt(image, px, py), value, bytes);
        }
    }
}

// The rectangles of the caller's block; no more than the block holds.
std::vector<RECT> readRects(HGLOBAL block, int count) {
    std::vector<RECT> rects;
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (bytes == nullptr) return rects;
    const std::size_t held = std::min(static_cast<std::size_t>(std::max(count, 0)), GlobalSize(block) / kRectBytes);
    for (std::size_t i = 0; i < held; ++i) {
        std::int32_t edges[4];
        std::memcpy(edges, bytes + i * kRectBytes, kRectBytes);
        rects.push_back(RECT{edges[0], edges[1], edges[2], edges[3]});
    }
    GlobalUnlock(block);
    return rects;
}

// A new zero-filled movable block of the colours and its tail; null when
// memory is short.
HGLOBAL colourBlock(const std::vector<std::int32_t>& colours) {
    const std::size_t bytes = colours.size() * sizeof(std::int32_t);
    HGLOBAL block = GlobalAlloc(GHND, bytes + kColoursTail);
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), colours.data(), bytes);
    GlobalUnlock(block);
    return block;
}

// SetBackgroundColor's working rectangle: rect widened by kMeasureMargin
// when it lies that far inside the image, else rect itself; then clamped to
// the image, an edge before it starting one pixel in.
RECT measuringRect(const RECT& rect, const CPICT_INFO& image) {
    const bool inside = rect.left >= kMeasureMargin && rect.top >= kMeasureMargin &&
                        rect.right < image.width - kMeasureMargin && rect.bottom < image.height - kMeasureMargin;
    const int grow = inside ? kMeasureMargin : 0;
    RECT working{rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow};
    if (working.left < 0) working.left = 1;
    if (working.top < 0) working.top = 1;
    working.right = std::min(working.right, image.width - 1);
    working.bottom = std::min(working.bottom, image.height - 1);
    return working;
}

// 1 bit: the background is white; painting whitens the letters.
std::int32_t whitenLetters(CPICT_INFO& image, const CPICT_INFO& mask, const RECT& rect, bool paint) {
    if (paint) {
        forEachLetterPixel(mask, measuringRect(rect, image), [&image](int x, int y) {
            image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] &=
                static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
        });
    }
    return ostrane::kWhiteColour;
}

// 8 and 24 bits: the measured background, the pixel value for 8 bits (a
// palette index or gray level) and the packed bytes for 24; 0 when it cannot
// be measured. Painting gives the letters' blocks that background.
std::int32_t measureAndPaint(CPICT_INFO& image, const CPICT_INFO& mask, const RECT& rect, bool paint) {
    const RECT working = measuringRect(rect, image);
    MILetterBackgroundColor measured{};
    if (MIGetLetterBackgroundColorFromCPICT(&image, &mask, &working, &measured) < 0) return 0;
    const bool eightBit = image.bitsPerPixel == 8;
    const auto value = static_cast<std::uint8_t>(measured.backgroundValue);
    const std::uint8_t* bytes = eightBit ? &value : measured.background;
    if (paint) forEachLetterPixel(mask, working, [&](int x, int y) { paintAround(image, x, y, bytes); });
    return eightBit ? measured.backgroundValue : ostrane::packedColour(measured.background);
}

std::int32_t backgroundOf(CPICT_INFO& image, const CPICT_INFO& mask, const RECT& rect, bool paint) {
    switch (image.bitsPerPixel) {
    case 1: return whitenLetters(image, mask, rect, paint);
    case 8:
        if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return 0;
        return measureAndPaint(image, mask, rect, paint);
    case 24: return measureAndPaint(image, mask, rect, paint);
    default: return 0;
    }
}

// GetBackGroundColor's working rectangle: rect widened by kAverageMargin
// when it lies inside the image, else rect itself; clipped to the image
// either way (columns left to right - 1, rows top to bottom).
RECT averagingRect(const RECT& rect, const CPICT_INFO& image) {
    const bool inside = rect.left >= kAverageMargin && rect.top >= kAverageMargin && rect.right < image.width &&
                        rect.bottom < image.height;
    const int grow = inside ? kAverageMargin : 0;
    return RECT{std::max(0, rect.left - grow), std::max(0, rect.top - grow), std::min(image.width, rect.right + grow),
                std::min(image.height - 1, rect.bottom + grow)};
}

// The truncated mean of each pixel byte over the mask's white pixels of the
// working rectangle, packed; 0 (and nothing painted) without such pixels.
std::int32_t averageAndPaint(CPICT_INFO& image, const CPICT_INFO& mask, const RECT& rect, bool paint) {
    const RECT working = averagingRect(rect, image);
    std::uint64_t sums[3] = {};
    std::uint64_t count = 0;
    for (int y = working.top; y <= working.bottom; ++y) {
        for (int x = working.left; x < working.right; ++x) {
            if (maskPixel(mask, x, y) != MaskPixel::kWhite) continue;
            const std::uint8_t* pixel = pixelAt(image, x, y);
            for (int c = 0; c < 3; ++c) sums[c] += pixel[c];
            ++count;
        }
    }
    if (count == 0) return 0;
    std::uint8_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>(sums[c] / count);
    if (paint) forEachLetterPixel(mask, working, [&](int x, int y) { paintAround(image, x, y, mean); });
    return ostrane::packedColour(mean);
}

}  // namespace

extern "C" {

int SetBackgroundColor(CPICT_INFO* image, HGLOBAL rectangles, int count, int paint, int ownBinary,
                       HGLOBAL* colours) {
    CPICT_INFO ownMask{};
    if (ownBinary != 0 && image != nullptr) ConvertBinaryImageFromPict(image, &ownMask, 0, 0, 1, 2);
    const CPICT_INFO& mask = ownBinary != 0 ? ownMask : ostrane::libraryState().binaryImage[0];
    std::vector<std::int32_t> values(static_cast<std::size_t>(std::max(count, 0)));
    const std::vector<RECT> rects = readRects(rectangles, count);
    if (image != nullptr && image->bits != nullptr) {
        for (std::size_t i = 0; i < rects.size(); ++i) values[i] = backgroundOf(*image, mask, rects[i], paint != 0);
    }
    ClearCPictInfo(&ownMask);
    if (colours != nullptr) *colours = colourBlock(values);
    return ostrane::kSuccess;
}

HGLOBAL GetBackGroundColor(HGLOBAL* bitmap, HGLOBAL rectangles, int count, int paint) {
    if (bitmap == nullptr) return nullptr;
    CPICT_INFO image{};
    // A bitmap of 8 bits or fewer carries a colour table: its colours are not pixel bytes to average.
    if (ostrane::readPageBitmap(*bitmap, &image) != ostrane::kSuccess || image.bitsPerPixel != 24) {
        ClearCPictInfo(&image);
        return nullptr;
    }
    const CPICT_INFO& mask = ostrane::libraryState().binaryImage[0];
    std::vector<std::int32_t> values(static_cast<std::size_t>(std::max(count, 0)));
    const std::vector<RECT> rects = readRects(rectangles, count);
    for (std::size_t i = 0; i < rects.size(); ++i) values[i] = averageAndPaint(image, mask, rects[i], paint != 0);
    HGLOBAL painted = nullptr;
    if (paint != 0 && ostrane::writePageBitmap(&image, &painted) == ostrane::kSuccess) {
        GlobalFree(*bitmap);
        *bitmap = painted;
    }
    ClearCPictInfo(&image);
    return colourBlock(values);
}

}  // extern "C"
