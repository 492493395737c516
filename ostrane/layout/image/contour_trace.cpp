/*
 * Turns part of a 1-bit image into a byte grid and tells which of its cells can start a contour
 * trace. The white frame links the two steps: neighbour tests need no bounds checks as long as
 * they are asked about cells inside it.
 */
#include "layout/image/contour_trace.h"

#include <new>

#include "cpict_info.h"
#include "layout/image/bitimage_rows.h"

namespace ostrane {

bool gridOfRect(const CPICT_INFO* image, LayoutRect rect, ByteGrid* grid, bool* outOfMemory) {
    *outOfMemory = false;
    // rect is a copy, ordered and clipped in place; *outOfMemory stays false on this return.
    if (image->bits == nullptr || !bitrows::orderAndClip(&rect, 8 * image->bytesPerRow - 1, image->height - 1))
        return false;
    grid->width = widthOf(rect) + 2;
    grid->height = heightOf(rect) + 2;
    grid->originX = rect.left;
    grid->originY = rect.top;
    try {
        grid->cells.assign(static_cast<std::size_t>(grid->width) * grid->height, 0);
    } catch (const std::bad_alloc&) {
        *outOfMemory = true;
        return false;
    }
    for (int y = rect.top; y <= rect.bottom; ++y) {
        const std::uint8_t* row = bitrows::row(image, y);
        std::uint8_t* cells = &grid->at(1, y - rect.top + 1);
        // Pixel 10 is bit 5 of byte 1: 10 >> 3 is 1, 7 - (10 & 7) is 5.
        for (int x = rect.left; x <= rect.right; ++x)
            cells[x - rect.left] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

bool startsContour(const ByteGrid& grid, int x, int y) {
    if (grid.at(x, y) == 0) return false;
    const bool onEdge = grid.at(x + 1, y) == 0 || grid.at(x - 1, y) == 0 || grid.at(x, y + 1) == 0 ||
                        grid.at(x, y - 1) == 0;
    if (!onEdge) return false;
    for (int d = 0; d < 8; ++d)
        if (grid.at(x + kContourDx[d], y + kContourDy[d]) != 0) return true;
    return false;
}

}  // namespace ostrane
