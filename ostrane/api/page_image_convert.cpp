/*
 * Turns the working image of a page into binary, gray and colour pages, and enlarges, closes,
 * cleans or rebinarises them on request. makePageImages comes first, because the other steps read
 * the binary or gray page it fills in. Images change hands by copying descriptors, so each pixel
 * buffer must keep a single owner: the source descriptor is emptied or abandoned once copied, and
 * an old page is released before it is overwritten.
 */
#include "api/page_image_convert.h"

#include <algorithm>

#include "layout/binarise/binarise.h"            // for binarizeGrayImage, binarizeGrayAdaptive
#include "layout/image/bitimage.h"            // for upscalePageImages, closeInRect, removeNoiseInRect, clearImageSet
#include "api/page_image_dib.h"  // for writePageBitmap, writeScaledPageBitmap
#include "api/page_image_state.h"
#include "records/status.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "idrava_transform.h"    // for MakeShrinkImageFromPict
#include "layout/page_measure.h"  // for measureEffectiveResolution

namespace ostrane {

namespace {

// Contrast limit of the adaptive binarisation, gray levels.
constexpr int kAdaptiveContrast = 10;
// Smooth scaling for enlarged gray and colour pages.
constexpr int kSmoothScaling = 1;

// Translates the image library's codes into the library's own status codes; anything but success
// and out of memory becomes -1.
int conversionResult(int result) {
    if (result == kIdravaOk) return kSuccess;
    return result == kIdravaOutOfMemory ? kOutOfMemory : -1;
}

// Gray page from the 8-bit colour page, binary page from the gray page.
int grayAndBinaryFromColour(const PageImageSets& sets) {
    int result = Convert8BitColorImageTo8BitGrayscaleImage(sets.colour, sets.gray);
    if (result != kIdravaOk) return conversionResult(result);
    if (sets.binary->bits != nullptr) return kSuccess;
    return conversionResult(MakeBinDataFromGrayscaleData(sets.gray, sets.binary, 0, 0));
}

}  // namespace

void releaseImageSet(CPICT_INFO* set) { clearImageSet(set); }

// The page kind is written before the conversion starts, so it is set even when that fails; an
// unsupported depth leaves it alone.
int makePageImages(CPICT_INFO* work, const PageImageSets& sets, int binMode, int* pageKind) {
    switch (work->bitsPerPixel) {
    case 1:
        *pageKind = kPageBinary;
        // The old binary page is released before its descriptor is overwritten. Emptying work
        // afterwards leaves the pixel buffer with one owner.
        ClearCPictInfo(sets.binary);
        *sets.binary = *work;
        *work = CPICT_INFO{};
        return kSuccess;
    case 4: {
        *pageKind = kPageColour4;
        const int result = Convert4BitColorImageTo8BitColorImage(work, sets.colour);
        return result == kIdravaOk ? grayAndBinaryFromColour(sets) : conversionResult(result);
    }
    case 8:
        if (work->paletteCount > 0) {
            *pageKind = kPageColour8;
            const int result = MICopyCPictToCPict(work, sets.colour);
            return result == kIdravaOk ? grayAndBinaryFromColour(sets) : conversionResult(result);
        } else {
            *pageKind = kPageGray;
            const int result = MICopyCPictToCPict(work, sets.gray);
            if (result != kIdravaOk) return conversionResult(result);
            return conversionResult(MakeBinDataFromGrayscaleData(sets.gray, sets.binary, 0, 0));
        }
    case 24: {
        *pageKind = kPageColour24;
        int result = Convert24BitColorImageTo8BitColorImage(work, sets.colour);
        if (result == kIdravaOk) result = Convert24BitColorImageTo8BitGrayscaleImage(work, sets.gray);
        if (result != kIdravaOk) return conversionResult(result);
        if (sets.binary->bits != nullptr) return kSuccess;
        result = binarizeGrayImage(sets.gray, sets.binary, std::min(binMode, int{kBinarizeChooseByHistogram}));
        // binarizeGrayImage answers in the library's own status codes, so conversionResult is not
        // used here.
        return result == kSuccess || result == kOutOfMemory ? result : -1;
    }
    default: return -1;
    }
}

int upscaleLowResolutionPage(CPICT_INFO* work, const PageImageSets& sets, int pageKind, int binMode,
                             HGLOBAL* enlargedBitmap, bool* workChanged, double* enlargement) {
    std::int16_t resolution = -1;
    const int measured = measureEffectiveResolution(&resolution, sets.binary);
    if (measured != kSuccess) return measured;
    double factor = 1;
    const int scaled =
        upscalePageImages(resolution, sets.binary, sets.gray, sets.colour, pageKind, kSmoothScaling, binMode, &factor);
    if (scaled == kOutOfMemory) return kOutOfMemory;
    if (factor <= 1) return kSuccess;
    CPICT_INFO enlarged{};
    int result = kSuccess;
    if (enlargedBitmap != nullptr) {
        // The enlarged page goes straight into the caller's new bitmap: the
        // working image keeps its geometry only.
        if (pageKind != kPageBinary) {
            // A 24-bit page's gray page was made from it and enlarged the same way.
            const CPICT_INFO* scaledGray = pageKind == kPageColour24 ? sets.gray : nullptr;
            result = writeScaledPageBitmap(work, factor, kSmoothScaling, enlargedBitmap, &enlarged, scaledGray);
        } else {
            // upscalePageImages has already enlarged the binary page, so it is written without a
            // factor. The null bits passed to describeImage leave enlarged with geometry only.
            result = writePageBitmap(sets.binary, enlargedBitmap);
            if (result == kSuccess) enlarged = describeImage(*sets.binary, nullptr, sets.binary->width,
                                                             sets.binary->bytesPerRow, sets.binary->height, 1);
        }
    } else {
        // makePageImages moved a 1-bit page's pixels out of work, so the already enlarged binary
        // page is copied; the other kinds still have their pixels in work and are scaled by the
        // factor.
        result = pageKind == kPageBinary ? duplicateImage(sets.binary, &enlarged)
                                         : MakeShrinkImageFromPict(work, &enlarged, factor, kSmoothScaling);
    }
    if (result != kSuccess) {
        ClearCPictInfo(&enlarged);
        return conversionResult(result);
    }
    // The working image is given up only once its replacement is complete. The assignment hands
    // over the buffer, so enlarged must not be released after it.
    ClearCPictInfo(work);
    *work = enlarged;
    *workChanged = true;
    *enlargement = factor;
    return kSuccess;
}

int makeClosedImage(const CPICT_INFO* binary, CPICT_INFO* closed) {
    ClearCPictInfo(closed);
    if (duplicateImage(binary, closed) != kSuccess) return kOutOfMemory;
    // The corners are inclusive and cover whole bytes, padding bits too: 100 bytes per row and 50
    // rows give 0..799 by 0..49.
    const LayoutRect whole{0, 0, 8 * binary->bytesPerRow - 1, binary->height - 1};
    if (closeInRect(binary, closed, whole) == 0) return kSuccess;
    ClearCPictInfo(closed);
    return kOutOfMemory;
}

int makeClearedMask(const CPICT_INFO* binary, CPICT_INFO* mask) {
    // The previous mask is released first, so a failed allocation leaves no outdated mask behind.
    ClearCPictInfo(mask);
    const std::size_t size = static_cast<std::size_t>(binary->bytesPerRow) * binary->height;
    std::uint8_t* bits = allocImageBuffer(size);
    if (bits == nullptr) return kOutOfMemory;
    *mask = describeImage(*binary, bits, binary->width, binary->bytesPerRow, binary->height, 1);
    mask->fileName = nullptr;
    return kSuccess;
}

int removePageSpeckle(CPICT_INFO* binary) { return removeNoiseInRect(binary, nullptr); }

int binarizePageAdaptively(const PageImageSets& sets) {
    // 18 is 1.8 mm in tenths, and 4 / 100 approximates the 1 / 25.4 inch in a millimetre. In
    // integer steps 300 dpi gives 5400, 21600, 216 and then 21 pixels.
    const int halfSize = pageResolution(sets.binary) * 18 * 4 / 100 / 10;
    CPICT_INFO binary{};
    const int result = binarizeGrayAdaptive(sets.gray, &binary, halfSize, kAdaptiveContrast);
    if (result != kSuccess) {
        ClearCPictInfo(&binary);
        return result;
    }
    // Success without bits means that no new page was made, so the old binary page stays.
    if (binary.bits == nullptr) return kSuccess;
    // The resolution is copied while the old page's descriptor still holds it, so the release has
    // to come after.
    binary.effectiveDpi = sets.binary->effectiveDpi;
    ClearCPictInfo(sets.binary);
    *sets.binary = binary;
    return kSuccess;
}

}  // namespace ostrane
