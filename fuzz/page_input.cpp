/*
 * Builds 1-bit page images and hands them to the layout library as packed bitmaps. The setPage
 * that takes bytes makes an image, fills it, passes it to the other setPage and then clears it.
 */
#include "page_input.h"

#include "globalmem.h"
#include "idrava_image.h"  // for CreateNewImageToCPictInfo, ClearCPictInfo
#include "ostrane/ostrane.h"
#include "page_client.h"   // for probe_page::packedDibOf

namespace fuzz {

namespace {

constexpr int kOutOfMemory = -111;
constexpr std::int16_t kPageDpi = 300;

}  // namespace

bool makeBilevelPage(int width, int height, CPICT_INFO& image) {
    // Overwrites the struct without freeing it, so pass one that owns no pixels.
    image = CPICT_INFO{};
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 1;
    image.xDpi = image.yDpi = kPageDpi;
    return CreateNewImageToCPictInfo(&image) == 1;
}

int setPage(const CPICT_INFO& image, int type) {
    LayoutImagePage page{probe_page::packedDibOf(image)};
    if (page.bitmap == nullptr) return kOutOfMemory;
    const int result = SetLayoutImageEx(&page, nullptr, nullptr, nullptr, type, 1, 0, 0, 0, 0, 1, 0);
    GlobalFree(page.bitmap);
    return result;
}

int setPage(int width, int height, const std::uint8_t* bits, std::size_t size, int type) {
    CPICT_INFO image{};
    if (!makeBilevelPage(width, height, image)) return kOutOfMemory;
    const std::size_t bytes = static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(height);
    // The pattern runs on across row ends: with 8 bytes, i = 9 takes bits[1]. Testing size first
    // avoids a remainder by zero and leaves the page white.
    for (std::size_t i = 0; size > 0 && i < bytes; ++i) image.bits[i] = bits[i % size];
    const int result = setPage(image, type);
    ClearCPictInfo(&image);
    return result;
}

}  // namespace fuzz
