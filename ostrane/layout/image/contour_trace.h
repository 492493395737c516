// Outer contours of the black shapes of a byte grid, traced pixel by pixel
// with the eight direction codes (0 east, counting counter-clockwise on the
// screen: 1 north-east, 2 north ... 7 south-east; y grows downwards).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "layout/layout_context.h"  // for LayoutRect

struct CPICT_INFO;

namespace ostrane {

inline constexpr std::array<int, 8> kContourDx = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr std::array<int, 8> kContourDy = {0, -1, -1, -1, 0, 1, 1, 1};
// Direction code of a point whose successor is not one of its 8-neighbours.
inline constexpr std::int8_t kNotAdjacent = 8;

struct ContourPoint {
    std::int8_t direction;  // of the step that reached the point; kNotAdjacent
    int x, y;
};

struct Contour {
    int startX = 0, startY = 0;
    LayoutRect box{};
    std::vector<ContourPoint> points;
};

// Cells of a rectangle of a 1-bit image, one byte each (0 white, 1 black),
// with a white frame of one cell all round: cell (x, y) of the grid is pixel
// (originX + x - 1, originY + y - 1) of the image.
struct ByteGrid {
    int width = 0, height = 0;  // frame included
    int originX = 0, originY = 0;
    std::vector<std::uint8_t> cells;

    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    std::uint8_t at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

// The grid of the rectangle (clipped to the image's usable width and height).
// Returns false when the clipped rectangle is empty or memory is short
// (*outOfMemory tells which).
bool gridOfRect(const CPICT_INFO* image, LayoutRect rect, ByteGrid* grid, bool* outOfMemory);

// Whether the cell may start a contour: black, with a white 4-neighbour (it
// lies on an edge) and a black 8-neighbour (it is not an isolated pixel).
bool startsContour(const ByteGrid& grid, int x, int y);

// Traces the outer contour from the start cell (grid coordinates; the start
// direction follows from which neighbours are white). visit(x, y) is called
// for every cell the trace steps on. Point coordinates are grid coordinates.
// Notes:
//  1. The trace ends back at the start cell about to repeat its first step;
//     the repeated start point is dropped.
template <class Visit>
Contour traceContour(const ByteGrid& grid, int x, int y, Visit visit) {
    Contour contour;
    contour.startX = x;
    contour.startY = y;
    contour.box = {x, y, x, y};
    int direction = grid.at(x, y + 1) == 0 ? 6 : grid.at(x - 1, y) == 0 ? 4 : grid.at(x, y - 1) == 0 ? 2 : 0;
    contour.points.push_back({static_cast<std::int8_t>(direction), x, y});
    visit(x, y);
    // A contour passes each cell at most four times: the cap only stops a
    // trace that could not end.
    const std::size_t maxSteps = 4 * grid.cells.size() + 8;
    int firstStep = -1;
    int cx = x;
    int cy = y;
    while (contour.points.size() < maxSteps) {
        int step = -1;
        for (int turn = 0; turn < 8; ++turn) {
            const int d = (direction + 5 + turn) % 8;  // (d - 4 + 1) mod 8, then counter-clockwise
            if (grid.at(cx + kContourDx[d], cy + kContourDy[d]) != 0) {
                step = d;
                break;
            }
        }
        if (step < 0) break;  // a single pixel: no neighbour to go to
        if (cx == x && cy == y && step == firstStep) break;
        if (firstStep < 0) firstStep = step;
        cx += kContourDx[step];
        cy += kContourDy[step];
        direction = step;
        contour.points.push_back({static_cast<std::int8_t>(step), cx, cy});
        visit(cx, cy);
        contour.box.left = std::min(contour.box.left, cx);
        contour.box.right = std::max(contour.box.right, cx);
        contour.box.top = std::min(contour.box.top, cy);
        contour.box.bottom = std::max(contour.box.bottom, cy);
    }
    if (contour.points.size() > 1) contour.points.pop_back();
    return contour;
}

}  // namespace ostrane
