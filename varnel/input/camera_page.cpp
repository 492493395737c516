#include "input/camera_page.h"

#include "input/exif_thumbnail.h"
#include "quorvane.h"  // for searchTransformCoordinatesSmart, perspectiveDistortionCorrectionAndCrop

namespace varnel::input {

namespace {
// searchTransformCoordinatesSmart's answer when a page stands out.
constexpr int kPageFound = 1;
// The page share the perspective library takes by default.
constexpr double kDefaultPageShare = 0.0;
}  // namespace

bool IsCameraJpeg(const std::string& path) {
    std::string unused, date;
    return ExtractExifThumbnail(path, "", "", unused, date, ExifMode::kHeaderOnly) == kExifOk;
}

bool CropPhotographedPage(const CPICT_INFO& photo, CPICT_INFO* page) {
    int x[4], y[4];
    if (searchTransformCoordinatesSmart(&photo, x, y, kDefaultPageShare, 0) != kPageFound) return false;
    return perspectiveDistortionCorrectionAndCrop(&photo, page, x, y, kPageCropInset, 0) == 1;
}

}  // namespace varnel::input
