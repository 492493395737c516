// Enlargement of a page whose characters are too small for recognition,
// judged by the size of its characters rather than its nominal resolution.
#include "layout/image/bitimage.h"
#include "records/status.h"  // for kSuccess
#include "layout/page_measure.h"   // for measureEffectiveResolution

namespace ostrane {

int upscaleLowResImage(CPICT_INFO* binary, CPICT_INFO* gray, CPICT_INFO* colour, int kind, int smooth, int mode,
                       double* factor) {
    std::int16_t resolution = -1;
    const int measured = measureEffectiveResolution(&resolution, binary);
    if (measured != kSuccess) return measured;
    return upscalePageImages(resolution, binary, gray, colour, kind, smooth, mode, factor);
}

}  // namespace ostrane
