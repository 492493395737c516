#include "page_input.h"

#include <cstdlib>

#include "globalmem.h"
#include "idrava_image.h"  // for CalculateCje, ClearCPictInfo
#include "ostrane/ostrane.h"
#include "page_client.h"   // for probe_page::packedDibOf

namespace fuzz {

int setPage(int width, int height, const std::uint8_t* bits, std::size_t size, int type) {
    CPICT_INFO image{};
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 1;
    image.bytesPerRow = CalculateCje(width, 1);
    image.xDpi = image.yDpi = 300;
    const std::size_t bytes = static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(height);
    image.bits = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (image.bits == nullptr) return 0;
    for (std::size_t i = 0; size > 0 && i < bytes; ++i) image.bits[i] = bits[i % size];
    LayoutImagePage page{probe_page::packedDibOf(image)};
    ClearCPictInfo(&image);
    if (page.bitmap == nullptr) return 0;
    const int result = SetLayoutImageEx(&page, nullptr, nullptr, nullptr, type, 1, 0, 0, 0, 0, 1, 0);
    GlobalFree(page.bitmap);
    return result;
}

}  // namespace fuzz
