// The short layout of areas known to hold one line of text each.
#include <cstdint>

#include "layout/driver/single_area_layouts.h"  // for layOutAreasAsOneLine
#include "layout_result.h"
#include "ostrane/ostrane.h"
#include "records/status.h"

extern "C" int getLayoutOneLineFldFromUserfld(LayoutResult* result, CPICT_INFO* image, CPICT_INFO* lineFreeImage,
                                              std::int16_t /*mode*/) {
    if (result == nullptr || image == nullptr) return ostrane::kNothingDone;
    return ostrane::layOutAreasAsOneLine(*result, image, lineFreeImage);
}
