// Straightening and free rotation of the caller's image together with the
// page images (RotateImage kinds 5 to 9), skew measurement of given bits
// (AutoRotateEx) and the page orientation (AutoRotatePaper).
#include "api/page_image_deskew.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <array>
#include <initializer_list>

#include "api/history.h"             // for clearHistory
#include "api/page_image_convert.h"  // for makeClearedMask
#include "api/page_image_state.h"    // for defaultAttributes
#include "fld_attr.h"
#include "globalmem.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"  // for MIMakeRotatedImage, MISimpleRotationByRegion, MIAutoSkewWhole
#include "kerravin.h"          // for SetRcgEngin
#include "layout/ruled_lines/ruled_lines.h"  // for extractPageRuledLines
#include "layout/binarise/binarise.h"  // for binarizeByLayoutBlocks, binarizeGrayImage
#include "layout/image/bitimage.h"
#include "layout/image/geometry.h"  // for rotateImageByAngle
#include "layout/image/turned_corners.h"
#include "layout/orientation/orientation.h"
#include "layout/skew/skew.h"
#include "records/layout_lists.h"  // for freeLayoutResult
#include "records/library_state.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr int kNotRotated = -1;
// Binarisation mode that chooses its method from the page's histogram.
constexpr int kHistogramBinarisation = 2;
// The ruled lines are found again on a straightened page as the program's
// line search does.
constexpr int kProgramLinesMode = 1;

int signedAreaType(const FldAttr* attributes) {
    const FldAttr& a = attributes != nullptr ? *attributes : defaultAttributes();
    return static_cast<std::int8_t>(a.areaType);
}

int directionOf(const FldAttr* attributes) {
    return (attributes != nullptr ? *attributes : defaultAttributes()).direction;
}

// Rotates the rectangle of one image in place about its centre.
int rotateImageRegion(CPICT_INFO* image, const LayoutRect& rect, double degrees) {
    if (image->bits == nullptr || degrees == 0) return kSuccess;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    if (image->bitsPerPixel != 1)
        return MISimpleRotationByRegion(image, &r, -degrees) == kIdravaOk ? kSuccess : kOutOfMemory;
    CPICT_INFO piece{};
    int result = MakeSubPictImageFromPict(image, &r, &piece);
    if (result == kIdravaOk && rotateImageByAngle(&piece, degrees, 0) != kSuccess) result = kIdravaOutOfMemory;
    if (result == kIdravaOk) result = CreateBlendImage(image, &r, &piece, 0, 0);
    ClearCPictInfo(&piece);
    return result == kIdravaOk ? kSuccess : kOutOfMemory;
}

std::array<CPICT_INFO*, 4> pageImages() {
    LibraryState& state = libraryState();
    return {state.binaryImage, state.grayImage, state.colourImage, state.closedImage};
}

// After the page changed its geometry or content: the recognised-area mask
// anew, cleared, with the binary page's geometry.
int remakeMask() {
    LibraryState& state = libraryState();
    ClearCPictInfo(&state.recognisedMask[0]);
    if (state.binaryImage[0].bits == nullptr) return 0;
    return makeClearedMask(&state.binaryImage[0], &state.recognisedMask[0]) == kSuccess ? 0 : kOutOfMemory;
}

// The page was rotated as a whole: its layout, history and ruled lines
// belong to the old page.
int startPageAgain() {
    LibraryState& state = libraryState();
    freeLayoutResult(state.layoutResult);
    clearHistory();
    const CPICT_INFO* source = state.closedImage[0].bits != nullptr ? state.closedImage : state.binaryImage;
    extractPageRuledLines(state.ruledLineSet, source, kProgramLinesMode);
    return remakeMask();
}

// The black corners a turned page brought along, found on its 1-bit page
// (or on the caller's image when that is the only 1-bit one), are painted
// white in the caller's image and every page image before they turn.
void whitenCornersBeforeTurning(CPICT_INFO* image) {
    const CPICT_INFO* binary = libraryState().binaryImage;
    if (binary->bits == nullptr) binary = image;
    const TurnedCorners corners = findTurnedCorners(binary);
    if (!anyTurnedCorner(corners)) return;
    whitenTurnedCorners(image, corners);
    for (CPICT_INFO* set : pageImages()) whitenTurnedCorners(set, corners);
}

