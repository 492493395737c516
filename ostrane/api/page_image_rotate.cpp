// Right-angle turns of the caller's image together with the page images, and
// the accessors of the page images.
#include <cstdint>
#include <initializer_list>

#include "records/library_state.h"
#include "api/page_image_convert.h"  // for makeClearedMask
#include "api/page_image_deskew.h"   // for rotateImageByKind
#include "records/status.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"  // for the quarter and half turns
#include "ostrane/ostrane.h"

namespace ostrane {

namespace {

enum RotateKind : std::int16_t { kTurnLeft = 2, kTurnRight = 3, kTurnOver = 4 };
constexpr int kNotRotated = -1;

using Turn = int (*)(CPICT_INFO*);

// Folds the transform's codes into the library's: success is 0, a memory shortage keeps its own
// code, and other failures become -1.
int turnResult(int result) {
    if (result == kIdravaOk) return 0;
    return result == kIdravaOutOfMemory ? kOutOfMemory : kNotRotated;
}

// Turns every page image that exists, then makes the recognised-area mask
// anew for the turned page.
int turnPageImages(Turn turn) {
    LibraryState& state = libraryState();
    for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage}) {
        if (set->bits == nullptr) continue;
        const int result = turn(set);
        if (result != kIdravaOk) return turnResult(result);
        // Whatever was derived from the unturned pixels would no longer match the image.
        releaseDerivedImages(set);
    }
    if (state.binaryImage[0].bits == nullptr) return 0;
    // A quarter turn swaps width and height, so the old mask would not fit the page; its marks are
    // not carried over.
    return makeClearedMask(&state.binaryImage[0], &state.recognisedMask[0]) == kSuccess ? 0 : kOutOfMemory;
}

}  // namespace

}  // namespace ostrane

extern "C" int RotateImage(int /*ignored*/, std::int16_t kind, CPICT_INFO* image, const FldAttr* attributes,
                           const RECT* rect, int splitX, int* angle) {
    using namespace ostrane;
    Turn callerTurn = nullptr;
    Turn pageTurn = nullptr;
    int degrees = 0;
    switch (kind) {
    // The caller's image and the page images take opposite quarter turns, and the reported angle
    // follows the caller's: kind 2 uses the 270 degree turn on the image, the 90 degree turn on
    // the page, and reports 270.
    case kTurnLeft: callerTurn = Make270DegreeRotatedImage, pageTurn = Make90DegreeRotatedImage, degrees = 270; break;
    case kTurnRight: callerTurn = Make90DegreeRotatedImage, pageTurn = Make270DegreeRotatedImage, degrees = 90; break;
    case kTurnOver: callerTurn = pageTurn = Make180DegreeRotatedImage, degrees = 180; break;
    default: return rotateImageByKind(kind, image, attributes, rect, splitX, angle);
    }
    // The caller's image is optional and goes first, so a failure here returns before a page image
    // is touched.
    if (image != nullptr && image->bits != nullptr) {
        const int result = turnResult(callerTurn(image));
        if (result != 0) return result;
    }
    const int result = turnPageImages(pageTurn);
    // On failure the caller's angle keeps its old value.
    if (result == 0 && angle != nullptr) *angle = degrees;
    return result;
}

// Hands out the library's own image set, not a copy; the next set or turn changes it under the
// caller.
extern "C" CPICT_INFO* GetLayoutImage() { return ostrane::libraryState().binaryImage; }
extern "C" CPICT_INFO* GetGimg0() { return ostrane::libraryState().grayImage; }

extern "C" int AutoRotate() { return 0; }

extern "C" int ManualRotate() { return 0; }
