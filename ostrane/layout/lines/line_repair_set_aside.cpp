// Picture components lying inside a block that are about as high as one of
// its lines are characters set aside as pictures: they become boxes of the
// line beside them.
#include <algorithm>
#include <cstdint>

#include "cpict_info.h"                // for CPICT_INFO::bits
#include "layout/components/outline_extract.h"    // for extractOutlines
#include "records/status.h"             // for kSuccess, kOutOfMemory
#include "layout/layout_thresholds.h"  // for minComponentSize
#include "layout/lines/line_repair.h"
#include "layout/lines/line_repair_gap.h"  // for gapBetween, gapIsBlocked
#include "layout/lines/strings_area.h"     // for rectangle helpers, areaDpi

namespace ostrane {

namespace {

// Components higher than this are never characters of a line, 0.1 mm.
constexpr double kMaxComponentHeightTenths = 150;
// A component fits a line of its height within this share of its own height ...
constexpr double kHeightTolerance = 0.5;
// ... lying no further beside it than this share of its height.
constexpr double kReachShare = 1.5;
// They share at least this much of either height, percent.
constexpr int kMinOverlapPercent = 50;
// The components of a taken picture record are searched up to this many.
constexpr int kMaxComponents = 1000000;
// Extraction leaves the image as it is.
constexpr int kKeepImage = 1;

// The line of the block that takes component o, or null.
class TakerSearch {
public:
    TakerSearch(const LayoutContext& context, const Outline* lines, const Outline* listA, const Outline* listB,
                const Outline* listC)
        : context_(context), lines_(lines), listA_(listA), listB_(listB), listC_(listC) {}

    Outline* find(const Outline& o) const {
        for (Outline* d = lines_->next; d != lines_; d = d->next) {
            if (takes(*d, o)) return d;
        }
        return nullptr;
    }

private:
    bool takes(const Outline& d, const Outline& o) const {
        const std::int32_t oh = heightOf(o), dh = heightOf(d);
        const auto half = static_cast<std::int32_t>(kHeightTolerance * oh);
        const auto reach = static_cast<std::int32_t>(kReachShare * oh);
        if (dh - half > oh || oh > dh + half) return false;
        if (o.top > d.bottom || o.bottom < d.top) return false;
        if (o.left - reach > d.right || d.left > o.right + reach) return false;
        const std::int64_t ov = std::int64_t{std::min(d.bottom, o.bottom)} - std::max(d.top, o.top) + 1;
        if (ov * 100 < std::int64_t{dh} * kMinOverlapPercent && ov * 100 < std::int64_t{oh} * kMinOverlapPercent) {
            return false;
        }
        return !gapIsBlocked(gapBetween(d, o), lines_, &d, nullptr, context_, listA_, listB_, listC_);
    }

    const LayoutContext& context_;
    const Outline* lines_;
    const Outline* listA_;
    const Outline* listB_;
    const Outline* listC_;
};

// Whether o lies inside the block, given the margin e (the left edge may
// reach e beyond the block's, the others must stay e inside).
bool liesWithinBlock(const Outline& o, const Outline& block, std::int32_t e) {
    return o.left >= block.left - e && o.top >= block.top + e && o.right <= block.right - e &&
           o.bottom <= block.bottom - e;
}

// Line d takes the component: its black components in `image` when the area
// has a second image, else one box of its rectangle.
int take(Outline* d, const Outline& o, const LayoutContext& context) {
    if (context.altImage != nullptr && context.altImage->bits != nullptr) {
        Outline* found = nullptr;
        const int result = extractOutlines(&found, context.image, rectOf(o), 1, layoutThresholds[minComponentSize],
                                           kMaxComponents, kKeepImage);
        if (result == kOutOfMemory) return kOutOfMemory;
        if (appendOutlineList(&found, &d->subOutlines) != kSuccess) {
            releaseOutlines(&found);
            return kOutOfMemory;
        }
    } else {
        Outline* box = createOutline(&d->subOutlines);
        if (box == nullptr) return kOutOfMemory;
        setRect(*box, rectOf(o));
    }
    setRect(*d, unite(rectOf(*d), o));
    return kSuccess;
}

}  // namespace

int attachSetAsideToLines(Outline* block, Outline* pictureList, const LayoutContext& context, const Outline* listA,
                          const Outline* listB, const Outline* listC) {
    Outline* lines = block->subOutlines;
    if (isEmptyList(lines) || isEmptyList(pictureList)) return kSuccess;
    if (qsortOutlineByY(lines) != kSuccess || qsortOutlineByY(pictureList) != kSuccess) return kOutOfMemory;
    const std::int32_t maxHeight = tenthsOfMillimetre(areaDpi(context), kMaxComponentHeightTenths);
    std::int64_t heightSum = 0;
    for (const Outline* l = lines->next; l != lines; l = l->next) heightSum += l->bottom - l->top;
    const auto meanHeight = static_cast<std::int32_t>(static_cast<double>(heightSum) / countOutlines(lines));
    const std::int32_t margin = std::min(maxHeight, meanHeight) / 2;
    const TakerSearch search(context, lines, listA, listB, listC);
    for (Outline* o = pictureList->next; o != pictureList; o = o->next) {
        if (!liesWithinBlock(*o, *block, margin) || heightOf(*o) > maxHeight) continue;
        Outline* d = search.find(*o);
        if (d == nullptr) continue;
        if (take(d, *o, context) != kSuccess) return kOutOfMemory;
        o = removeOutline(o);
    }
    return kSuccess;
}

}  // namespace ostrane
