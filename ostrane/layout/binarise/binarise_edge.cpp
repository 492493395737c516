// Sobel edge image of a gray page, with strong edges dark so that the edge
// image can be binarised like a page of text.
#include <cstdlib>
#include <cstring>

#include "layout/binarise/binarise.h"
#include "records/status.h"  // for kOutOfMemory
#include "layout/image/bitimage.h"

namespace ostrane {

namespace {

// Edge strengths (|Gx| + |Gy|) from this value on are black.
constexpr int kSaturatedEdge = 256;

}  // namespace

int computeEdgeImage(const CPICT_INFO* gray, CPICT_INFO* edges) {
    if (gray->height <= 0 || gray->width <= 0 || !gray->bits || gray->storageFlag != 0) return 1;
    const int w = gray->width;
    const int h = gray->height;
    const int stride = gray->bytesPerRow;
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(stride) * h);
    if (!bits) return kOutOfMemory;
    auto in = [&](int x, int y) -> int { return gray->bits[static_cast<std::ptrdiff_t>(y) * stride + x]; };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = bits + static_cast<std::ptrdiff_t>(y) * stride;
        if (y == 0 || y == h - 1) {
            std::memset(out, 255, w);
            continue;
        }
        out[0] = 255;
        out[w - 1] = 255;
        for (int x = 1; x < w - 1; ++x) {
            const int gx = (in(x + 1, y - 1) + 2 * in(x + 1, y) + in(x + 1, y + 1)) -
                           (in(x - 1, y - 1) + 2 * in(x - 1, y) + in(x - 1, y + 1));
            const int gy = (in(x - 1, y + 1) + 2 * in(x, y + 1) + in(x + 1, y + 1)) -
                           (in(x - 1, y - 1) + 2 * in(x, y - 1) + in(x + 1, y - 1));
            const int strength = std::abs(gx) + std::abs(gy);
            out[x] = static_cast<std::uint8_t>(strength < kSaturatedEdge ? 255 - strength : 0);
        }
    }
    *edges = describeImage(*gray, bits, w, stride, h, 8);
    return 1;
}

}  // namespace ostrane
