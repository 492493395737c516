// The typical white gap between neighbouring characters, side by side (gapH)
// or stacked (gapV), and how well the characters line up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "records/status.h"           // for kOutOfMemory
#include "layout/components/charsize_samples.h"  // for SampleBuffer
#include "layout/components/layout_charsize.h"
#include "layout/lines/strings_area.h"      // for widthOf, heightOf

namespace ostrane {

namespace {

// Side-by-side neighbours lie at most this many character widths away.
constexpr int kReachWidthsH = 4;
// Stacked neighbours are looked for this many character heights away.
constexpr int kReachHeightsV = 6;
// First-pass gaps below this share of the character size are touching strokes.
constexpr double kMinGapShare = 0.1;
// Too few first-pass gaps: below this share of the outlines, percent ...
constexpr int kFewGapsPercent = 10;
// ... or below this many.
constexpr int kFewGapsCount = 25;
// Second pass: outlines at least this share of the character height, percent (gapH).
constexpr int kSecondPassPercentH = 50;
// A box needs this many neighbours for a baseline fit.
constexpr int kFitMinNeighbours = 4;

constexpr std::int16_t kTookPart = 1;

// One direction of the estimate: which neighbours count and their gap.
struct Direction {
    bool horizontal;
    std::int32_t charWidth, charHeight;

