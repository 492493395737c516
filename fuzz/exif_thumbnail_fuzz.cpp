// A camera JPEG's EXIF data read for its date and its thumbnail, as the
// camera import's dialog does for every photograph on a card.
#include <string>

#include "fuzz_input.h"
#include "input/exif_thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::input;
    const std::string path = fuzz::scratchFolder() + "/IMG_0001.JPG";
    if (!fuzz::writeFile(path, data, size)) return 0;
    std::string output, date;
    ExtractExifThumbnail(path, "thumbnail", fuzz::scratchFolder(), output, date, ExifMode::kThumbnail);
    return 0;
}
