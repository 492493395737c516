/*
 * Turns a table's horizontal and vertical line entries into separator fields and into a grid of
 * upright cell boxes. Building the grid crosses each horizontal entry with each vertical one,
 * averages the crossing points at a cell's corners into its box and stores the boxes row by row in
 * the context. Readers get the cell count and row length from the current line counts, not from
 * the stored grid, so the entry lists must keep their counts while the grid is in use. The column
 * joins check that a grid exists before they walk its cells by index.
 */
#include "layout/columns_tables/cell_grid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/layout_context.h"
#include "layout/ruled_lines/ruled_separators.h"  // for crossingOf
#include "records/layout_lists.h"
#include "morvash.h"  // for CALLOC, FREE
#include "records/status.h"

namespace ostrane {

namespace {

// Entry flag: found from text and white space; 1 the user's line.
constexpr std::int16_t kUserFlag = 1;
// Class bytes of emitted fields: table separator (1) with its origin.
constexpr std::uint8_t kTableUserSeparator = 5;
constexpr std::uint8_t kTableOtherSeparator = 9;
constexpr std::uint8_t kTableFoundSeparator = 3;
constexpr std::int16_t kLaidOutHorizontal = 1;
constexpr std::int16_t kLaidOutVertical = 2;
// A grid is not built beyond this many cells.
constexpr std::size_t kMaxCells = static_cast<std::size_t>(kTableLineCapacity) * kTableLineCapacity;

// Stops at the first field that cannot be created; fields made before that stay in the list.
int emit(const TableLine* entries, int count, Fld** fields, std::int16_t laidOut, const FldAttr& attributes) {
    for (int i = 0; i < count; ++i) {
        const TableLine& e = entries[i];
        if (e.kind == kSeparatorLine || e.kind == kBorderLine) continue;
        Fld* f = createFld(fields);
        if (f == nullptr) return kOutOfMemory;
        f->left = e.x1;
        f->top = e.y1;
        f->right = e.x2;
        f->bottom = e.y2;
        f->order = 1;
        f->column = -1;
        f->attr = attributes;
        // Set after the attribute copy, which would otherwise overwrite the class.
        f->attr.classCode = e.flag == kUserFlag ? kTableUserSeparator
                            : e.flag != 0       ? kTableOtherSeparator
                                                : kTableFoundSeparator;
        f->laidOut = laidOut;
    }
    return kSuccess;
}

// The page's extent, which every crossing point is kept inside.
LayoutRect pageOf(const LayoutContext& context) {
    // Without an image the area's own rectangle is the limit.
    if (context.image == nullptr) return context.areaRect;
    // Eight pixels to a byte, edges inclusive: 100 bytes per row give a right edge of 799,
    // counting any padding bits at the row's end.
    return {0, 0, 8 * context.image->bytesPerRow - 1, context.image->height - 1};
}

CrossingPoint crossing(const TableLine& h, const TableLine& v, const LayoutRect& page) {
    CrossingPoint p{};
    if (crossingOf({h.x1, h.y1, h.x2, h.y2}, {v.x1, v.y1, v.x2, v.y2}, page, p)) return p;
    // No crossing on the page: where the straight extents meet, inside the page.
    const std::int64_t x = (std::int64_t{v.x1} + v.x2) / 2, y = (std::int64_t{h.y1} + h.y2) / 2;
    p.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, page.left, page.right));
    p.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, page.top, page.bottom));
    return p;
}

}  // namespace

bool hasCellGrid(const LayoutContext& context) {
    return context.cellGrid != nullptr && context.hLineCount >= 2 && context.vLineCount >= 2;
}

// Meaningful only once hasCellGrid holds: 4 horizontal and 3 vertical entries give 3 * 2 = 6, but
// two empty lists would give (-1) * (-1) = 1.
int cellCount(const LayoutContext& context) { return (context.hLineCount - 1) * (context.vLineCount - 1); }

LayoutRect cellAt(const LayoutContext& context, int index) {
    std::int32_t edges[4];
    // Copied bytewise because the 18-byte records are packed: cell 1 starts at byte 18, which is
    // not aligned for an int32. The index is not checked here.
    std::memcpy(edges, context.cellGrid + static_cast<std::size_t>(index) * kGridCellSize, sizeof edges);
    return {edges[0], edges[1], edges[2], edges[3]};
}

void sortLineEntries(TableLine* entries, int count) {
    for (int i = 1; i < count; ++i) {
        const TableLine moving = entries[i];
        int j = i;
        // The strict comparison stops at an equal x1, which keeps equal entries in their order.
        for (; j > 0 && entries[j - 1].x1 > moving.x1; --j) entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}

void removeLineEntry(TableLine* entries, int index, int count) {
    // A forward copy suits this overlap, as the target lies before the source; for the last index
    // nothing moves.
    std::copy(entries + index + 1, entries + count, entries + index);
}

int emitSeparatorFields(LayoutContext& context, LayoutResult& subResult) {
    if (emit(context.hLines, context.hLineCount, &subResult.horzSeparators, kLaidOutHorizontal, context.origAttr) !=
            kSuccess ||
        emit(context.vLines, context.vLineCount, &subResult.vertSeparators, kLaidOutVertical, context.origAttr) !=
            kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

int buildCellGrid(LayoutContext& context) {
    if (context.hLines == nullptr || context.vLines == nullptr || context.hLineCount < 2 || context.vLineCount < 2)
        return kSuccess;
    const int rows = context.hLineCount - 1, columns = context.vLineCount - 1;
    const auto cells = static_cast<std::size_t>(rows) * columns;
    if (cells > kMaxCells) return kSuccess;
    if (context.cellGrid != nullptr) FREE(context.cellGrid, cells * kGridCellSize);
    // Zeroed memory supplies each record's last two bytes, since only the four edges are written
    // below.
    context.cellGrid = static_cast<std::uint8_t*>(CALLOC(cells, kGridCellSize));
    if (context.cellGrid == nullptr) return kOutOfMemory;

    const LayoutRect page = pageOf(context);
    std::vector<CrossingPoint> points(static_cast<std::size_t>(context.hLineCount) * context.vLineCount);
    auto at = [&](int i, int j) -> CrossingPoint& { return points[static_cast<std::size_t>(i) * context.vLineCount + j]; };
    for (int i = 0; i < context.hLineCount; ++i)
        for (int j = 0; j < context.vLineCount; ++j) at(i, j) = crossing(context.hLines[i], context.vLines[j], page);

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            // Slanted lines give a cell four uneven corners, so each edge is the mean of its two:
            // corners at x 100 and 104 put the left edge at 102. The points are already clamped to
            // the page, which keeps these sums small.
            std::int32_t left = (at(i, j).x + at(i + 1, j).x) / 2;
            std::int32_t top = (at(i, j).y + at(i, j + 1).y) / 2;
            std::int32_t right = (at(i, j + 1).x + at(i + 1, j + 1).x) / 2;
            std::int32_t bottom = (at(i + 1, j).y + at(i + 1, j + 1).y) / 2;
            // Entries that are out of order or cross each other can turn a box inside out.
            // joinBlocksInSameCell relies on top not exceeding bottom when it tests block centres.
            if (left > right) std::swap(left, right);
            if (top > bottom) std::swap(top, bottom);
            const std::int32_t edges[4] = {left, top, right, bottom};
            std::memcpy(context.cellGrid + (static_cast<std::size_t>(i) * columns + j) * kGridCellSize, edges,
                        sizeof edges);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
