// SetLayoutImageEx and SetLayoutImage: a page bitmap becomes the library's
// page images.
#include <algorithm>
#include <cstdint>

#include <initializer_list>

#include "records/layout_lists.h"  // for freeLayoutResult
#include "api/layout_messages.h"
#include "records/library_state.h"
#include "api/page_image_convert.h"
#include "api/page_image_deblur.h"   // for correctShakeAndDefocus
#include "api/page_image_deskew.h"   // for deskewPageImages
#include "api/page_image_dib.h"
#include "api/page_image_reverse.h"
#include "api/page_image_state.h"
#include "bezzolt.h"     // for AutoDistortionCorrection
#include "dib_layout.h"  // for idrava::parseDibHeader
#include "drevant.h"     // for kDrevantOutOfMemory
#include "globalmem.h"  // for GlobalFree
#include "idrava_result.h"
#include "idrava_image.h"
#include "layout/page_measure.h"  // for measureEffectiveResolution
#include "ostrane/ostrane.h"

namespace ostrane {

namespace {

constexpr int kOutOfMemoryString = 2108;
// Without a measurement the bitmap's resolution is used within these limits.
constexpr int kMinNominalDpi = 200;
constexpr int kMaxNominalDpi = 600;

enum SetType : int { kNewPage = 1, kSamePage = 2, kKeepMarks = 3 };
constexpr int kAdaptiveMode = 3;
constexpr int kDeskewMode = 4;
// The camera corrections of a photographed page: distortion (1) and, for
// both 1 and 2, shake and defocus.
constexpr int kCorrectDistortion = 1;
constexpr int kCorrectShakeOnly = 2;
constexpr int kColourDepth = 24;
// What the distortion correction reports besides success.
constexpr int kDistortionOutOfMemory = -111;
constexpr int kDistortionFailed = -132;
// The correction of shake and defocus shows its progress box.
constexpr int kDeblurProgressLevel = 2;

struct SetOptions {
    int type, binMode, upscale, distortionMode, normalizeReverse, measureResolution, deblurLevel, binOption;
};

// The bit depth the packed DIB in bitmap announces; 0 when it cannot be read.
int bitmapDepth(HGLOBAL bitmap) {
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(bitmap));
    if (bytes == nullptr) return 0;
    idrava::DibGeometry dib;
    const bool read = idrava::parseDibHeader(bytes, GlobalSize(bitmap), dib) == kIdravaOk;
    GlobalUnlock(bitmap);
    return read ? dib.bitCount : 0;
}

PageImageSets pageSets(LibraryState& state) {
    return {state.binaryImage, state.grayImage, state.colourImage, state.closedImage, state.recognisedMask};
}

// The working image, released on every way out.
struct WorkImage {
    CPICT_INFO image{};
    // The enlarged page already written as the caller's new bitmap; image
    // then holds its geometry only.
    HGLOBAL bitmap = nullptr;
    bool changed = false;
    ~WorkImage() {
        ClearCPictInfo(&image);
        if (bitmap != nullptr) GlobalFree(bitmap);
    }
};

void reportGeometry(const CPICT_INFO& work, int* resolution, int* width, int* height) {
    if (resolution != nullptr) *resolution = work.xDpi;
    if (width != nullptr) *width = work.width;
    if (height != nullptr) *height = work.height;
}

// The working image becomes the caller's bitmap. The new block is made
// before the old one is freed, so a failure leaves the caller's bitmap.
int replaceCallerBitmap(LayoutImagePage* page, WorkImage& work) {
    HGLOBAL replacement = work.bitmap;
    if (replacement == nullptr) {
        const int result = writePageBitmap(&work.image, &replacement);
        if (result != kSuccess) return result == kOutOfMemory ? kOutOfMemory : kBadBitmap;
    }
    work.bitmap = nullptr;
    GlobalFree(page->bitmap);
    page->bitmap = replacement;
    pageImageState().bitmap = replacement;
    return kSuccess;
}

// Effective resolution, closed page and reverse-video normalisation.
//   storeNominal: without a measurement, the nominal resolution is stored
// Writes whether the page was normalised. Returns 1 or -111.
int measurePage(LibraryState& state, const SetOptions& options, int nominalDpi, bool storeNominal,
                bool* normalised) {
    CPICT_INFO* binary = state.binaryImage;
    std::int16_t measured = -1;
    int result = 0;
    bool measuredAsIs = false;  // measured and result hold for the page as it is
    if (options.measureResolution == 1) {
        if (options.normalizeReverse == 1) {
            // Kept on the page for the normalisation, whose cells follow it
            // where the page states no resolution.
            result = measureEffectiveResolution(&measured, binary);
            if (result == kOutOfMemory) return kOutOfMemory;
            if (result == kSuccess) binary->effectiveDpi = measured;
            bool painted = false;
            if (normalizeReverseVideo(binary, &painted) == kOutOfMemory) return kOutOfMemory;
            *normalised = true;
            // A page the normalisation left alone measures the same again.
            measuredAsIs = !painted;
        }
        if (makeClosedImage(binary, state.closedImage) != kSuccess) return kOutOfMemory;
    }
    if (!measuredAsIs) {
        result = measureEffectiveResolution(&measured, binary);
        if (result == kOutOfMemory) return kOutOfMemory;
    }
    if (result != kSuccess && !storeNominal) return kSuccess;
    const auto dpi = result == kSuccess ? measured
                                        : static_cast<std::int16_t>(std::clamp(nominalDpi, kMinNominalDpi,
                                                                               kMaxNominalDpi));
    for (CPICT_INFO* image : {state.binaryImage, state.grayImage, state.colourImage, state.recognisedMask})
        image->effectiveDpi = dpi;
    if (state.closedImage->bits != nullptr) state.closedImage->effectiveDpi = dpi;
    return kSuccess;
}

int failWithWarning(const LibraryState& state) {
    showLayoutError(state.callerWindow, kOutOfMemoryString);
    return kOutOfMemory;
}

int setPage(LayoutImagePage* page, int* resolution, int* width, int* height, const SetOptions& options) {
    LibraryState& state = libraryState();
    PageImageState& imageState = pageImageState();
    const PageImageSets sets = pageSets(state);
    releaseImageSet(state.binaryImage);
    if (options.type != kKeepMarks) releaseImageSet(state.recognisedMask);
    releaseImageSet(state.colourImage);
    releaseImageSet(state.grayImage);
    releaseImageSet(state.closedImage);

    // A photographed colour page loses its shake and defocus before it is read.
    if ((options.type == kNewPage || options.type == kKeepMarks) &&
        (options.distortionMode == kCorrectDistortion || options.distortionMode == kCorrectShakeOnly) &&
        options.deblurLevel > 0 && bitmapDepth(page->bitmap) == kColourDepth) {
        const int corrected = correctShakeAndDefocus(page->bitmap, kDeblurProgressLevel);
        if (corrected == kDrevantOutOfMemory) return failWithWarning(state);
        if (corrected != 0) return corrected;
    }

    WorkImage work;
    const int read = readPageBitmap(page->bitmap, &work.image);
    if (read != kSuccess) return read;
    reportGeometry(work.image, resolution, width, height);
    const int nominalDpi = work.image.xDpi;

    // A photographed page is straightened before its page images are made;
    // the straightened page then becomes the caller's bitmap.
    bool straightened = false;
    if ((options.type == kNewPage || options.type == kKeepMarks) && options.distortionMode == kCorrectDistortion &&
        work.image.bitsPerPixel != 1) {
        const int corrected = AutoDistortionCorrection(&work.image);
        if (corrected == kDistortionOutOfMemory || corrected == kDistortionFailed) return corrected;
        if (corrected < 0) return kDistortionFailed;
        straightened = corrected == 1;
        work.changed = work.changed || straightened;
    }

    int pageKind = kPageBinary;
    const int made = makePageImages(&work.image, sets, options.binMode, &pageKind);
    if (made != kSuccess) return made;
    imageState.pageKind = pageKind;
    if (pageKind == kPageGray) imageState.binOption = 0;
    const bool binaryPage = pageKind == kPageBinary;

    // Straightening a gray or colour page turns the working image after the
    // enlargement; otherwise only the caller's new bitmap needs its pixels.
    const bool deskew = !binaryPage && options.distortionMode == 0 && options.binMode == kDeskewMode;
    if (options.type == kNewPage) imageState.enlargement = 1.0;
    if (options.type == kNewPage && options.upscale == 1) {
        if (upscaleLowResolutionPage(&work.image, sets, pageKind, options.binMode, deskew ? nullptr : &work.bitmap,
                                     &work.changed, &imageState.enlargement) == kOutOfMemory)
            return kOutOfMemory;
    }

    bool normalised = false;
    if (measurePage(state, options, nominalDpi, true, &normalised) != kSuccess) return failWithWarning(state);
    imageState.bitmap = page->bitmap;

    if (!binaryPage) {
        const bool adaptive = options.distortionMode != 0 || options.binMode == kAdaptiveMode;
        if (deskew) {
            const int straightened = deskewPageImages(&work.image, options.binOption);
            if (straightened == kOutOfMemory) return failWithWarning(state);
            if (straightened == 0) return 0;
            work.changed = true;
        } else if (adaptive) {
            if (binarizePageAdaptively(sets) == kOutOfMemory) return failWithWarning(state);
        }
        if ((deskew || adaptive) && measurePage(state, options, nominalDpi, false, &normalised) != kSuccess)
            return failWithWarning(state);
    }
    if (options.normalizeReverse == 1 && !normalised && normalizeReverseVideo(state.binaryImage) == kOutOfMemory)
        return failWithWarning(state);

    if (((options.type == kNewPage || options.type == kSamePage) && work.changed) || straightened) {
        const int replaced = replaceCallerBitmap(page, work);
        if (replaced != kSuccess) return replaced;
        reportGeometry(work.image, resolution, width, height);
    }
    // The marks are kept only when they were made on a page of this size:
    // a smaller page's mask would be read past its end.
    const CPICT_INFO& mask = *state.recognisedMask;
    const CPICT_INFO& binary = *state.binaryImage;
    if (options.type == kKeepMarks && mask.bits != nullptr && mask.width == binary.width &&
        mask.height == binary.height && mask.bytesPerRow == binary.bytesPerRow)
        return 0;
    releaseImageSet(state.recognisedMask);
    if (makeClearedMask(state.binaryImage, state.recognisedMask) != kSuccess) return kOutOfMemory;
    state.recognisedMask->effectiveDpi = state.binaryImage->effectiveDpi;
    freeLayoutResult(state.layoutResult);
    return 0;
}

}  // namespace

}  // namespace ostrane

extern "C" int SetLayoutImageEx(LayoutImagePage* page, int* resolution, int* width, int* height, int type,
                                int binMode, int binOption, int upscale, int distortionMode, int normalizeReverse,
                                int measureResolution, int deblurLevel) {
    ostrane::PageImageState& state = ostrane::pageImageState();
    state.distortionMode = distortionMode;
    if (type != ostrane::kNewPage && type != ostrane::kSamePage && type != ostrane::kKeepMarks) return 0;
    if (page == nullptr || page->bitmap == nullptr) return ostrane::kNoPageImage;
    state.binMode = binMode;
    state.binOption = binOption;
    const ostrane::SetOptions options{type,           binMode,           upscale,     distortionMode,
                                      normalizeReverse, measureResolution, deblurLevel, binOption};
    return ostrane::setPage(page, resolution, width, height, options);
}

extern "C" int SetLayoutImage(HGLOBAL bitmap, int type, int binMode, int binOption, int distortionMode,
                              int normalizeReverse, int measureResolution, int deblurLevel) {
    LayoutImagePage page{bitmap};
    return SetLayoutImageEx(&page, nullptr, nullptr, nullptr, type, binMode, binOption, 0, distortionMode,
                            normalizeReverse, measureResolution, deblurLevel);
}
