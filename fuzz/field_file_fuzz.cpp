// Field files: the input is loaded as a page's field file, beside page images
// of a small page saved once, and the stored layout is then reordered, laid
// out again in a drawn rectangle, undone and redone.
#include <cstdint>
#include <string>

#include "fld.h"
#include "fuzz_input.h"
#include "ostrane/ostrane.h"
#include "page_input.h"

namespace {

constexpr int kPageWidth = 160;
constexpr int kPageHeight = 96;

// The field file's path, with the images of a small laid-out page beside it.
const std::string& fieldFile() {
    static const std::string path = [] {
        const std::string file = fuzz::scratchFolder() + "/page.fld";
        const std::uint8_t stripes[] = {0x00, 0x00, 0xF0, 0x0F, 0x00, 0xFF, 0x00, 0x3C};
        fuzz::setPage(kPageWidth, kPageHeight, stripes, sizeof stripes, 1);
        Fld* areas = nullptr;
        SaveFldToFile(file.c_str(), areas, "", 0);
        return file;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ShowMessage(0);  // no message or progress box: there is no window system
    const std::string& path = fieldFile();
    if (!fuzz::writeFile(path, data, size)) return 0;
    Fld* areas = nullptr;
    if (LoadFldFromFile(path.c_str(), &areas, 1, nullptr, 0, nullptr, nullptr) == 1) {
        ReorderLayout(1, &areas);
        const RECT drawn{0, 0, kPageWidth - 1, kPageHeight - 1};
        ImmediateLayout(nullptr, nullptr, &areas, &drawn, 1, 1, 0, 0);
        UndoLayout(&areas);
        RedoLayout(&areas);
        FirstSentence(nullptr, nullptr, 1, nullptr);
    }
    free_Sfld_all(&areas, 0);
    return 0;
}
