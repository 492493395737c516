/*
 * Saves copies of the first binary and closed page before layout and moves them back on
 * destruction, while the drivers get pointers to the library state's own images.
 */
#include "api/layout_entry_images.h"

#include "layout/driver/driver_layout.h"  // for LayoutImages
#include "records/library_state.h"
#include "idrava_image.h"   // for MICopyCPictToCPict, ClearCPictInfo

namespace ostrane {

namespace {

// Index of the 1/8-reduced page in the binary set.
constexpr int kReducedImageIndex = 3;

// An image without bits counts as copied, so a missing closed page does not make kept() false.
bool copyIfPresent(const CPICT_INFO& image, CPICT_INFO& copy) {
    return image.bits == nullptr || MICopyCPictToCPict(&image, &copy) == 1;
}

void putBack(CPICT_INFO& copy, CPICT_INFO& image) {
    if (copy.bits == nullptr) return;
    ClearCPictInfo(&image);
    image = copy;
    // The bits now belong to image; emptying copy leaves them one owner.
    copy = CPICT_INFO{};
}

}  // namespace

KeptPageImages::KeptPageImages() {
    LibraryState& state = libraryState();
    // If the binary copy fails, the closed page is not copied and its putBack does nothing.
    kept_ = copyIfPresent(state.binaryImage[0], binary_) && copyIfPresent(state.closedImage[0], closed_);
}

KeptPageImages::~KeptPageImages() {
    LibraryState& state = libraryState();
    putBack(binary_, state.binaryImage[0]);
    putBack(closed_, state.closedImage[0]);
}

LayoutImages pageLayoutImages() {
    LibraryState& state = libraryState();
    CPICT_INFO* closed = state.closedImage[0].bits != nullptr ? &state.closedImage[0] : nullptr;
    return {&state.binaryImage[0], &state.recognisedMask[0], closed, &state.binaryImage[kReducedImageIndex]};
}

}  // namespace ostrane
