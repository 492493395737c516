/*
 * Manages the life of the record an area analysis runs on, and clamps rectangles to an image.
 * Creation zeroes the record and attaches two line arrays; clearing releases what a run built up,
 * and freeing adds the arrays. A reset only forgets pointers, so lists still held must be cleared
 * first.
 */
#include "layout/layout_context.h"

#include <cstring>

#include "cpict_info.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "morvash.h"

namespace ostrane {

namespace {

constexpr std::size_t kTableLinesSize = sizeof(TableLine) * kTableLineCapacity;

void zeroRecord(LayoutContext& context) { std::memset(static_cast<void*>(&context), 0, sizeof context); }

}  // namespace

void createLayoutContext(LayoutContext& context) {
    zeroRecord(context);
    auto* h = static_cast<TableLine*>(CALLOC(kTableLineCapacity, sizeof(TableLine)));
    auto* v = static_cast<TableLine*>(CALLOC(kTableLineCapacity, sizeof(TableLine)));
    if (h == nullptr || v == nullptr) {
        FREE(h, kTableLinesSize);
        FREE(v, kTableLinesSize);
        return;
    }
    context.hLines = h;
    context.vLines = v;
}

void resetLayoutContext(LayoutContext& context) {
    // Set aside because zeroRecord wipes the pointers with the rest; without these copies both
    // arrays would leak.
    TableLine* h = context.hLines;
    TableLine* v = context.vLines;
    if (h != nullptr) std::memset(static_cast<void*>(h), 0, kTableLinesSize);
    if (v != nullptr) std::memset(static_cast<void*>(v), 0, kTableLinesSize);
    zeroRecord(context);
    context.hLines = h;
    context.vLines = v;
}

void clearLayoutContext(LayoutContext& context) {
    for (Outline*& list : context.outlineLists) releaseOutlines(&list);
    if (context.cellGrid != nullptr) {
        // The size comes from the line counts, so they must still be those the grid was made for:
        // 4 vertical and 3 horizontal lines give 3 x 2 = 6 cells, 108 bytes.
        const auto cells = static_cast<std::size_t>(context.vLineCount - 1) * (context.hLineCount - 1);
        FREE(context.cellGrid, cells * kGridCellSize);
        context.cellGrid = nullptr;
    }
    freeFldList(&context.fields);
    freeRecgList(&context.recgs);
}

void freeLayoutContext(LayoutContext& context) {
    clearLayoutContext(context);
    FREE(context.hLines, kTableLinesSize);
    FREE(context.vLines, kTableLinesSize);
    context.hLines = nullptr;
    context.vLines = nullptr;
}

LayoutRect& clampRectToImage(LayoutRect& rect, const CPICT_INFO& image) {
    // Padding bits count as columns: 4 bytes per row let right reach 31.
    const std::int32_t rowPixels = 8 * image.bytesPerRow;
    if (rect.left < 0) rect.left = 0;
    if (rect.right >= rowPixels) rect.right = rowPixels - 1;
    if (rect.top < 0) rect.top = 0;
    if (rect.bottom >= image.height) rect.bottom = image.height - 1;
    return rect;
}

}  // namespace ostrane
