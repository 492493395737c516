// Image files of every format: information, then the whole load.
#include "fuzz_input.h"
#include "idrava_file.h"
#include "idrava_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratchFolder() + "/image";
    if (!fuzz::writeFile(path, data, size)) return 0;
    // fileName takes a writable char pointer, so the constant path is copied.
    std::string name = path;
    CPICT_INFO info{};
    info.fileName = name.data();
    LookImageInfo(&info);
    CPICT_INFO image{};
    image.fileName = name.data();
    LoadImageFileProc(&image, 0, 0);
    // The load's result is not checked: this runs after a failed load too, on a struct that began
    // zeroed.
    ClearCPictInfo(&image);
    return 0;
}
