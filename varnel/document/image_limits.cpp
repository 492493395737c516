/*
 * Tests image dimensions against the limits, either given directly or read from a file by the
 * image library.
 */
#include "document/image_limits.h"

#include "document/dib_pict.h"  // for ScopedPict
#include "idrava.h"             // for LookImageInfo

namespace varnel::document {

bool WithinImageLimits(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    // With both sides capped at 32767 the product cannot overflow; 10000 x 7200 is exactly
    // 72,000,000 and still passes.
    return width * height <= static_cast<std::uint64_t>(kMaxImagePixels);
}

bool ImageFileWithinLimits(const std::string& path) {
    ScopedPict info;
    std::string name = path;
    info.fileName = name.data();
    if (LookImageInfo(&info) != kIdravaOk) return false;
    return info.width > 0 && info.height > 0 &&
           WithinImageLimits(static_cast<std::uint64_t>(info.width), static_cast<std::uint64_t>(info.height));
}

}  // namespace varnel::document
