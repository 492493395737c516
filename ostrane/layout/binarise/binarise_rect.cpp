// Binarisation of one rectangle of a gray or colour source into the page
// image, used to binarise text lines again with thresholds of their own.
#include "layout/binarise/binarise.h"
#include "records/status.h"  // for kOutOfMemory
#include "bezzolt.h"         // for ColorImageLocalBinarization
#include "idrava_image.h"    // for MakeSubPictImageFromPict, CreateBlendImage, ClearCPictInfo
#include "layout/layout_context.h"  // for LayoutRect, clampRectToImage

namespace ostrane {

namespace {

RECT toRect(const LayoutRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

int binarizeGrayRect(const CPICT_INFO* gray, LayoutRect rect, CPICT_INFO* page, int invertCheck) {
    const RECT area = toRect(clampRectToImage(rect, *gray));
    CPICT_INFO piece;
    InitCPictInfo(&piece);
    int result = MakeSubPictImageFromPict(gray, &area, &piece);
    if (result != 1) return result;
    CPICT_INFO binary;
    InitCPictInfo(&binary);
    result = binarizeGrayAuto(&piece, &binary, 0, invertCheck);
    ClearCPictInfo(&piece);
    if (result == 1) result = CreateBlendImage(page, &area, &binary, 0, 0);
    ClearCPictInfo(&binary);
    return result;
}

int binarizeRect(const CPICT_INFO* source, LayoutRect rect, CPICT_INFO* page, int useColour) {
    if (!source->bits || !page->bits) return 1;
    const RECT area = toRect(rect);
    const int result = useColour ? ColorImageLocalBinarization(source, &area, page)
                                 : binarizeGrayRect(source, rect, page, 1);
    // A line that cannot be binarised again keeps its first binarisation.
    return result == kOutOfMemory ? kOutOfMemory : 1;
}

}  // namespace ostrane
