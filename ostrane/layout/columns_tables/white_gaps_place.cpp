// Every gutter becomes two thin vertical white-space separators set in from
// its sides, so that text reaching a little into the gutter stays clear of them.
#include <algorithm>
#include <cstdint>

#include "records/outline.h"
#include "records/status.h"        // for kSuccess, kOutOfMemory
#include "layout/lines/strings_area.h"  // for isEmptyList, widthOf, setRect
#include "layout/columns_tables/white_gaps.h"

namespace ostrane {

namespace {

// Inset of the separators, percent of the gutter width: 46 less 20/3 per
// character width of the gutter, within 20 .. 40.
constexpr double kInsetBasePercent = 46;
constexpr double kInsetPerCharPercent = 20.0 / 3.0;
constexpr double kMinInsetPercent = 20;
constexpr double kMaxInsetPercent = 40;
// Width of a separator, px.
constexpr std::int32_t kSeparatorWidth = 2;
// Kind word of a vertical separator.
constexpr std::int16_t kVertSeparator = 2;

// Percent of the gutter width between each side and its separator.
int insetPercent(std::int32_t width, std::int32_t charWidth) {
    if (charWidth <= 0) return static_cast<int>(kMinInsetPercent);
    const double percent = kInsetBasePercent - static_cast<double>(width) / charWidth * kInsetPerCharPercent;
    return static_cast<int>(std::clamp(percent, kMinInsetPercent, kMaxInsetPercent));
}

int addSeparator(Outline** list, std::int32_t left, const Outline& gap) {
    Outline* s = createOutline(list);
    if (s == nullptr) return kOutOfMemory;
    setRect(*s, {left, gap.top, left + kSeparatorWidth - 1, gap.bottom});
    s->classCode = kVertSeparator;
    return kSuccess;
}

}  // namespace

int placeGapSeparators(const Outline* gaps, LayoutContext& context) {
    if (isEmptyList(gaps)) return kSuccess;
    Outline** separators = &context.outlineLists[workList6];
    for (const Outline* a = gaps->next; a != gaps; a = a->next) {
        const std::int32_t w = widthOf(*a);
        const std::int32_t inset = insetPercent(w, context.charWidth) * w / 100;
        if (addSeparator(separators, a->left + inset, *a) != kSuccess ||
            addSeparator(separators, a->right - inset, *a) != kSuccess) {
            return kOutOfMemory;
        }
    }
    sortOutlineByCenterX(*separators);
    return kSuccess;
}

}  // namespace ostrane
