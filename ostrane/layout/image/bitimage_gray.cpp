// Colour pages to gray, and the release of the page image set.
#include "layout/image/bitimage.h"
#include "idrava_image.h"  // for the depth conversions, ClearCPictInfo

namespace ostrane {

int convertToGrayImage(const CPICT_INFO* colour, CPICT_INFO* gray) {
    switch (colour->bitsPerPixel) {
    case 4: return Convert4BitColorImageTo8BitGrayscaleImage(colour, gray);
    case 8: return Convert8BitColorImageTo8BitGrayscaleImage(colour, gray);
    case 24: return Convert24BitColorImageTo8BitGrayscaleImage(colour, gray);
    default: return 0;
    }
}

void clearImageSet(CPICT_INFO* images) {
    for (int i = 0; i < kImageSetSize; ++i) ClearCPictInfo(&images[i]);
}

}  // namespace ostrane
