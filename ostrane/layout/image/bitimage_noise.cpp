// Erasure of small components (specks of dust and scanner noise).
#include "layout/image/bitimage.h"
#include "records/status.h"  // for kOutOfMemory
#include "records/outline.h"          // for Outline
#include "layout/components/outline_extract.h"  // for extractOutlines
#include "records/outline.h"  // for releaseOutlines

namespace ostrane {

namespace {

// Extraction gives up beyond this many components (then nothing is erased
// but what it erased while extracting).
constexpr int kMaxComponents = 1000000;
// A component is small when its width + height is at most this many
// hundredths of `size` millimetres: 4 pixels a millimetre at 100 dpi.
constexpr double kPixelsPerMmAt100Dpi = 4.0;

}  // namespace

int eraseSmallComponents(CPICT_INFO* image, const LayoutRect* rect, int size) {
    // Without a rectangle the outermost pixel frame is left alone.
    LayoutRect area = rect ? *rect : LayoutRect{1, 1, 8 * image->bytesPerRow - 2, image->height - 2};
    clampRectToImage(area, *image);
    const int limit = static_cast<int>(pageResolution(image) * size * kPixelsPerMmAt100Dpi / 100 / 100);

    // Components below the limit are erased while they are extracted.
    Outline* list = nullptr;
    const int extracted = extractOutlines(&list, image, area, 1, limit, kMaxComponents, 0);
    if (extracted == kOutOfMemory) return kOutOfMemory;
    // Those exactly at the limit are erased here.
    if (list) {
        for (Outline* o = list->next; o != list; o = o->next)
            if (widthOf(*o) + heightOf(*o) <= limit)
                clearImageRect(image, {o->left, o->top, o->right, o->bottom});
        releaseOutlines(&list);
    }
    return 1;
}

}  // namespace ostrane
