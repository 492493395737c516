// Image buffers and descriptors of the layout steps. Bits handed out in a descriptor are
// released by the image library's ClearCPictInfo, which frees them with
// free(); they therefore come from calloc, and this file is the one place to
// change should the image library release through the allocator's IFREE.
#include <cstdlib>
#include <cstring>

#include "layout/image/bitimage.h"
#include "records/status.h"  // for kOutOfMemory

namespace ostrane {

std::uint8_t* allocImageBuffer(std::size_t size) {
    return static_cast<std::uint8_t*>(std::calloc(size ? size : 1, 1));
}

void releaseImageBuffer(std::uint8_t* bits) { std::free(bits); }

CPICT_INFO describeImage(const CPICT_INFO& from, std::uint8_t* bits, int width, int bytesPerRow, int height,
                         int bitsPerPixel) {
    CPICT_INFO out = from;
    out.bits = bits;
    out.width = width;
    out.bytesPerRow = bytesPerRow;
    out.height = height;
    out.bitsPerPixel = static_cast<std::int16_t>(bitsPerPixel);
    // A palette shared by two descriptors would be released twice.
    out.palette = nullptr;
    out.paletteCount = 0;
    return out;
}

int duplicateImage(const CPICT_INFO* source, CPICT_INFO* copy) {
    const std::size_t size = static_cast<std::size_t>(source->bytesPerRow) * source->height;
    std::uint8_t* bits = allocImageBuffer(size);
    if (!bits) return kOutOfMemory;
    if (size) std::memcpy(bits, source->bits, size);
    *copy = describeImage(*source, bits, source->width, source->bytesPerRow, source->height, source->bitsPerPixel);
    return 1;
}

}  // namespace ostrane
