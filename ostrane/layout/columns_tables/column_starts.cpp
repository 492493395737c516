// Column starts of an area from a histogram of the left edges of its text
// lines, and the right boundary after the last column from their right edges.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/columns_tables/cell_grid.h"  // for kColumnStartLine, sortLineEntries
#include "layout/columns_tables/ruled_grid_lines.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr std::int16_t kTextFlag = 2;
// Lines that vote: at least a third of a character wide in tables, ten
// characters elsewhere (shorter lines are headings, numbers and captions).
constexpr int kTableLineDivisor = 3;
constexpr int kTextLineChars = 10;
// Neighbouring peaks merge within half the separator limit in tables.
constexpr int kTablePeakDivisor = 200;
constexpr int kTextPeakDivisor = 100;
// A further column start needs 30 % of the previous one's votes and 5 % of all.
constexpr int kNextShareOfPrevious = 30;
constexpr int kLeastSharePercent = 5;
// Lines ending past the last column start reach it by this many characters (text areas).
constexpr int kTextReachChars = 5;

struct Bin {
    int x, count, share;
};

template <typename Visit>
void forEachLine(const LayoutContext& context, Visit visit) {
    const Outline* blocks = context.outlineLists[outlines];
    for (const Outline* b = blocks->next; b != blocks; b = b->next) {
        if (b->subOutlines == nullptr) continue;
        for (const Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) visit(*l);
    }
}

// The non-empty bins below k with their shares, the most votes first.
std::vector<Bin> rankedBins(const std::vector<int>& counts, int k, int left, int step) {
    long long total = 0;
    for (int i = 0; i < k; ++i) total += counts[i];
    std::vector<Bin> bins;
    for (int i = 0; i < k && static_cast<int>(bins.size()) < kTableLineCapacity; ++i) {
        if (counts[i] == 0) continue;
        bins.push_back({left + i * step, counts[i], static_cast<int>(counts[i] * 100LL / total)});
    }
    std::stable_sort(bins.begin(), bins.end(), [](const Bin& a, const Bin& b) { return a.count > b.count; });
    return bins;
}

TableLine columnStart(int x, const LayoutRect& extent) {
    return {x, extent.top, x, extent.bottom, kColumnStartLine, kTextFlag};
}

void add(LayoutContext& context, const TableLine& entry) {
    if (context.vLineCount < kTableLineCapacity) context.vLines[context.vLineCount++] = entry;
}

}  // namespace

int findColumnStarts(LayoutContext& context, int noSplit) {
    context.vLineCount = 0;
    const Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr || blocks->next == blocks || context.vLines == nullptr) return kSuccess;
    const LayoutRect extent = context.textExtent;
    const int w = context.charWidth;
    const bool table = context.attr.areaType == kAreaTable;
    int step = w * layoutThresholds[separatorStepPercent] / 100;
    if (step <= 0) step = 1;
    const int k = (extent.right - extent.left + 1) / step;
    if (k <= 0) return kSuccess;
    const int limit = layoutThresholds[separatorLimit];
    const auto votes = [&](const Outline& l) {
        const int width = l.right - l.left + 1;
        return table ? width >= w / kTableLineDivisor : width >= kTextLineChars * w;
    };

    // Line starts, each peak gathering its neighbours to the left.
    std::vector<int> counts(static_cast<std::size_t>(k) + 1, 0);
    forEachLine(context, [&](const Outline& l) {
        const int bin = (l.left - extent.left) / step;
        if (votes(l) && l.left >= extent.left && bin <= k) ++counts[bin];
    });
    const int leftReach = step * limit / (table ? kTablePeakDivisor : kTextPeakDivisor);
    for (int i = k - 1; i >= 0; --i) {
        if (counts[i] == 0) continue;
        for (int d = 1; i - d >= 0 && d * step < leftReach; ++d) {
            if (counts[i - d] == 0) continue;
            counts[i - d] += counts[i];
            counts[i] = 0;
            break;
        }
    }
    const std::vector<Bin> starts = rankedBins(counts, k, extent.left, step);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (noSplit >= 1 ? static_cast<int>(i) >= noSplit
                         : i > 0 && (starts[i].count * 100 < starts[i - 1].count * kNextShareOfPrevious ||
                                     starts[i].share < kLeastSharePercent)) {
            break;
        }
        // The start moves to the leftmost line start near it.
        int x = starts[i].x;
        forEachLine(context, [&](const Outline& l) {
            if (l.left > starts[i].x - w && l.left < starts[i].x + w) x = std::min(x, l.left);
        });
        add(context, columnStart(x - 1, extent));
    }
    if (context.vLineCount == 0) add(context, columnStart(extent.left, extent));
    sortLineEntries(context.vLines, context.vLineCount);

    // The right boundary: line ends of the lines that run past the last column start.
    const int last = context.vLines[context.vLineCount - 1].x1;
    const int reach = table ? w : kTextReachChars * w;
    const int pastLast = table ? w / kTableLineDivisor : kTextReachChars * w;
    std::fill(counts.begin(), counts.end(), 0);
    forEachLine(context, [&](const Outline& l) {
        const int bin = (l.right - extent.left) / step;
        if (votes(l) && l.left <= last + reach && l.right >= last + pastLast && l.right >= extent.left && bin < k)
            ++counts[bin];
    });
    const int rightReach = step * limit / kTextPeakDivisor;
    for (int i = 0; i < k; ++i) {
        if (counts[i] == 0) continue;
        for (int d = 1; i + d < k && d * step < rightReach; ++d) {
            if (counts[i + d] == 0) continue;
            counts[i + d] += counts[i];
            counts[i] = 0;
            break;
        }
    }
    const int leastShare = 100 / context.vLineCount / 2;
    bool bounded = false;
    for (const Bin& bin : rankedBins(counts, k, extent.left, step)) {
        if (bin.share < leastShare) break;
        if (bin.x <= last) continue;
        add(context, columnStart(bin.x, extent));
        bounded = true;
        break;
    }
    if (!bounded) add(context, columnStart(extent.right, extent));
    // The last entry moves to the rightmost line end near it.
    TableLine& end = context.vLines[context.vLineCount - 1];
    int x = end.x1;
    forEachLine(context, [&](const Outline& l) {
        if (l.right > end.x1 - w && l.right < end.x1 + w) x = std::max(x, l.right);
    });
    end.x1 = end.x2 = x + 1;
    sortLineEntries(context.vLines, context.vLineCount);
    return kSuccess;
}

}  // namespace ostrane
