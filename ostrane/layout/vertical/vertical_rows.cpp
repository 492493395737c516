// Row lines of vertical areas from where the vertical lines of text begin:
// many columns starting at one height mark the top of a tier, and one closing
// line goes below the last tier. Outside tables these are the tier
// boundaries that merging and splitting respect.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/columns_tables/cell_grid.h"  // for buildCellGrid
#include "layout/layout_context.h"
#include "layout/vertical/vertical_layout.h"
#include "layout/vertical/vertical_support.h"
#include "records/status.h"

namespace ostrane {

using namespace vertical;

namespace {

// Kind and flag of a row line from clustered line ends.
constexpr std::int16_t kLineEndRow = 20;
constexpr std::int16_t kFromText = 2;
// Lines counted: in tables a third of a character high, elsewhere ten characters.
constexpr int kTableLineHeightDivisor = 3;
constexpr int kColumnLineHeightChars = 10;
// Further row lines need 30 % of the count before them and 5 % of all tops.
constexpr int kNextCountPercent = 30;
constexpr int kMinSharePercent = 5;
// Outside tables a line ending below the last tier spans this many characters below its top row.
constexpr int kClosingSpanChars = 5;

struct Candidate {
    int index;
    int count;
};

// The counted lines' rectangles.
std::vector<LayoutRect> countedLines(const LayoutContext& context, bool table) {
    std::vector<LayoutRect> lines;
    const Outline* blocks = context.outlineLists[outlines];
    if (isEmptyList(blocks)) return lines;
    const std::int64_t minHeight = table ? context.charHeight / kTableLineHeightDivisor
                                         : std::int64_t{kColumnLineHeightChars} * context.charHeight;
    for (const Outline* b = blocks->next; b != blocks; b = b->next) {
        if (isEmptyList(b->subOutlines)) continue;
        for (const Outline* l = b->subOutlines->next; l != b->subOutlines; l = l->next) {
            if (heightOf(*l) >= minHeight) lines.push_back(rectOf(*l));
        }
    }
    return lines;
}

// Moves every bin's count into the nearest non-empty bin in the direction
// of `step` (-1 up, +1 down) closer than `reach` px.
void joinBins(std::vector<int>& bins, int bin, std::int64_t reach, int step) {
    const int n = static_cast<int>(bins.size());
    const int first = step < 0 ? n - 1 : 0;
    for (int i = first; i >= 0 && i < n; i -= step) {
        if (bins[i] == 0) continue;
        for (int j = i + step; j >= 0 && j < n && std::int64_t{std::abs(i - j)} * bin < reach; j += step) {
            if (bins[j] == 0) continue;
            bins[j] += bins[i];
            bins[i] = 0;
            break;
        }
    }
}

std::vector<Candidate> candidatesOf(const std::vector<int>& bins, int* total) {
    std::vector<Candidate> candidates;
    *total = 0;
    for (int i = 0; i < static_cast<int>(bins.size()); ++i) {
        if (bins[i] == 0) continue;
        candidates.push_back({i, bins[i]});
        *total += bins[i];
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.count > b.count; });
    return candidates;
}

// Counts y in its bin; a y outside the bins (above the content, or in the
// part of a bin left over at its bottom) is not counted.
void count(std::vector<int>& bins, std::int32_t y, const LayoutRect& content, int bin) {
    if (y < content.top) return;
    const std::int64_t index = (y - content.top) / bin;
    if (index < static_cast<std::int64_t>(bins.size())) ++bins[static_cast<std::size_t>(index)];
}

void addRowLine(LayoutContext& context, const LayoutRect& content, std::int32_t y) {
    if (context.hLines == nullptr || context.hLineCount >= kTableLineCapacity) return;
    context.hLines[context.hLineCount++] = {content.left, y, content.right, y, kLineEndRow, kFromText};
}

}  // namespace

void sortLinesByY(TableLine* lines, int count) {
    std::stable_sort(lines, lines + count, [](const TableLine& a, const TableLine& b) { return a.y1 < b.y1; });
}

