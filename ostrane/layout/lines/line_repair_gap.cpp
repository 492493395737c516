#include "layout/lines/line_repair_gap.h"

#include <algorithm>
#include <utility>

#include "layout/lines/strings_area.h"               // for rectangle helpers
#include "layout/lines/strings_separator_contact.h"  // for anySeparatorMeetsRectV

namespace ostrane {

namespace {

// Lines at least this high, percent of a character, and a character wide stand in a gap.
constexpr int kStandingLinePercent = 70;

}  // namespace

LayoutRect gapBetween(const Outline& a, const Outline& b) {
    LayoutRect gap = a.right < b.left ? LayoutRect{a.right, 0, b.left, 0} : LayoutRect{b.right, 0, a.left, 0};
    // Records that overlap horizontally give edges in the reverse order.
    if (gap.left > gap.right) std::swap(gap.left, gap.right);
    gap.top = std::max(a.top, b.top);
    gap.bottom = std::min(a.bottom, b.bottom);
    return gap;
}

bool gapIsBlocked(const LayoutRect& gap, const Outline* lines, const Outline* sideA, const Outline* sideB,
                  const LayoutContext& context, const Outline* listA, const Outline* listB, const Outline* listC) {
    for (const Outline* list : {listA, listB, listC}) {
        if (anySeparatorMeetsRectV(list, gap) == 1) return true;
    }
    if (lines == nullptr) return false;
    const std::int32_t minHeight = context.charHeight * kStandingLinePercent / 100;
    for (const Outline* x = lines->next; x != lines; x = x->next) {
        if (x == sideA || x == sideB || heightOf(*x) < minHeight || widthOf(*x) < context.charWidth) continue;
        if (overlaps(gap, *x)) return true;
    }
    return false;
}

}  // namespace ostrane
