// The table test of a rectangle: white bands and long separator rows in both
// directions are scored by two fixed linear models.
#include <algorithm>
#include "records/rect.h"  // for widthOf, heightOf
#include <vector>

#include "cpict_info.h"
#include "layout/driver/trial_table_layout.h"  // for trialTableLayout
#include "layout/pictures/picture_separation.h"
#include "layout/pictures/picture_separation_support.h"
#include "layout/resolution_scale.h"  // for millimetresToPixels

namespace ostrane {

using namespace pictures_detail;

namespace {

// Separators lying within this reach across (millimetres) make one row; a
// row or a wide white band is lined when separators cover over this share
// of the rectangle's length.
constexpr double kSeparatorRowReachMm = 2;
constexpr double kLinedShare = 0.8;
// A ruled grid: its frame and at least one inner line, both ways.
constexpr int kGridLines = 3;
// A row (column) whose ink is at most this percentage of the length is white.
constexpr std::int64_t kWhiteInkPercent = 7;
// Rectangles narrower or lower than this many characters are no table.
constexpr std::int32_t kLeastTableChars = 3;
// The bands are measured inside a margin of this percentage of each side
// (5 % on each of the two sides).
constexpr std::int32_t kInnerMarginPercent = 10;
// White bands counted as gaps and as wide gaps, in percent of the character
// height (between rows) and width (between columns).
constexpr std::int32_t kRowGapPercent = 10;
constexpr std::int32_t kWideRowGapPercent = 120;
constexpr std::int32_t kColumnGapPercent = 35;
constexpr std::int32_t kWideColumnGapPercent = 130;
// More column gaps than this make a table whatever the models say; more
// long separator rows than this (both directions) are needed at all.
constexpr int kManyColumnGaps = 2;
constexpr int kFewestSeparatorRows = 1;
// Old vertical print sets a rule beside every column or every few columns:
// on a vertically written area, at least this many column rules standing
// at most this many character widths apart (percent) rule its text
// columns; a table's columns hold several lines of a cell each.
constexpr int kLeastColumnRules = 4;
constexpr std::int32_t kColumnRulePitchPercent = 400;

// A linear model over the statistics of both directions: bias and the weight
// of each count. The table test compares a table model with a non-table one.
struct StatsModel {
    double bias;
    double hLines, hWideGaps, hLinedGaps, hGaps;
    double vLines, vWideGaps, vLinedGaps, vGaps;
};
constexpr StatsModel kTableModel{-3.52582, 0.24107, -0.09946, 0.08448, 0.14512, -0.09941, 0.55307, 0.01108, 0.30092};
constexpr StatsModel kNonTableModel{-2.71619, -0.03476, -0.03042, 0.05965, 0.16495,
                                    -0.42505, -0.16444, 0.20182, 0.45974};

struct TableStats {
    int lines, wideGaps, linedGaps, gaps;
};

// One direction of the measurement: `pos` runs across the bands (rows for
// the horizontal statistics), `len` along them.
struct Axis {
    bool columns;
    std::int32_t posLo(const LayoutRect& r) const { return columns ? r.left : r.top; }
    std::int32_t posHi(const LayoutRect& r) const { return columns ? r.right : r.bottom; }
    std::int32_t lenLo(const LayoutRect& r) const { return columns ? r.top : r.left; }
    std::int32_t lenHi(const LayoutRect& r) const { return columns ? r.bottom : r.right; }
};

std::int32_t clippedLength(const Axis& axis, const LayoutRect& r, const LayoutRect& within) {
    return std::max(0, std::min(axis.lenHi(r), axis.lenHi(within)) - std::max(axis.lenLo(r), axis.lenLo(within)) + 1);
}

bool overlapsAlong(const Axis& axis, const LayoutRect& r, const LayoutRect& within) {
    return axis.lenLo(r) <= axis.lenHi(within) && axis.lenHi(r) >= axis.lenLo(within);
}

// Groups of separators lying within `reach` of each other across, inside the
// rectangle, whose clipped lengths sum to over kLinedShare of its length.
int countLongSeparatorRows(const Axis& axis, const LayoutRect& rect, const Outline* separators, std::int32_t reach) {
    if (list::isEmpty(separators)) return 0;
    std::vector<const Outline*> all;
    for (const Outline* s = separators->next; s != separators; s = s->next) all.push_back(s);
    std::vector<bool> used(all.size(), false);
    const double length = axis.lenHi(rect) - axis.lenLo(rect) + 1;
    int count = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const LayoutRect s = rectOf(*all[i]);
        if (used[i] || axis.posLo(s) <= axis.posLo(rect) || axis.posHi(s) >= axis.posHi(rect) ||
            !overlapsAlong(axis, s, rect)) {
            continue;
        }
        used[i] = true;
        std::int64_t sum = clippedLength(axis, s, rect);
        for (std::size_t j = 0; j < all.size(); ++j) {
            const LayoutRect t = rectOf(*all[j]);
            if (used[j] || axis.posLo(t) <= axis.posLo(s) - reach || axis.posHi(t) >= axis.posHi(s) + reach ||
                !overlapsAlong(axis, t, rect)) {
                continue;
            }
            used[j] = true;
            sum += clippedLength(axis, t, rect);
        }
        if (sum > kLinedShare * length) ++count;
    }
    return count;
}

TableStats tableStats(const Axis& axis, const LayoutRect& rect, const LayoutContext& context, std::int32_t gapMin,
                      std::int32_t wideMin) {
    const std::int32_t lo = axis.posLo(rect), hi = axis.posHi(rect);
    const std::int32_t length = axis.lenHi(rect) - axis.lenLo(rect) + 1;
    // Ink along each row (column), from the components strictly overlapping the rectangle.
    std::vector<std::int64_t> ink(static_cast<std::size_t>(hi - lo + 2), 0);
    const Outline* head = context.outlineLists[outlines];
    if (!list::isEmpty(head)) {
        for (const Outline* c = head->next; c != head; c = c->next) {
            if (c->left >= rect.right || c->right <= rect.left || c->top >= rect.bottom || c->bottom <= rect.top)
                continue;
            const LayoutRect r = rectOf(*c);
            const std::int32_t w = clippedLength(axis, r, rect);
            ink[std::max(axis.posLo(r), lo) - lo] += w;
            ink[std::min(axis.posHi(r), hi) - lo + 1] -= w;
        }
    }
    const std::int64_t allowance = length * kWhiteInkPercent / 100;
    const Outline* separators = context.outlineLists[axis.columns ? vSeparators : hSeparators];
    TableStats stats{countLongSeparatorRows(axis, rect, separators, millimetresToPixels(areaDpi(context), kSeparatorRowReachMm)), 0, 0,
                     1};
    std::int64_t running = 0;
    std::int32_t start = -1;
    for (std::int32_t p = lo; p <= hi + 1; ++p) {
        const bool white = p <= hi && (running += ink[p - lo]) <= allowance;
        if (white && start < 0) start = p;
        if (white || start < 0) continue;
        const std::int32_t band = p - start;
        if (band >= gapMin) ++stats.gaps;
        if (band >= wideMin) {
            ++stats.wideGaps;
            std::int64_t covered = 0;
            if (!list::isEmpty(separators)) {
                for (const Outline* s = separators->next; s != separators; s = s->next) {
                    const LayoutRect r = rectOf(*s);
                    if (axis.posLo(r) <= p - 1 && axis.posHi(r) >= start) covered += clippedLength(axis, r, rect);
                }
            }
            if (covered > kLinedShare * length) ++stats.linedGaps;
        }
        start = -1;
    }
    return stats;
}

// Column rules of a vertically written area that stand at about its line
// pitch: ruled text columns (tiers of them where a rule runs across), not a
// table. A table ruled as narrowly rules its rows too: its row rules are
// more than half as many as its column rules, a page's tier rules far fewer.
bool ruledTextColumns(const TableStats& rows, const TableStats& columns, const LayoutRect& r,
                      const LayoutContext& context) {
    const std::uint8_t d = context.attr.direction;
    const bool vertical = d == kDirectionVertical || d == kDirectionMeasuredVertical;
    return vertical && columns.lines >= kLeastColumnRules && rows.lines * 2 <= columns.lines &&
           widthOf(r) * 100 <= static_cast<std::int64_t>(columns.lines + 1) * kColumnRulePitchPercent * context.charWidth;
}

}  // namespace

