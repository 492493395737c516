// The page pipeline: a page bitmap made from the input is set and laid out.
// The first four bytes choose the size, the rest are the pixel rows.
#include "fuzz_input.h"
#include "fld.h"
#include "fld_attr.h"
#include "ostrane/ostrane.h"
#include "page_input.h"

namespace {

// Wide enough for the many runs per row of a noisy page, small enough that an
// input lays out in milliseconds.
constexpr int kMostWidth = 4096;
constexpr int kMostHeight = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ShowMessage(0);  // no message or progress box: there is no window system
    if (size < 4) return 0;
    const int width = 1 + (data[0] | data[1] << 8) % kMostWidth;
    const int height = 1 + (data[2] | data[3] << 8) % kMostHeight;
    if (fuzz::setPage(width, height, data + 4, size - 4, 1) != 0) return 0;
    FldAttr attributes{};
    attributes.direction = 4;
    Fld* areas = nullptr;
    GetLayout(nullptr, &attributes, &areas, nullptr, 0x8000, 0);
    ReorderLayout(1, &areas);
    free_userfld_all(&areas);
    return 0;
}
