// Enlargement of low-resolution pages, so that layout and recognition see
// characters of a usable size.
#include <algorithm>

#include "layout/binarise/binarise.h"
#include "records/status.h"  // for kOutOfMemory
#include "layout/image/bitimage.h"
#include "idrava_image.h"      // for ClearCPictInfo, InitCPictInfo, Convert24BitColorImageTo8BitColorImage
#include "idrava_transform.h"  // for MakeExpandImageFromPict, MakeXYScalingImageFromPict
#include "records/library_state.h"  // for BinThd

namespace ostrane {

namespace {

// Pages below this resolution (dpi) are enlarged ...
constexpr int kLowResolutionDpi = 250;
// ... to about this resolution ...
constexpr double kTargetResolutionDpi = 320.0;
// ... by at most this factor.
constexpr double kMaxUpscaleFactor = 4.0;
// The image library's scaling methods.
constexpr int kScaleSmooth = 3;
constexpr int kScaleFast = 1;

// Releases the target's pixels and gives it the new image.
void replaceImage(CPICT_INFO* target, CPICT_INFO& made) {
    ClearCPictInfo(target);
    *target = made;
    InitCPictInfo(&made);
}

int normalisedMode(int mode) {
    return mode == kBinarizeAuto || mode == kBinarizeThresholdMap || mode == kBinarizeChooseByHistogram
               ? mode
               : kBinarizeChooseByHistogram;
}

// Binarises the (new) gray page again and makes the result the binary page.
int rebinarise(CPICT_INFO* gray, CPICT_INFO* binary, int mode) {
    CPICT_INFO made;
    InitCPictInfo(&made);
    const int result = binarizeGrayImage(gray, &made, normalisedMode(mode));
    if (result == 1 && made.bits)
        replaceImage(binary, made);
    else
        ClearCPictInfo(&made);
    return result;
}

int scaleBinaryPage(CPICT_INFO* binary, double factor, int method) {
    CPICT_INFO made;
    InitCPictInfo(&made);
    const int result = MakeExpandImageFromPict(binary, &made, factor, method, BinThd);
    if (result == 1) replaceImage(binary, made);
    return result;
}

int scaleGrayPage(CPICT_INFO* gray, CPICT_INFO* binary, double factor, int method, int mode) {
    CPICT_INFO made;
    InitCPictInfo(&made);
    int result = MakeXYScalingImageFromPict(gray, &made, factor, factor, 0, method, 0);
    if (result != 1) return result;
    replaceImage(gray, made);
    return rebinarise(gray, binary, mode);
}

// The gray page is enlarged itself where there is one: the colour page is
// kept with a small palette (a few levels per channel), and a gray page made
// again from it would keep only those levels, so that paper grain under
// uneven light binarises into black fields. Without a gray page it is made
// from the enlarged colour page. A colour page with a palette is enlarged
// pixel for pixel and keeps its palette; a 24-bit one is given the palette.
int scaleColourPage(CPICT_INFO* binary, CPICT_INFO* gray, CPICT_INFO* colour, double factor, int method, int mode) {
    CPICT_INFO made;
    InitCPictInfo(&made);
    int result = MakeXYScalingImageFromPict(colour, &made, factor, factor, 0, method, 0);
    if (result != 1) return result;
    replaceImage(colour, made);
    if (gray->bits != nullptr) {
        result = MakeXYScalingImageFromPict(gray, &made, factor, factor, 0, method, 0);
    } else {
        result = convertToGrayImage(colour, &made);
    }
    if (result != 1) return result;
    replaceImage(gray, made);
    if ((result = rebinarise(gray, binary, mode)) != 1) return result;
    if (colour->bitsPerPixel != 24) return 1;
    if ((result = Convert24BitColorImageTo8BitColorImage(colour, &made)) != 1) return result;
    replaceImage(colour, made);
    return 1;
}

}  // namespace

double upscaleFactorFor(int resolution) {
    if (resolution >= kLowResolutionDpi) return 1.0;
    return std::min(kTargetResolutionDpi / resolution, kMaxUpscaleFactor);
}

int upscalePageImages(int resolution, CPICT_INFO* binary, CPICT_INFO* gray, CPICT_INFO* colour, int kind,
                      int smooth, int mode, double* factor) {
    if (resolution <= 0) return 0;
    *factor = upscaleFactorFor(resolution);
    if (*factor == 1.0) return 1;
    const int method = smooth ? kScaleSmooth : kScaleFast;
    int result = 1;
    switch (kind) {
    case kBinaryPage: result = scaleBinaryPage(binary, *factor, method); break;
    case kGrayPage: result = scaleGrayPage(gray, binary, *factor, method, mode); break;
    case kColourPage:
    case kColourPage + 1:
    case kColourPage + 2: return scaleColourPage(binary, gray, colour, *factor, method, mode);
    default: return 1;
    }
    // A binary or gray page that cannot be scaled stays as it is; only a
    // shortage of memory is reported.
    return result == kOutOfMemory ? kOutOfMemory : 1;
}

}  // namespace ostrane
