// The page image part of an OCR work file, as a page is restored and shown:
// held to the image limits on its header, then decoded. Whatever the header
// claims, an image past the limits is never decoded.
#include <cstdlib>
#include <string>

#include "document/dib_pict.h"      // for ScopedPict
#include "document/image_limits.h"  // for ImageFileWithinLimits, WithinImageLimits
#include "fuzz_input.h"
#include "idrava.h"                 // for LoadImageFileProcEx

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::document;
    std::string path = fuzz::scratchFolder() + "/page.tif";
    if (!fuzz::writeFile(path, data, size)) return 0;
    if (!ImageFileWithinLimits(path)) return 0;
    ScopedPict picture;
    picture.fileName = path.data();
    if (LoadImageFileProcEx(&picture, 0, 0, nullptr, nullptr, nullptr) != kIdravaOk) return 0;
    // The decoded picture is the one the header described.
    if (!WithinImageLimits(static_cast<std::uint64_t>(picture.width), static_cast<std::uint64_t>(picture.height)))
        std::abort();
    return 0;
}