bool isRuledGrid(const LayoutRect& rect, const LayoutContext& context) {
    const std::int32_t reach = millimetresToPixels(areaDpi(context), kSeparatorRowReachMm);
    const LayoutRect widened{rect.left - reach, rect.top - reach, rect.right + reach, rect.bottom + reach};
    return countLongSeparatorRows(Axis{false}, widened, context.outlineLists[hSeparators], reach) >= kGridLines &&
           countLongSeparatorRows(Axis{true}, widened, context.outlineLists[vSeparators], reach) >= kGridLines;
}

int decideTable(std::int16_t* kind, std::int16_t* form, const LayoutRect& rect, const LayoutContext& context,
                std::uint8_t* direction) {
    *kind = kAreaKindText;
    *form = 0;
    if (context.image == nullptr) return kSuccess;
    LayoutRect r = rect;
    clampRectToImage(r, *context.image);
    if (r.right - r.left < kLeastTableChars * context.charHeight || r.bottom - r.top < kLeastTableChars * context.charWidth)
        return kSuccess;
    const FldAttr& a = context.attr;
    if (a.areaType != kAreaTable) {
        const std::int32_t dx = kInnerMarginPercent * widthOf(r) / 100;
        const std::int32_t dy = kInnerMarginPercent * heightOf(r) / 100;
        const LayoutRect inner{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
        const TableStats h = tableStats(Axis{false}, inner, context, context.charHeight * kRowGapPercent / 100,
                                        context.charHeight * kWideRowGapPercent / 100);
        const TableStats v = tableStats(Axis{true}, inner, context, context.charWidth * kColumnGapPercent / 100,
                                        context.charWidth * kWideColumnGapPercent / 100);
        // Summed in the order the models were fitted in, so that the scores
        // are the same to the last bit.
        const StatsModel& m = kTableModel;
        const double t = m.hLines * h.lines + m.bias + m.hWideGaps * h.wideGaps + m.hLinedGaps * h.linedGaps +
                         m.hGaps * h.gaps + m.vLines * v.lines + m.vWideGaps * v.wideGaps +
                         m.vLinedGaps * v.linedGaps + m.vGaps * v.gaps;
        const StatsModel& o = kNonTableModel;
        const double n = o.hLinedGaps * h.linedGaps + (o.bias + o.hLines * h.lines + o.hWideGaps * h.wideGaps) +
                         o.hGaps * h.gaps + o.vLines * v.lines + o.vWideGaps * v.wideGaps +
                         o.vLinedGaps * v.linedGaps + o.vGaps * v.gaps;
        if (ruledTextColumns(h, v, r, context)) return kSuccess;
        const double d = v.gaps > kManyColumnGaps ? 1.0 : t - n;
        if (!(h.lines + v.lines > kFewestSeparatorRows && d >= 0)) return kSuccess;
    }
    // Row and column lining come from the area's attributes when it was laid
    // out with its ruled lines, else from a trial table layout of the region.
    bool rows = a.layoutOpt2 != 0, columns = a.layoutOpt3 != 0;
    if (a.layoutOpt1 != 1) {
        TableLining lining;
        if (trialTableLayout(lining, r, context) == kOutOfMemory) return kOutOfMemory;
        rows = lining.rowGaps;
        columns = lining.columnGaps;
        if (direction != nullptr) *direction = lining.direction;
    }
    *kind = kAreaKindTextLines;
    *form = !rows ? (columns ? kColumnsLined : kUnlined) : (columns ? kRowsAndColumnsLined : kRowsLined);
    return kSuccess;
}

}  // namespace ostrane