    // Neighbours after b in the top-sorted list lie within reach while this holds.
    bool withinReachAfter(const Outline& b, const Outline& n) const {
        return horizontal ? n.bottom <= b.bottom + charHeight : n.top <= b.bottom + kReachHeightsV * charHeight;
    }
    bool withinReachBefore(const Outline& b, const Outline& n) const {
        return horizontal ? n.top >= b.top - charHeight : n.bottom >= b.top - kReachHeightsV * charHeight;
    }
    // Whether n is a neighbour of b at all.
    bool counts(const Outline& b, const Outline& n, std::int32_t minHeight) const {
        if (heightOf(n) < minHeight) return false;
        if (horizontal) {
            const std::int32_t overlap = std::min(b.bottom, n.bottom) - std::max(b.top, n.top) + 1;
            return n.left - b.right <= kReachWidthsH * charWidth && b.left - n.right <= kReachWidthsH * charWidth &&
                   overlap * 3 > charHeight;
        }
        const std::int32_t overlap = std::min(b.right, n.right) - std::max(b.left, n.left) + 1;
        return n.left < b.right && b.left < n.right && overlap * 3 > charWidth;
    }
    // The white gap between b and a neighbour, 0 when they overlap.
    std::int32_t gap(const Outline& b, const Outline& n) const {
        if (horizontal) {
            if (b.right < n.left) return n.left - b.right + 1;
            if (n.right < b.left) return b.left - n.right + 1;
            return 0;
        }
        if (n.top > b.bottom) return n.top - b.bottom + 1;
        if (n.bottom < b.top) return b.top - n.bottom + 1;
        return 0;
    }
    // The point of a box the baseline fit uses: (independent, dependent).
    std::pair<double, double> fitPoint(const Outline& r) const {
        const double centre = (r.left + r.right) / 2.0;
        return horizontal ? std::pair{centre, double(r.bottom)} : std::pair{double(r.bottom), centre};
    }
};

// Mean squared distance of the points from their least-squares line.
double lineFitResidual(const std::vector<std::pair<double, double>>& points) {
    const double n = static_cast<double>(points.size());
    double sx = 0, sy = 0;
    for (auto [x, y] : points) sx += x, sy += y;
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0, syy = 0;
    for (auto [x, y] : points) {
        sxx += (x - mx) * (x - mx);
        sxy += (x - mx) * (y - my);
        syy += (y - my) * (y - my);
    }
    if (sxx == 0) return 0;  // the points stand on one perpendicular line
    const double slope = sxy / sxx;
    // Squared perpendicular distances of the points from y = my + slope (x - mx).
    return (syy - 2 * slope * sxy + slope * slope * sxx) / (1 + slope * slope) / n;
}

// Alignment bookkeeping of the baseline variants.
struct Alignment {
    double residualSum = 0;
    int fitted = 0;
    int unfitted = 0;  // boxes with a gap but too few neighbours
};

// Gathers the gaps of one pass into the buffer; alignment may be null.
void collectGaps(const Outline* head, const Direction& dir, SampleBuffer& gaps, bool firstPass,
                 std::int32_t minHeight, Alignment* alignment) {
    const double floor = kMinGapShare * (dir.horizontal ? dir.charWidth : dir.charHeight);
    std::vector<std::pair<double, double>> points;
    for (const Outline* b = head->next; b != head && !gaps.full(); b = b->next) {
        if (firstPass ? b->classCode != kTookPart : (widthOf(*b) < minHeight || heightOf(*b) < minHeight)) continue;
        std::int32_t nearest = 0;
        if (alignment != nullptr) points.assign(1, dir.fitPoint(*b));
        auto look = [&](const Outline& n) {
            if (!dir.counts(*b, n, minHeight)) return;
            if (alignment != nullptr) points.push_back(dir.fitPoint(n));
            const std::int32_t g = dir.gap(*b, n);
            if (g > 0 && (nearest == 0 || g < nearest)) nearest = g;
        };
        for (const Outline* n = b->next; n != head && dir.withinReachAfter(*b, *n); n = n->next) look(*n);
        for (const Outline* n = b->prev; n != head && dir.withinReachBefore(*b, *n); n = n->prev) look(*n);
        const bool kept = nearest > 0 && (!firstPass || nearest >= floor);
        if (!kept) continue;
        gaps.add(nearest);
        if (alignment == nullptr) continue;
        if (static_cast<int>(points.size()) - 1 >= kFitMinNeighbours) {
            alignment->residualSum += lineFitResidual(points);
            ++alignment->fitted;
        } else {
            ++alignment->unfitted;
        }
    }
}

int estimateGap(LayoutContext& context, bool horizontal, int heightPercent, double* fraction,
                double* residual) {
    *fraction = 0;
    if (residual != nullptr) *residual = -1;
    const Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return 0;
    SampleBuffer gaps;
    if (!gaps.allocated()) return kOutOfMemory;
    const Direction dir{horizontal, context.charWidth, context.charHeight};
    const std::int32_t neighbourHeight = heightPercent * context.charHeight / 100;
    Alignment alignment;
    Alignment* measure = residual != nullptr ? &alignment : nullptr;

    collectGaps(head, dir, gaps, true, neighbourHeight, measure);
    const int n = countOutlines(head);
    if (gaps.count() < std::min(n * kFewGapsPercent / 100, kFewGapsCount)) {
        const std::int32_t secondHeight =
            horizontal ? context.charHeight * kSecondPassPercentH / 100 : neighbourHeight;
        collectGaps(head, dir, gaps, false, secondHeight, measure);
    }
    if (gaps.count() == 0) return 0;
    (horizontal ? context.gapH : context.gapV) = robustTypicalValue(gaps.values(), gaps.count(), fraction);
    if (measure != nullptr && alignment.fitted > alignment.unfitted) {
        *residual = alignment.residualSum / alignment.fitted;
    }
    return 1;
}

}  // namespace

int estimateGapH(LayoutContext& context, int heightPercent, double* fraction) {
    return estimateGap(context, true, heightPercent, fraction, nullptr);
}

int estimateGapV(LayoutContext& context, int heightPercent, double* fraction) {
    return estimateGap(context, false, heightPercent, fraction, nullptr);
}

int estimateGapHWithBaseline(LayoutContext& context, int heightPercent, double* fraction, double* residual) {
    return estimateGap(context, true, heightPercent, fraction, residual);
}

int estimateGapVWithBaseline(LayoutContext& context, int heightPercent, double* fraction, double* residual) {
    return estimateGap(context, false, heightPercent, fraction, residual);
}

}  // namespace ostrane
