// Exact clockwise quarter and half turns, in place.
#include <cstdlib>
#include <utility>

#include "idrava_result.h"
#include "idrava_image.h"
#include "idrava_transform.h"
#include "image_buffer.h"

using namespace idrava;

namespace {

// Turns an image clockwise by building a second image and moving every pixel into it, since a
// quarter turn changes the row layout. The public calls differ only in the turn they pass on, and
// the caller's image is replaced only after allocation and palette copy have succeeded.
enum class Turn { kQuarter, kHalf, kThreeQuarters };

int turn(CPICT_INFO* info, Turn how) {
    const int check = CheckCPictParameter(info);
    if (check != kIdravaOk) return check;
    const std::int32_t w = info->width;
    const std::int32_t h = info->height;
    const bool swapsSides = how != Turn::kHalf;
    CPICT_INFO made{};
    int result = makeImage(*info, swapsSides ? h : w, swapsSides ? w : h, info->bitsPerPixel, made);
    if (result == kIdravaOk) result = copyPalette(*info, made);
    // Either step may have failed; made started zeroed, so free gets null if no pixels were
    // allocated.
    if (result != kIdravaOk) {
        std::free(made.bits);
        return result;
    }
    const int bpp = info->bitsPerPixel;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = rowOf(*info, y);
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t v = pixelAt(src, x, bpp);
            switch (how) {
            // In a 3 by 2 image the bottom left pixel (x 0, y 1) lands in row 0, column 2 - 1 - 1
            // = 0, the top left.
            case Turn::kQuarter: setPixel(rowOf(made, x), h - 1 - y, bpp, v); break;
            case Turn::kHalf: setPixel(rowOf(made, h - 1 - y), w - 1 - x, bpp, v); break;
            case Turn::kThreeQuarters: setPixel(rowOf(made, w - 1 - x), y, bpp, v); break;
            }
        }
    }
    // The old horizontal axis now runs vertically, so its resolution moves with it.
    if (swapsSides) std::swap(made.xDpi, made.yDpi);
    replaceImage(*info, made);
    return kIdravaOk;
}

}  // namespace

int Make90DegreeRotatedImage(CPICT_INFO* info) { return turn(info, Turn::kQuarter); }
int Make180DegreeRotatedImage(CPICT_INFO* info) { return turn(info, Turn::kHalf); }
int Make270DegreeRotatedImage(CPICT_INFO* info) { return turn(info, Turn::kThreeQuarters); }
