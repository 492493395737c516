// A page image's companions in the work folder: the ruled-line file (.drw)
// and a BMP read as a packed DIB.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "ui/dib_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string image = fuzz::scratchFolder() + "/page.bmp";
    if (!fuzz::writeFile(varnel::RuledLineFilePath(image.c_str()), data, size)) return 0;
    std::vector<varnel::RuledLineRecord> records;
    varnel::ReadRuledLineFile(image.c_str(), records);
    if (!fuzz::writeFile(image, data, size)) return 0;
    const auto dib = varnel::ReadDibFile(image.c_str());
    if (!dib.empty()) varnel::GetDibBitsAddress(dib.data());
    return 0;
}
