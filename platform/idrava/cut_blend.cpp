// Cut-outs and pastes: the two halves of "work on a piece, put it back".
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "idrava_image.h"
#include "idrava_result.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

// Copies a width x height block of pixels between images of one depth;
// whole bytes at a time when both start on a byte boundary.
void copyBlock(const CPICT_INFO& from, std::int32_t fromX, std::int32_t fromY, CPICT_INFO& to, std::int32_t toX,
               std::int32_t toY, std::int32_t width, std::int32_t height) {
    // Depth is read from one side only and nothing is clipped here, so callers must pass two
    // images of equal depth and a block that lies inside both.
    const int bpp = from.bitsPerPixel;
    // At 1 bit, fromX 16, toX 8 and width 24 are whole bytes (2, 1 and 3), so memcpy serves. A
    // width of 20 would come to 2 bytes and drop the last 4 pixels, so such blocks go pixel by
    // pixel.
    const bool byteAligned = bpp >= 8 || ((std::int64_t{fromX} * bpp) % 8 == 0 && (std::int64_t{toX} * bpp) % 8 == 0 &&
                                          (std::int64_t{width} * bpp) % 8 == 0);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = rowOf(from, fromY + y);
        std::uint8_t* dst = rowOf(to, toY + y);
        if (byteAligned) {
            std::memcpy(dst + std::int64_t{toX} * bpp / 8, src + std::int64_t{fromX} * bpp / 8,
                        static_cast<std::size_t>(std::int64_t{width} * bpp / 8));
            continue;
        }
        for (std::int32_t x = 0; x < width; ++x) setPixel(dst, toX + x, bpp, pixelAt(src, fromX + x, bpp));
    }
}

int blendAt(CPICT_INFO* target, std::int32_t atX, std::int32_t atY, const CPICT_INFO* source) {
    int check = CheckCPictParameter(target);
    if (check == kIdravaOk) check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    if (target->bitsPerPixel != source->bitsPerPixel) return kIdravaBadDepth;
    // The sums are done in 64 bits so that a position near the int limit plus a width cannot
    // overflow. With atX -10, a source 50 wide and a target 100 wide, left is 0 and right is 40:
    // source columns 10 to 49 land on target columns 0 to 39.
    const std::int64_t left = std::max<std::int64_t>(atX, 0);
    const std::int64_t top = std::max<std::int64_t>(atY, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{atX} + source->width, target->width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{atY} + source->height, target->height);
    if (left >= right || top >= bottom) return kIdravaOk;  // entirely outside: nothing to draw
    copyBlock(*source, static_cast<std::int32_t>(left - atX), static_cast<std::int32_t>(top - atY), *target,
              static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
              static_cast<std::int32_t>(bottom - top));
    return kIdravaOk;
}

}  // namespace

int MakeSubPictImageFromPict(const CPICT_INFO* source, const RECT* rect, CPICT_INFO* target) {
    if (!rect || !target) return kIdravaBadParameter;
    const int check = CheckCPictParameter(source);
    if (check != kIdravaOk) return check;
    // Right and bottom are inclusive here, hence the minus one in the clipping and the plus one in
    // the size: left 10 and right 19 give 10 columns. A rectangle with nothing inside the source
    // is an error, unlike a paste that misses its target.
    const std::int32_t left = std::max<std::int32_t>(rect->left, 0);
    const std::int32_t top = std::max<std::int32_t>(rect->top, 0);
    const std::int32_t right = std::min<std::int32_t>(rect->right, source->width - 1);
    const std::int32_t bottom = std::min<std::int32_t>(rect->bottom, source->height - 1);
    if (left > right || top > bottom) return kIdravaBadParameter;
    CPICT_INFO made{};
    int result = makeImage(*source, right - left + 1, bottom - top + 1, source->bitsPerPixel, made);
    if (result == kIdravaOk) result = copyPalette(*source, made);
    if (result != kIdravaOk) {
        std::free(made.bits);
        return result;
    }
    copyBlock(*source, left, top, made, 0, 0, made.width, made.height);
    // Target is first touched here, once the cut-out is complete, so a failed call leaves its old
    // image in place.
    replaceImage(*target, made);
    return kIdravaOk;
}

int CreateBlendImage(CPICT_INFO* target, const POINT* at, const CPICT_INFO* source, int, int) {
    if (!at) return kIdravaBadParameter;
    return blendAt(target, at->x, at->y, source);
}

// Only the top left corner of the rectangle counts: the source is pasted at its own size, whatever
// right and bottom say. The two trailing ints are ignored in both overloads.
int CreateBlendImage(CPICT_INFO* target, const RECT* at, const CPICT_INFO* source, int, int) {
    if (!at) return kIdravaBadParameter;
    return blendAt(target, at->left, at->top, source);
}
