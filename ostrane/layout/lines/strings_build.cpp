// The string building step: its order of passes, and the list helper the
// string, block and vertical passes share.
#include "records/circular_list.h"  // for list::linkBefore
#include "records/status.h"         // for kSuccess, kOutOfMemory
#include "layout/lines/layout_strings.h"
#include "layout/lines/strings_area.h"   // for isTableArea, isEmptyList

namespace ostrane {

namespace {

// The five height bands of the band passes, in tenths of `charHeight`; both
// limits exclusive. They overlap so that every string height falls into one
// band with room to grow.
struct HeightBand {
    int lowerTenths, upperTenths;
};
constexpr HeightBand kHeightBands[] = {{0, 15}, {10, 25}, {20, 35}, {30, 50}, {44, 100}};

std::int32_t tenthsOf(std::int32_t charHeight, int tenths) {
    return static_cast<std::int32_t>(charHeight * (tenths / 10.0));
}

// Gives every component that has no member list one member: a copy of its
// rectangle and mark, so that every record is a string of one box.
int makeSingleBoxStrings(Outline* head) {
    for (Outline* r = head->next; r != head; r = r->next) {
        if (!isEmptyList(r->subOutlines)) continue;
        Outline* box = createOutline(&r->subOutlines);
        if (box == nullptr) return kOutOfMemory;
        setRect(*box, rectOf(*r));
        box->mark = r->mark;
    }
    return kSuccess;
}

}  // namespace

int appendOutlineNode(Outline* record, Outline** list) {
    if (ensureOutlineList(list) != kSuccess) return kOutOfMemory;
    list::linkBefore(*list, record);
    return kSuccess;
}

int buildStrings(LayoutContext& context, int gapAllowance) {
    Outline*& strings = context.outlineLists[outlines];
    if (isEmptyList(strings)) return kSuccess;

    // Every component starts as a string of one box.
    if (makeSingleBoxStrings(strings) != kSuccess) return kOutOfMemory;
    // Chain boxes of similar height first, so that small marks do not bridge lines;
    // each band reads `charHeight` afresh, as the first pass may have set it.
    for (const HeightBand& band : kHeightBands) {
        const std::int32_t lower = tenthsOf(context.charHeight, band.lowerTenths);
        const std::int32_t upper = tenthsOf(context.charHeight, band.upperTenths);
        if (chainStringsInBand(context, gapAllowance, lower, upper) != kSuccess) return kOutOfMemory;
    }
    // Then chain across heights, where no third string is in the way.
    if (chainStringsAcrossBands(context, gapAllowance) != kSuccess) return kOutOfMemory;
    // The containment and merge scans stop by the top order.
    sortOutlineByY(strings);
    // Pieces inside a string (enclosed strokes) belong to it.
    if (absorbContainedStrings(strings) != kSuccess) return kOutOfMemory;
    // Tables: dots and accents over a character; other areas: set-aside pictures of string height.
    const int joined = isTableArea(context) ? mergeStackedStrings(context) : attachSetAsideOutlines(context);
    if (joined != kSuccess) return kOutOfMemory;
    // Later steps expect the strings by top edge.
    sortOutlineByY(strings);
    return kSuccess;
}

}  // namespace ostrane
