// Page-wide binarisation at the Otsu threshold, with the polarity check for
// white text on a dark ground.
#include <algorithm>

#include "layout/binarise/binarise.h"
#include "layout/binarise/binarise_otsu.h"
#include "idrava_image.h"      // for CheckCPictParameter
#include "idrava_transform.h"  // for MIAutoNoiseReduction

namespace ostrane {

namespace {

// Gray levels added to the threshold when noise is to be reduced afterwards:
// faint specks fall on the black side and are then removed with the noise.
constexpr int kNoiseThresholdRaise = 8;
// Shares of dark pixels (at or below the threshold) below which a page is
// taken as dark text on a light ground, and above which as light on dark.
constexpr double kLightPageDarkRatio = 0.3;
constexpr double kDarkPageDarkRatio = 0.7;

// Rounded mean of the top and bottom rows and the left and right columns
// (corners counted twice); 255 for an image without pixels.
int borderMean(const CPICT_INFO* gray) {
    const int w = gray->width;
    const int h = gray->height;
    if (w <= 0 || h <= 0) return 255;
    auto at = [&](int x, int y) { return gray->bits[static_cast<std::ptrdiff_t>(y) * gray->bytesPerRow + x]; };
    long long sum = 0;
    for (int x = 0; x < w; ++x) sum += at(x, 0) + at(x, h - 1);
    for (int y = 0; y < h; ++y) sum += at(0, y) + at(w - 1, y);
    const long long count = 2LL * w + 2LL * h;
    return std::clamp(static_cast<int>(static_cast<double>(sum) / count + 0.5), 0, 255);
}

// Whether the page is light text on a dark ground.
bool isInverted(const CPICT_INFO* gray, int threshold, double darkRatio) {
    if (darkRatio < kLightPageDarkRatio) return false;
    if (darkRatio > kDarkPageDarkRatio) return true;
    return borderMean(gray) < threshold;
}

}  // namespace

int binarizeGrayAuto(const CPICT_INFO* gray, CPICT_INFO* binary, int noiseFlag, int invertCheck) {
    const int check = CheckCPictParameter(gray);
    if (check != 1) return check;
    if (gray->bitsPerPixel != 8 || gray->storageFlag != 0) return kUnsuitableImage;
    const int prepared = prepareBinaryOutput(gray, binary);
    if (prepared != 1) return prepared;

    int threshold = 128;
    double separability = 0.0;
    double darkRatio = 0.0;
    autoThresholdOfImage(&threshold, gray, &separability, &darkRatio);
    if (noiseFlag == 1) threshold += kNoiseThresholdRaise;
    threshold = std::clamp(threshold, 0, 255);

    if (invertCheck && isInverted(gray, threshold, darkRatio))
        thresholdAbove(gray, binary, threshold);
    else
        thresholdBelowOrEqual(gray, binary, threshold);

    if (noiseFlag == 1) {
        const int reduced = MIAutoNoiseReduction(binary);
        if (reduced != 1) return reduced;
    }
    return 1;
}

}  // namespace ostrane