// Rotates the caller's image and every page image by the angle.
int rotateWholePage(CPICT_INFO* image, double degrees) {
    whitenCornersBeforeTurning(image);
    if (image != nullptr && rotateAnyImage(image, degrees) != kSuccess) return kOutOfMemory;
    for (CPICT_INFO* set : pageImages()) {
        if (rotateAnyImage(set, degrees) != kSuccess) return kOutOfMemory;
        releaseDerivedImages(set);
    }
    return startPageAgain();
}

int rotatePageRegion(CPICT_INFO* image, const LayoutRect& rect, double degrees) {
    if (image != nullptr && rotateImageRegion(image, rect, degrees) != kSuccess) return kOutOfMemory;
    for (CPICT_INFO* set : pageImages()) {
        if (rotateImageRegion(set, rect, degrees) != kSuccess) return kOutOfMemory;
        releaseDerivedImages(set);
    }
    return remakeMask();
}

// The image skew is measured on: the closed page when there is one, it
// joins the strokes of broken characters.
CPICT_INFO* measuringImage() {
    LibraryState& state = libraryState();
    return state.closedImage[0].bits != nullptr ? state.closedImage : state.binaryImage;
}

int roundedDegrees(double degrees) { return static_cast<int>(std::lround(degrees)); }

int deskewWholePage(CPICT_INFO* image, const FldAttr* attributes, int* angle) {
    double degrees = 0;
    if (libraryState().binaryImage[0].bits != nullptr) {
        double unused = 0;
        LayoutRect r1{};
        LayoutRect r2{};
        const int measured = deskewImage(&degrees, &unused, &r1, &r2, measuringImage(), signedAreaType(attributes),
                                         directionOf(attributes), false, false);
        if (angle != nullptr) *angle = roundedDegrees(degrees);
        if (measured == kDeskewStraight) return 0;
        if (measured != kDeskewFound) return kNotRotated;
    } else {
        if (image == nullptr || image->bits == nullptr) return kNotRotated;
        if (MIAutoSkewWhole(image, &degrees) != kIdravaOk) return kNotRotated;
        degrees = -degrees;  // the image library's angle turns clockwise
        if (angle != nullptr) *angle = roundedDegrees(degrees);
    }
    return rotateWholePage(image, degrees);
}

// Measures the rectangle of the page (or of the caller's image without a
// page) and straightens it in place. *degrees receives the angle.
int deskewPageRegion(CPICT_INFO* image, const LayoutRect& rect, const FldAttr* attributes, double* degrees) {
    *degrees = 0;
    int measured = kDeskewNothingMeasured;
    if (libraryState().binaryImage[0].bits != nullptr) {
        measured = deskewRegion(degrees, measuringImage(), rect, signedAreaType(attributes), directionOf(attributes),
                                false);
        if (measured == kDeskewFailed) return kOutOfMemory;
    } else if (image != nullptr && image->bits != nullptr) {
        const RECT r{rect.left, rect.top, rect.right, rect.bottom};
        if (MIAutoSkewRegion(image, &r, degrees) == kIdravaOk) {
            *degrees = -*degrees;
            measured = *degrees != 0 ? kDeskewFound : kDeskewStraight;
        }
    }
    if (measured != kDeskewFound) return measured == kDeskewStraight ? 0 : kNotRotated;
    return rotatePageRegion(image, rect, *degrees);
}

int pageWidth(const CPICT_INFO* image) {
    const CPICT_INFO& binary = libraryState().binaryImage[0];
    if (binary.bits != nullptr) return 8 * binary.bytesPerRow;
    return image != nullptr ? image->width : 0;
}

int pageHeight(const CPICT_INFO* image) {
    const CPICT_INFO& binary = libraryState().binaryImage[0];
    if (binary.bits != nullptr) return binary.height;
    return image != nullptr ? image->height : 0;
}

int deskewSpreadAt(CPICT_INFO* image, const FldAttr* attributes, int splitX) {
    const int width = pageWidth(image);
    const int height = pageHeight(image);
    if (width <= 0 || height <= 0 || splitX <= 0 || splitX >= width - 1) return kNotRotated;
    double left = 0;
    double right = 0;
    const int l = deskewPageRegion(image, {0, 0, splitX - 1, height - 1}, attributes, &left);
    if (l == kOutOfMemory) return l;
    const int r = deskewPageRegion(image, {splitX, 0, width - 1, height - 1}, attributes, &right);
    if (r == kOutOfMemory) return r;
    return l == 0 || r == 0 ? 0 : kNotRotated;
}

