// Typical line height and line spacing, measured from the strings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "records/status.h"            // for kSuccess, kOutOfMemory, kNothingDone
#include "layout/components/charsize_samples.h"  // for SampleBuffer
#include "layout/components/layout_charsize.h"   // for robustTypicalValue
#include "layout/lines/layout_lines.h"
#include "layout/lines/strings_area.h"      // for isTableArea, widthOf, heightOf

namespace ostrane {

namespace {

// A string of plausible line height: above and below these shares of
// `charHeight` (line height) or `lineHeight` (line spacing), percent.
constexpr int kLineHeightLowPercent = 70;
constexpr int kSpacingHeightLowPercent = 50;
constexpr int kHeightHighPercent = 200;
// ... and longer than this many character heights, outside tables.
constexpr int kMinLengthInHeights = 10;
// Line spacing samples reach at most this many `gapV` below a string.
constexpr int kSpacingReachGaps = 6;
// The spacing is at least this share of the line height: numerator / denominator.
constexpr int kMinSpacingNumerator = 2;
constexpr int kMinSpacingDenominator = 3;

constexpr std::int16_t kUsable = 0;
constexpr std::int16_t kUnusable = -1;

std::int32_t minLength(const LayoutContext& context) {
    return isTableArea(context) ? 0 : context.charHeight * kMinLengthInHeights;
}

// Marks the strings whose height lies strictly between the limits and whose
// width exceeds the length limit; returns how many.
int markUsable(Outline* head, std::int32_t low, std::int32_t high, std::int32_t length) {
    int count = 0;
    for (Outline* s = head->next; s != head; s = s->next) {
        const std::int32_t h = heightOf(*s);
        const bool usable = low < h && h < high && widthOf(*s) > length;
        s->classCode = usable ? kUsable : kUnusable;
        count += usable;
    }
    return count;
}

// The nearest usable string below s that overlaps it horizontally; 0 when none.
std::int32_t nearestGapBelow(const Outline* head, const Outline* s, std::int64_t reach) {
    std::int32_t nearest = 0;
    for (const Outline* t = s->next; t != head; t = t->next) {
        if (t->classCode != kUsable || t->left > s->right || t->right < s->left || t->top <= s->bottom) continue;
        const std::int32_t d = t->top - s->bottom + 1;
        if (d > reach) break;
        if (nearest == 0 || d < nearest) nearest = d;
    }
    return nearest;
}

}  // namespace

int estimateLineHeight(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kNothingDone;
    if (head->next->next == head) {
        context.lineHeight = heightOf(*head->next);
        return kSuccess;
    }
    sortOutlineByY(head);
    const std::int32_t h = context.charHeight;
    const int count = markUsable(head, h * kLineHeightLowPercent / 100, h * kHeightHighPercent / 100,
                                 minLength(context));
    if (count == 0) return kNothingDone;

    std::int64_t sum = 0;
    for (const Outline* s = head->next; s != head; s = s->next) {
        if (s->classCode == kUsable) sum += heightOf(*s);
    }
    auto mean = static_cast<std::int32_t>(sum / count);
    if (count > 1) {
        std::int64_t squares = 0;
        for (const Outline* s = head->next; s != head; s = s->next) {
            if (s->classCode == kUsable) squares += std::int64_t{mean - heightOf(*s)} * (mean - heightOf(*s));
        }
        const auto sd = static_cast<std::int32_t>(std::sqrt(static_cast<double>(squares / (count - 1))));
        std::int64_t keptSum = 0;
        int kept = 0;
        for (const Outline* s = head->next; s != head; s = s->next) {
            if (s->classCode != kUsable || std::abs(heightOf(*s) - mean) > sd) continue;
            keptSum += heightOf(*s);
            ++kept;
        }
        if (kept > 0) mean = std::max<std::int32_t>(static_cast<std::int32_t>(keptSum / kept), 1);
    }
    context.lineHeight = mean;
    return kSuccess;
}

int estimateLineSpacing(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (countOutlines(head) < 2) return kNothingDone;
    SampleBuffer gaps;
    if (!gaps.allocated()) return kOutOfMemory;
    const std::int32_t hs = context.lineHeight;
    markUsable(head, hs * kSpacingHeightLowPercent / 100, hs * kHeightHighPercent / 100, minLength(context));

    const std::int64_t reach = std::int64_t{kSpacingReachGaps} * context.gapV;
    for (const Outline* s = head->next; s != head && !gaps.full(); s = s->next) {
        if (s->classCode != kUsable) continue;
        const std::int32_t d = nearestGapBelow(head, s, reach);
        if (d > 0) gaps.add(d);
    }
    if (gaps.count() == 0) return kNothingDone;
    double fraction = 0;
    const std::int32_t spacing = robustTypicalValue(gaps.values(), gaps.count(), &fraction);
    context.lineSpacing = std::max(spacing, kMinSpacingNumerator * hs / kMinSpacingDenominator);
    return kSuccess;
}

}  // namespace ostrane
