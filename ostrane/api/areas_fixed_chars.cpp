// Registration of a fixed-character area over a 1-bit page the program hands
// over: the page becomes the library's binary page image and the area's
// character boxes are found once on it.
#include <cstdlib>
#include <cstring>

#include "records/field_create_fixed_chars.h"  // for boxFixedCharsOnRegistration
#include "records/library_state.h"             // for libraryState
#include "records/status.h"                    // for kOutOfMemory
#include "fld.h"
#include "globalmem.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "ostrane.h"

namespace {

// Rows of the program's 1-bit pages are padded to 16 bits.
std::int32_t rowBytesOf(std::int32_t width) { return (width + 15) / 16 * 2; }

}  // namespace

int RegstFixedCharsArea(Fld* area, HGLOBAL bits, std::int32_t width, std::int32_t height, std::int16_t resolution) {
    if (bits == nullptr || width <= 0 || height <= 0) return 0;
    const std::int32_t bytesPerRow = rowBytesOf(width);
    const auto size = static_cast<SIZE_T>(bytesPerRow) * static_cast<SIZE_T>(height);
    // A block smaller than the page it claims to hold is refused, not read past.
    if (GlobalSize(bits) < size) return 0;
    const auto* source = static_cast<const std::uint8_t*>(GlobalLock(bits));
    if (source == nullptr) return 0;

    // The library keeps its own copy: the caller's block stays the caller's.
    auto* copy = static_cast<std::uint8_t*>(std::malloc(size));
    if (copy == nullptr) {
        GlobalUnlock(bits);
        return ostrane::kOutOfMemory;
    }
    std::memcpy(copy, source, size);
    CPICT_INFO& page = ostrane::libraryState().binaryImage[0];
    ClearCPictInfo(&page);
    page.bits = copy;
    page.width = width;
    page.bytesPerRow = bytesPerRow;
    page.height = height;
    page.bitsPerPixel = 1;
    page.xDpi = page.yDpi = page.effectiveDpi = resolution;

    int result = 0;
    if (area != nullptr && area->attr.fixedChars == 1) result = ostrane::boxFixedCharsOnRegistration(area, &page);
    GlobalUnlock(bits);
    return result == ostrane::kOutOfMemory ? ostrane::kOutOfMemory : 0;
}
