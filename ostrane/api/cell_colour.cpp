// Background colours of table cells on a colour page: the page bitmap is
// kept in cellColourImage between the first and the closing call, and each
// cell is measured against the binary page image.
#include <cstdint>

#include "bezzolt.h"                   // for MIGetLetterBackgroundColorFromCPICT
#include "api/background_colour.h"  // for kWhiteColour, packedColour
#include "records/library_state.h"      // for libraryState
#include "api/page_image_dib.h"     // for readPageBitmap
#include "idrava.h"                    // for ClearCPictInfo
#include "ostrane.h"

namespace {

using ostrane::kWhiteColour;

// The background behind rect, packed as third byte << 16 | second << 8 |
// first; white when nothing can be measured.
std::int32_t measureBackground(const RECT* rect) {
    const ostrane::LibraryState& state = ostrane::libraryState();
    MILetterBackgroundColor colours{};
    if (rect == nullptr || state.cellColourImage.bits == nullptr ||
        MIGetLetterBackgroundColorFromCPICT(&state.cellColourImage, &state.binaryImage[0], rect, &colours) < 0) {
        return kWhiteColour;
    }
    return ostrane::packedColour(colours.background);
}

}  // namespace

extern "C" {

std::int32_t GetFirstCellBkColor(const RECT* rect, HGLOBAL bitmap) {
    CPICT_INFO& image = ostrane::libraryState().cellColourImage;
    ClearCPictInfo(&image);
    if (bitmap == nullptr || ostrane::readPageBitmap(bitmap, &image) != 1) return kWhiteColour;
    return measureBackground(rect);
}

std::int32_t GetNextCellBkColor(const RECT* rect) { return measureBackground(rect); }

void CloseCellBkColor() { ClearCPictInfo(&ostrane::libraryState().cellColourImage); }

}  // extern "C"