int rowLinesFromLineEnds(LayoutContext& context, int maxLines) {
    context.hLineCount = 0;
    const LayoutRect content = context.textExtent;
    const bool table = context.attr.areaType == kAreaTable;
    const int bin = std::max(1, context.charHeight * vertPassParams[vRowBinPercent] / 100);
    const int bins = heightOf(content) / bin;
    if (bins <= 0 || context.hLines == nullptr) return kSuccess;
    const std::vector<LayoutRect> lines = countedLines(context, table);

    // Tops of the columns, clustered upwards.
    std::vector<int> tops(static_cast<std::size_t>(bins), 0);
    for (const LayoutRect& l : lines) count(tops, l.top, content, bin);
    joinBins(tops, bin, std::int64_t{bin} * vertPassParams[vRowMergePercent] / (table ? 200 : 100), -1);
    int total = 0;
    const std::vector<Candidate> topCandidates = candidatesOf(tops, &total);
    for (std::size_t i = 0; i < topCandidates.size(); ++i) {
        const Candidate& c = topCandidates[i];
        if (maxLines < 1 && i > 0 &&
            (c.count * 100 < kNextCountPercent * topCandidates[i - 1].count || c.count * 100 < kMinSharePercent * total)) {
            break;
        }
        if (maxLines >= 1 && static_cast<int>(i) >= maxLines) break;
        std::int32_t y = content.top + c.index * bin;
        std::int32_t highest = y;
        for (const LayoutRect& l : lines) {
            if (l.top > y - context.charHeight && l.top < y + context.charHeight) highest = std::min(highest, l.top);
        }
        addRowLine(context, content, highest - 1);
    }
    if (context.hLineCount == 0) addRowLine(context, content, content.top);
    sortLinesByY(context.hLines, context.hLineCount);

    // Bottoms of the columns of the last tier, clustered downwards: the closing line.
    const std::int32_t last = context.hLines[context.hLineCount - 1].y1;
    std::vector<int> bottoms(static_cast<std::size_t>(bins), 0);
    for (const LayoutRect& l : lines) {
        const bool counts = table ? l.top <= last + context.charHeight &&
                                        l.bottom >= last + context.charHeight / kTableLineHeightDivisor
                                  : l.top <= last + kClosingSpanChars * context.charHeight &&
                                        l.bottom >= last + kClosingSpanChars * context.charHeight;
        if (counts) count(bottoms, l.bottom, content, bin);
    }
    joinBins(bottoms, bin, std::int64_t{bin} * vertPassParams[vRowMergePercent] / 100, +1);
    const std::vector<Candidate> bottomCandidates = candidatesOf(bottoms, &total);
    const int minShare = 100 / context.hLineCount / 2;
    std::int32_t closing = content.bottom;
    for (const Candidate& c : bottomCandidates) {
        if (c.count * 100 < minShare * total) break;
        const std::int32_t y = content.top + c.index * bin;
        if (y > last) {
            closing = y;
            break;
        }
    }
    std::int32_t lowest = closing;
    for (const LayoutRect& l : lines) {
        if (l.bottom > closing - context.charHeight && l.bottom < closing + context.charHeight) {
            lowest = std::max(lowest, l.bottom);
        }
    }
    addRowLine(context, content, lowest + 1);
    sortLinesByY(context.hLines, context.hLineCount);
    return kSuccess;
}

int buildVerticalCellGrid(LayoutContext& context) {
    const int status = buildCellGrid(context);
    if (status != kSuccess || context.cellGrid == nullptr || context.hLineCount < 2 || context.vLineCount < 2) {
        return status;
    }
    // Vertical tables are read column by column from the right: the cells of
    // the rightmost column come first, top to bottom, then the next column.
    const int rows = context.hLineCount - 1, columns = context.vLineCount - 1;
    const std::size_t bytes = static_cast<std::size_t>(rows) * columns * kGridCellSize;
    const std::vector<std::uint8_t> byRows(context.cellGrid, context.cellGrid + bytes);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t from = (static_cast<std::size_t>(r) * columns + (columns - 1 - c)) * kGridCellSize;
            const std::size_t to = (static_cast<std::size_t>(c) * rows + r) * kGridCellSize;
            std::copy_n(byRows.begin() + static_cast<std::ptrdiff_t>(from), kGridCellSize, context.cellGrid + to);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