int deskewSpreadMeasuredTogether(CPICT_INFO* image, const FldAttr* attributes) {
    if (libraryState().binaryImage[0].bits == nullptr) return deskewSpreadAt(image, attributes, pageWidth(image) / 2);
    double left = 0;
    double right = 0;
    LayoutRect leftRect{};
    LayoutRect rightRect{};
    const int measured = deskewImage(&left, &right, &leftRect, &rightRect, measuringImage(),
                                     signedAreaType(attributes), directionOf(attributes), true, false);
    if (measured == kDeskewStraight) return 0;
    if (measured != kDeskewFound) return kNotRotated;
    if (rotatePageRegion(image, leftRect, left) != 0) return kOutOfMemory;
    return rotatePageRegion(image, rightRect, right);
}

}  // namespace

int rotateAnyImage(CPICT_INFO* image, double degrees) {
    if (image->bits == nullptr || degrees == 0) return kSuccess;
    if (image->bitsPerPixel == 1) return rotateImageByAngle(image, degrees, 1);
    // The image library turns clockwise for positive angles.
    const int result = MIMakeRotatedImage(image, -degrees);
    return result == kIdravaOk ? kSuccess : kOutOfMemory;
}

int deskewPageImages(CPICT_INFO* work, int binOption) {
    LibraryState& state = libraryState();
    CPICT_INFO* binary = state.binaryImage;
    CPICT_INFO* gray = state.grayImage;
    CPICT_INFO* colour = state.colourImage;
    const bool colourPage = colour->bits != nullptr;
    if (!colourPage && gray->bits == nullptr) return binary->bits != nullptr ? kSuccess : 0;
    if (binary->bits == nullptr) {
        if (binarizeGrayImage(gray, binary, kHistogramBinarisation) == kOutOfMemory) return kOutOfMemory;
        binary->effectiveDpi = gray->effectiveDpi;
    }
    const FldAttr& attributes = defaultAttributes();
    double degrees = 0;
    double unused = 0;
    LayoutRect r1{};
    LayoutRect r2{};
    const int measured = deskewImage(&degrees, &unused, &r1, &r2, binary, static_cast<std::int8_t>(attributes.areaType),
                                     attributes.direction, false, false);
    if (measured == kDeskewFailed) return kOutOfMemory;
    if (measured == kDeskewFound) {
        const TurnedCorners corners = findTurnedCorners(binary);
        for (CPICT_INFO* image : {colour, gray, work}) whitenTurnedCorners(image, corners);
        for (CPICT_INFO* image : {colour, gray, work}) {
            if (image != nullptr && rotateAnyImage(image, degrees) != kSuccess) return kOutOfMemory;
        }
        releaseDerivedImages(colour);
        releaseDerivedImages(gray);
    }
    // The binary page is made anew from the straightened page.
    const std::int16_t dpi = binary->effectiveDpi;
    if (!colourPage) {
        releaseImageSet(binary);
        binOption = 0;
    }
    int made = binarizeByLayoutBlocks(colourPage ? colour : nullptr, gray, binary, binOption);
    if (made == kOutOfMemory) return kOutOfMemory;
    if (made != kSuccess) {
        // Without blocks to guide it the page is binarised as a whole, so that
        // the page never goes without its binary image.
        releaseImageSet(binary);
        made = binarizeGrayImage(gray, binary, kHistogramBinarisation);
        if (made == kOutOfMemory) return kOutOfMemory;
    }
    releaseDerivedImages(binary);
    binary->effectiveDpi = dpi;
    return kSuccess;
}

void releaseDerivedImages(CPICT_INFO* set) {
    for (int i = 1; i < kImageSetSize; ++i) ClearCPictInfo(&set[i]);
}

int rotateImageByKind(std::int16_t kind, CPICT_INFO* image, const FldAttr* attributes, const RECT* rect, int splitX,
                      int* angle) {
    switch (kind) {
    case kRotateDeskewPage: return deskewWholePage(image, attributes, angle);
    case kRotateDeskewSpread: return deskewSpreadAt(image, attributes, splitX);
    case kRotateDeskewRect: {
        if (rect == nullptr) return kNotRotated;
        double degrees = 0;
        const int result = deskewPageRegion(image, {rect->left, rect->top, rect->right, rect->bottom}, attributes,
                                            &degrees);
        if (angle != nullptr) *angle = roundedDegrees(degrees);
        return result;
    }
    case kRotateByAngle:
        if (angle == nullptr) return kNotRotated;
        return rotateWholePage(image, *angle);
    case kRotateDeskewHalves: return deskewSpreadMeasuredTogether(image, attributes);
    default: return kNotRotated;
    }
}

}  // namespace ostrane

