// The dark corners a turned page brings along: a scanner lid left open or an
// image editor's black fill leaves a solid black right triangle in each
// corner, bounded by the page's own edge. Straightened with the page they
// become thin wedges along its sides, whose pieces the layout would read as
// characters; they are painted white before the page turns.
#pragma once

#include <array>

struct CPICT_INFO;

namespace ostrane {

// Legs of one corner's triangle in pixels: along the top or bottom row
// (across) and along the left or right column (down); both 0 without one.
struct CornerTriangle {
    int across = 0;
    int down = 0;
};

// The triangles of the page they were found on, in its pixels.
struct TurnedCorners {
    std::array<CornerTriangle, 4> triangles{};  // top left, top right, bottom right, bottom left
    int width = 0;
    int height = 0;
};

// The black triangles in the corners of a 1-bit page: solid black from the
// corner, its edge running straight from one leg's end to the other's.
// A black band along a whole side is no triangle.
TurnedCorners findTurnedCorners(const CPICT_INFO* binary);

// Paints the triangles white, a few pixels past their slanting side, in an
// image of any depth of the same page, scaled to its size (4- and 8-bit:
// the palette's lightest entry).
void whitenTurnedCorners(CPICT_INFO* image, const TurnedCorners& corners);

bool anyTurnedCorner(const TurnedCorners& corners);

}  // namespace ostrane
