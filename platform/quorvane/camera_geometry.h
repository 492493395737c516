// The geometry of a photographed page: a plane seen in perspective (a
// homography) through a lens with radial (barrel or pincushion) distortion,
// the search for the page's corners, and the resampling of a corrected page.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "cpict_info.h"  // for CPICT_INFO

namespace quorvane {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// Corners in the order top-left, top-right, bottom-right, bottom-left.
using Quad = std::array<Point, 4>;
// The quadrilateral of four x and four y values, as the libraries take it.
Quad quadOf(const int* x, const int* y);

// A projective map of the plane, row-major 3 x 3.
struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point map(Point p) const;
};

// The homography that takes each of the four points from onto the matching
// point of to; none when three of them lie on one line.
std::optional<Homography> fitHomography(const Quad& from, const Quad& to);

// Radial lens distortion about the image centre: an undistorted point at the
// normalised radius r (distance over the half diagonal) is seen at radius
// r (1 + k r^2). k below 0 is barrel distortion (the corners pulled in),
// above 0 pincushion.
struct RadialModel {
    Point centre;
    double halfDiagonal = 1.0;
    double k = 0.0;
    static RadialModel forImage(int width, int height, double k);
    Point distort(Point undistorted) const;
    Point undistort(Point distorted) const;
};

// A luminance copy of the image reduced so that its longer side is at most
// maxSide pixels; scale is the reduction (full size = reduced x scale).
struct Luminance {
    int width = 0;
    int height = 0;
    double scale = 1.0;
    std::vector<unsigned char> values;
};
// Empty for depths other than 8 and 24 or an image without pixels.
Luminance reducedLuminance(const CPICT_INFO& image, int maxSide);

// The page found in a photograph: its corners as seen and the boundary points
// of its four edges (top, right, bottom, left), in full-size pixels.
struct PageOutline {
    Quad corners;
    std::array<std::vector<Point>, 4> edges;
};
// The largest light region (the paper) against a darker surround; none when
// no such region covers at least minShare of the picture or it touches the
// picture's border all round.
std::optional<PageOutline> findPage(const Luminance& luminance, double minShare);

// The k that makes the page's edges straightest between its corners.
double estimateRadial(const PageOutline& page, int width, int height);

// The output pixel's source position in the picture.
struct SourceMap {
    Homography outputToPlane;  // output pixel centre -> undistorted picture plane
    RadialModel lens;
};

// Fills target (already created with its size and the source's depth) by
// sampling source where map sends each pixel: bilinear for gray and colour,
// nearest for palette images; fill (per byte) where the point falls outside.
// Returns false for a depth it does not sample.
bool resample(const CPICT_INFO& source, const SourceMap& map, CPICT_INFO& target, unsigned char fill);

// Size of the rectangle a quadrilateral (undistorted) is straightened into:
// its longer opposite sides.
void straightenedSize(const Quad& quad, int* width, int* height);

enum StraightenResult : int {
    kStraightened = 1,
    kDegenerateQuad = 0,  // three corners in a line, or a side under 2 pixels
    kStraightenOutOfMemory = -111,
    kStraightenBadImage = -132,  // no pixels, or a depth other than 4, 8 and 24
};

// A new image of width x height in target, the source's depth, palette and
// resolution, filled by sampling source where map sends each pixel; white (or
// the lightest palette entry) where the picture ends. target is replaced only
// on success.
StraightenResult warpInto(const CPICT_INFO& source, const SourceMap& map, int width, int height, CPICT_INFO& target);

// Straightens the quadrilateral seen (corners as photographed, through lens)
// into a new image in target, inset pixels inside each of its sides, with
// the source's depth, palette and resolution; white where the picture ends.
// target is replaced only on success.
StraightenResult straightenQuad(const CPICT_INFO& source, const Quad& seen, const RadialModel& lens, int inset,
                                CPICT_INFO& target);

}  // namespace quorvane