namespace {

// The skew mode of an attribute block: a table page for table areas.
int skewModeOf(const FldAttr* attributes) {
    return attributes != nullptr && attributes->areaType == kAreaTable ? ostrane::kSkewTablePage
                                                                        : ostrane::kSkewTextPage;
}

// Resolution given to bits that come without one.
constexpr std::int16_t kAssumedDpi = 400;
// AutoRotateEx measures a spread this far inside the page's edges (px).
constexpr int kSpreadInset = 10;

enum AutoRotateMode : int { kWholePage = 0, kSpreadAtRect = 1 };

}  // namespace

extern "C" int AutoRotateEx(HGLOBAL bits, int width, int height, const FldAttr* attributes, int mode,
                            const RECT* rect, int* angleTenths, int* centreX, int* centreY) {
    using namespace ostrane;
    if (bits == nullptr || width <= 0 || height <= 0) return kDeskewNoBits;
    // The caller's rows are padded to 16 bits; the page's to 32.
    const int sourceRow = (width + 15) / 16 * 2;
    const int pageRow = (width + 31) / 32 * 4;
    if (GlobalSize(bits) < static_cast<SIZE_T>(sourceRow) * height) return kDeskewFailed;
    const auto* source = static_cast<const std::uint8_t*>(GlobalLock(bits));
    if (source == nullptr) return kDeskewFailed;
    std::uint8_t* copy = allocImageBuffer(static_cast<std::size_t>(pageRow) * height);
    if (copy == nullptr) {
        GlobalUnlock(bits);
        return kDeskewFailed;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(copy + static_cast<std::size_t>(y) * pageRow, source + static_cast<std::size_t>(y) * sourceRow,
                    static_cast<std::size_t>(sourceRow));
    GlobalUnlock(bits);

    LibraryState& state = libraryState();
    CPICT_INFO page = describeImage(state.binaryImage[0], copy, width, pageRow, height, 1);
    if (page.xDpi <= 0) page.xDpi = page.yDpi = kAssumedDpi;
    if (page.effectiveDpi <= 0) page.effectiveDpi = page.xDpi;
    releaseImageSet(state.binaryImage);
    state.binaryImage[0] = page;
    // The mask follows the page's geometry, or recognition would mark
    // outside it.
    ClearCPictInfo(&state.recognisedMask[0]);
    if (makeClearedMask(&state.binaryImage[0], &state.recognisedMask[0]) != kSuccess) return kDeskewFailed;

    CPICT_INFO* image = &state.binaryImage[0];
    const int skewMode = skewModeOf(attributes);
    const int direction = (attributes != nullptr ? *attributes : defaultAttributes()).direction;
    double degrees = 0;
    if (mode == kWholePage) {
        double unused = 0;
        LayoutRect r1{};
        LayoutRect r2{};
        const int result = deskewImage(&degrees, &unused, &r1, &r2, image, skewMode, direction, false, false);
        if (angleTenths != nullptr) *angleTenths = static_cast<int>(std::lround(degrees * 10));
        if (centreX != nullptr) *centreX = width / 2;
        if (centreY != nullptr) *centreY = height / 2;
        return result;
    }
    if (rect == nullptr) return kDeskewNothingMeasured;
    if (mode == kSpreadAtRect) {
        deskewRegion(&degrees, image, {kSpreadInset, kSpreadInset, rect->left, height - kSpreadInset}, skewMode,
                     direction, false);
        return deskewRegion(&degrees, image, {rect->left, kSpreadInset, width - kSpreadInset, height - kSpreadInset},
                            skewMode, direction, false);
    }
    return deskewRegion(&degrees, image, {rect->left, rect->top, rect->right, rect->bottom}, skewMode, direction,
                        false);
}

extern "C" int AutoRotatePaper() {
    using namespace ostrane;
    CPICT_INFO* image = &libraryState().binaryImage[0];
    if (image->bits == nullptr) return -1;
    // Orientation is read with the Japanese engine's own shapes.
    constexpr int kJapaneseShapes = 1;
    const int previous = SetRcgEngin(kJapaneseShapes);
    int angle = 0;
    const int result = detectAndRotatePaper(image, false, &angle);
    SetRcgEngin(previous);
    if (result == kOrientationUndecided || result == kOrientationFailed || result == kOrientationNoBits) return -1;
    return angle;
}
