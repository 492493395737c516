// The typical character box of an area, and the removal of duplicated small
// components that would bias it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout/components/layout_charsize.h"
#include "layout/layout_thresholds.h"  // for minCharWidth, minCharHeight
#include "layout/lines/strings_area.h"       // for areaDpi, widthOf, heightOf

namespace ostrane {

namespace {

// Components at most this small in both directions may be duplicates, 0.1 mm.
constexpr double kDuplicateMaxSizeTenths = 20;
// Components larger than this in both directions count towards the least
// sample size, 0.1 mm.
constexpr double kCountableSizeTenths = 8;
// The least sample size: this share of the countable components, percent ...
constexpr int kMinSamplePercent = 10;
// ... but at least this many.
constexpr int kMinSampleCount = 5;
// A character box is at most this many times the least character size.
constexpr int kMaxSizeFactor = 10;
// Lower size limits of the second and third pass, percent of the least size.
constexpr int kLoosePercent = 50;
constexpr int kLoosestPercent = 40;

constexpr std::int16_t kTookPart = 1;
constexpr std::int16_t kLeftOut = -1;

struct SizeLimits {
    std::int32_t minW, minH, maxW, maxH;
};

struct SizeMeans {
    std::int32_t width = 0, height = 0, count = 0;
};

// Flags the outlines that `accepts` and averages their sizes.
template <class Accepts>
SizeMeans flagAndAverage(Outline* head, Accepts accepts) {
    std::int64_t sumW = 0, sumH = 0;
    SizeMeans means;
    for (Outline* r = head->next; r != head; r = r->next) {
        const std::int32_t w = widthOf(*r), h = heightOf(*r);
        r->classCode = accepts(w, h) ? kTookPart : kLeftOut;
        if (r->classCode != kTookPart) continue;
        sumW += w;
        sumH += h;
        ++means.count;
    }
    if (means.count > 0) {
        means.width = static_cast<std::int32_t>(sumW / means.count);
        means.height = static_cast<std::int32_t>(sumH / means.count);
    }
    return means;
}

// Three ever looser passes; all outlines when none finds more than enough.
SizeMeans flaggedSizeMeans(Outline* head, const SizeLimits& l, int tolerance, int minCount) {
    SizeMeans m = flagAndAverage(head, [&](std::int32_t w, std::int32_t h) {
        return l.minW < w && w < l.maxW && l.minH < h && h < l.maxH && w * tolerance <= h * 100 &&
               h * 100 <= (200 - tolerance) * w;
    });
    if (m.count > minCount) return m;
    m = flagAndAverage(head, [&](std::int32_t w, std::int32_t h) {
        return w > l.minW * kLoosePercent / 100 && h > l.minH * kLoosePercent / 100 && w < l.maxW && h < l.maxH &&
               w * 50 <= h * 100 && h * 100 <= w * 200;
    });
    if (m.count > minCount) return m;
    m = flagAndAverage(head, [&](std::int32_t w, std::int32_t h) {
        return w > l.minW * kLoosestPercent / 100 && h > l.minH * kLoosestPercent / 100 && w < l.maxW &&
               h < l.maxH;
    });
    if (m.count > minCount / 2) return m;
    return flagAndAverage(head, [](std::int32_t, std::int32_t) { return true; });
}

std::int32_t deviation(std::int64_t squareSum, std::int32_t n) {
    return static_cast<std::int32_t>(std::sqrt(static_cast<double>(squareSum / (n - 1))));
}

// Averages again over the flagged outlines within one standard deviation of
// the means; outlines outside lose their flag. Keeps the means when either
// refined set is empty.
SizeMeans refine(Outline* head, const SizeMeans& m) {
    std::int64_t squaresW = 0, squaresH = 0;
    for (const Outline* r = head->next; r != head; r = r->next) {
        if (r->classCode != kTookPart) continue;
        squaresW += std::int64_t{m.width - widthOf(*r)} * (m.width - widthOf(*r));
        squaresH += std::int64_t{m.height - heightOf(*r)} * (m.height - heightOf(*r));
    }
    const std::int32_t sdW = deviation(squaresW, m.count), sdH = deviation(squaresH, m.count);
    std::int64_t sumW = 0, sumH = 0;
    std::int32_t countW = 0, countH = 0;
    for (Outline* r = head->next; r != head; r = r->next) {
        if (r->classCode != kTookPart) continue;
        const std::int32_t w = widthOf(*r), h = heightOf(*r);
        const bool widthFits = m.width - sdW <= w && w <= m.width + sdW;
        const bool heightFits = m.height - sdH <= h && h <= m.height + sdH;
        if (widthFits) sumW += w, ++countW;
        if (heightFits) sumH += h, ++countH;
        if (!widthFits || !heightFits) r->classCode = kLeftOut;
    }
    if (countW == 0 || countH == 0) return m;
    return {std::max<std::int32_t>(static_cast<std::int32_t>(sumW / countW), 1),
            std::max<std::int32_t>(static_cast<std::int32_t>(sumH / countH), 1), m.count};
}

}  // namespace

int removeDuplicateSmallOutlines(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return 0;
    const std::int32_t limit = tenthsOfMillimetre(areaDpi(context), kDuplicateMaxSizeTenths);
    auto isSmall = [limit](const Outline& r) { return widthOf(r) <= limit && heightOf(r) <= limit; };
    for (Outline* a = head->next; a != head; a = a->next) {
        if (!isSmall(*a)) continue;
        for (Outline* b = a->next; b != head; b = b->next) {
            if (!isSmall(*b)) continue;
            if (b->top > a->top) break;
            if (b->left == a->left && b->top == a->top && b->right == a->right && b->bottom == a->bottom) {
                b = removeOutline(b);
            }
        }
    }
    return countOutlines(head);
}

int estimateCharSize(LayoutContext& context, int aspectTolerance) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return 0;
    if (head->next->next == head) {
        context.charWidth = widthOf(*head->next);
        context.charHeight = heightOf(*head->next);
        return 1;
    }
    const std::int32_t countable = tenthsOfMillimetre(areaDpi(context), kCountableSizeTenths);
    int largeCount = 0;
    for (const Outline* r = head->next; r != head; r = r->next) {
        if (widthOf(*r) > countable && heightOf(*r) > countable) ++largeCount;
    }
    const int minCount = std::max(largeCount * kMinSamplePercent / 100, kMinSampleCount);

    SizeLimits limits{layoutThresholds[minCharWidth], layoutThresholds[minCharHeight], 0, 0};
    limits.maxW = std::min(kMaxSizeFactor * limits.minW, widthOf(context.areaRect));
    limits.maxH = std::min(kMaxSizeFactor * limits.minH, heightOf(context.areaRect));

    SizeMeans means = flaggedSizeMeans(head, limits, aspectTolerance, minCount);
    if (means.count > 1) means = refine(head, means);
    context.charWidth = means.width;
    context.charHeight = means.height;
    return 1;
}

}  // namespace ostrane
