// ReorderLayout: the reading order of the current layout renumbered for a
// horizontal page, and the program's area list made anew from it.
#include <cstdint>

#include "api/areas.h"  // for releaseAreaList
#include "api/layout_entry_areas.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "ostrane/ostrane.h"
#include "layout/reading_order/reading_order.h"  // for getDominantDirection and the two reorders

namespace ostrane {

namespace {

enum ReorderMode : std::int16_t { kByDominantDirection = 0, kHorizontalOrder = 1, kVerticalOrder = 2 };
constexpr int kNotReordered = -1;

}  // namespace

}  // namespace ostrane

extern "C" int ReorderLayout(std::int16_t mode, Fld** areaList) {
    using namespace ostrane;
    LayoutResult& result = libraryState().layoutResult;
    std::int16_t direction = mode;
    if (mode == kByDominantDirection) getDominantDirection(&direction, result.blockFlds);
    if (direction != kHorizontalOrder && direction != kVerticalOrder) return kNotReordered;
    const int reordered =
        direction == kHorizontalOrder ? reorderResultHorizontal(result) : reorderResultVertical(result);
    if (reordered == kOutOfMemory) {
        freeLayoutResult(result);
        return kOutOfMemory;
    }
    if (reordered != kSuccess) return kNotReordered;
    Fld* areas = nullptr;
    if (convertResultToAreas(result, &areas) != 0) return kOutOfMemory;
    releaseAreaList(areaList);
    *areaList = areas;
    return 0;
}
