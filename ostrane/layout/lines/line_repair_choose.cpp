// Which of several nearby lines a small component belongs to.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "layout/lines/line_repair.h"
#include "layout/lines/strings_area.h"  // for rectangle helpers, area tests, areaDpi

namespace ostrane {

namespace {

// A stem under a dot is narrower than this, 0.1 mm ...
constexpr double kStemMaxWidthTenths = 13;
// ... starts less than this below the dot, 0.1 mm ...
constexpr double kStemMaxGapTenths = 6;
// ... and is higher than this share of its width, percent.
constexpr int kStemAspectPercent = 150;
// Of two lines, the boxes within this reach beside the component count, 0.1 mm ...
constexpr double kTallBoxReachTenths = 3.5;
// ... when at least this high, 0.1 mm.
constexpr double kTallBoxMinTenths = 12.5;
// Corner distances weigh this much more for lines the component lies outside of.
constexpr std::int64_t kOutsideWeight = 3;
// Lines whose distance from the component's centre row is below this share of
// the line height, percent, weigh less ...
constexpr int kNearRowPercent = 60;
constexpr std::int64_t kNearRowFactor = 10;
// ... than the others.
constexpr std::int64_t kFarRowFactor = 25;

struct Centre {
    std::int32_t x, y;
    explicit Centre(const Outline& s) : x((s.left + s.right) / 2), y((s.top + s.bottom) / 2) {}
};

template <class Visit>
void forEachBox(const Outline& line, Visit visit) {
    if (line.subOutlines == nullptr) return;
    for (const Outline* x = line.subOutlines->next; x != line.subOutlines; x = x->next) visit(*x);
}

// The line whose narrow, tall box starts just below the component (the dot
// of an i or a j), or null.
Outline* lineOfStemBelow(const Outline& s, Centre c, Outline* const* candidates, int count, std::int16_t dpi) {
    const std::int32_t maxWidth = tenthsOfMillimetre(dpi, kStemMaxWidthTenths);
    const std::int32_t maxGap = tenthsOfMillimetre(dpi, kStemMaxGapTenths);
    for (int i = 0; i < count; ++i) {
        const Outline& t = *candidates[i];
        if (s.bottom >= (t.top + t.bottom) / 2) continue;
        bool stem = false;
        forEachBox(t, [&](const Outline& x) {
            const std::int32_t gap = x.top - s.bottom;
            stem = stem || (x.left < c.x && c.x < x.right && widthOf(x) < maxWidth && gap > 0 && gap < maxGap &&
                            widthOf(x) * kStemAspectPercent / 100 < heightOf(x));
        });
        if (stem) return candidates[i];
    }
    return nullptr;
}

// How far the component lies from the first tall box of the line below or
// above its centre column, 0 when the line has none there.
std::int64_t tallBoxScore(const Outline& s, Centre c, const Outline& line, std::int32_t reach, std::int32_t tall) {
    const Outline* found = nullptr;
    forEachBox(line, [&](const Outline& x) {
        if (found == nullptr && x.left - reach <= c.x && c.x <= x.right + reach) found = &x;
    });
    if (found == nullptr || heightOf(*found) < tall) return 0;
    const Outline& x = *found;
    return (x.bottom < c.y ? std::int64_t{s.bottom} - x.top : std::int64_t{x.bottom} - s.top) + 1;
}

// Of exactly two lines, the one whose tall box is nearer, or null.
Outline* nearerTallBoxLine(const Outline& s, Centre c, Outline* const* candidates, std::int16_t dpi) {
    const std::int32_t reach = tenthsOfMillimetre(dpi, kTallBoxReachTenths);
    const std::int32_t tall = tenthsOfMillimetre(dpi, kTallBoxMinTenths);
    const std::int64_t first = tallBoxScore(s, c, *candidates[0], reach, tall);
    const std::int64_t second = tallBoxScore(s, c, *candidates[1], reach, tall);
    if (first == 0 || second == 0) return nullptr;
    return first < second ? candidates[0] : candidates[1];
}

// The weighted squared distance from the centre to the nearest corner of the
// line's boxes inside the window around it; the largest value when none is.
std::int64_t cornerCost(const LayoutContext& context, Centre c, const Outline& line) {
    const std::int64_t w =
        (c.x > line.left && c.x < line.right && c.y > line.top && c.y < line.bottom) ? 1 : kOutsideWeight;
    const std::int64_t rows = std::llabs(std::int64_t{c.y} - line.bottom) + std::llabs(std::int64_t{c.y} - line.top);
    const std::int64_t f =
        (rows < std::int64_t{context.lineHeight} * kNearRowPercent / 100 ? kNearRowFactor : kFarRowFactor) * w;
    const std::int64_t dx = std::int64_t{context.gapH} + context.charWidth, dy = context.lineSpacing;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    forEachBox(line, [&](const Outline& x) {
        for (const std::int32_t px : {x.left, x.right}) {
            for (const std::int32_t py : {x.top, x.bottom}) {
                const std::int64_t ex = std::int64_t{px} - c.x, ey = std::int64_t{py} - c.y;
                if (std::llabs(ex) >= dx || std::llabs(ey) >= dy) continue;
                if (f * (ex * ex + ey * ey) < best) best = f * (ex * ex + ey * ey);
            }
        }
    });
    return best;
}

}  // namespace

Outline* chooseLineForComponent(const LayoutContext& context, const Outline& component, Outline* const* candidates,
                                int count) {
    const Centre c(component);
    if (isAlphabeticArea(context)) {
        const std::int16_t dpi = areaDpi(context);
        if (Outline* t = lineOfStemBelow(component, c, candidates, count, dpi)) return t;
        if (count == 2) {
            if (Outline* t = nearerTallBoxLine(component, c, candidates, dpi)) return t;
        }
    }
    Outline* chosen = candidates[0];
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < count; ++i) {
        const std::int64_t cost = cornerCost(context, c, *candidates[i]);
        if (cost < lowest) {
            lowest = cost;
            chosen = candidates[i];
        }
    }
    return chosen;
}

}  // namespace ostrane
