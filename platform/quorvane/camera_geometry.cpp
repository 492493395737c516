/*
 * Finds a bright page in a picture, estimates the lens's radial bending and maps the page onto an
 * upright rectangle. reducedLuminance shrinks the picture to gray, findPage takes corners and edge
 * points from its largest bright region, and estimateRadial picks the coefficient that makes those
 * edges straightest. straightenQuad undoes the lens on four corners and fits a map from the output
 * rectangle to that plane; warpInto allocates the result and resample fills it by looking up each
 * output pixel in the source. Corners run top left, top right, bottom right, bottom left
 * throughout.
 */
#include "camera_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "idrava_image.h"  // for CreateNewImageToCPictInfo, ClearCPictInfo

namespace quorvane {

namespace {

// Below this pivot the four points are taken as degenerate (three in a line).
constexpr double kSingularPivot = 1e-12;
// Newton steps that invert the radial model; it converges in three or four
// within the distortions a lens makes.
constexpr int kUndistortSteps = 8;
// The radial coefficient is searched in this range (the corners moved by up
// to a quarter of their radius either way, more than a phone's lens bends),
// first in coarse steps, then refined around the best step.
constexpr double kRadialLimit = 0.25;
constexpr double kRadialCoarseStep = 0.01;
constexpr int kRadialRefineSteps = 20;
// Only the middle of each edge is measured: near the corners the boundary
// bends round them.
constexpr double kEdgeInnerShare = 0.1;
// Three touched sides already make findPage give up; two are the most that pass.
constexpr int kMaxTouchedSides = 3;

// The weights add up to 256, so equal channels of value v give v back. The arguments follow the
// byte order of a 24-bit pixel, blue first.
double luminanceOf(unsigned blue, unsigned green, unsigned red) {
    // ITU-R BT.601 weights in 1/256.
    return (29 * blue + 150 * green + 77 * red) / 256.0;
}

// Tries each level t as a split into values up to t and values above it, and keeps the one with
// the greatest between-group variance. Ties keep the lowest t: equal numbers of 50s and 200s give
// 50, so callers must compare with "greater than". When all values are the same no split has both
// sides filled, and 128 is returned.
int otsuThreshold(const std::vector<unsigned char>& values) {
    std::array<double, 256> histogram{};
    for (unsigned char v : values) histogram[v] += 1.0;
    const double total = static_cast<double>(values.size());
    double sumAll = 0.0;
    for (int i = 0; i < 256; ++i) sumAll += i * histogram[i];
    double weightBelow = 0.0, sumBelow = 0.0, best = -1.0;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        weightBelow += histogram[t];
        sumBelow += t * histogram[t];
        const double weightAbove = total - weightBelow;
        // An empty side has no mean and would divide by zero.
        if (weightBelow == 0.0 || weightAbove == 0.0) continue;
        const double meanBelow = sumBelow / weightBelow;
        const double meanAbove = (sumAll - sumBelow) / weightAbove;
        const double between = weightBelow * weightAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

// Labels of the largest 4-connected region of set mask pixels; returns its size.
int largestRegion(const std::vector<unsigned char>& mask, int width, int height, std::vector<int>& label) {
    // During the fill a label is the region's number, counted from 1, and 0 means not reached yet;
    // at the end the labels are reduced to 1 for the largest region and 0 elsewhere.
    label.assign(mask.size(), 0);
    std::vector<int> stack;
    int next = 0, bestLabel = 0, bestSize = 0;
    for (int start = 0; start < static_cast<int>(mask.size()); ++start) {
        if (!mask[start] || label[start] != 0) continue;
        label[start] = ++next;
        stack.assign(1, start);
        int size = 0;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            ++size;
            const int x = at % width, y = at / width;
            // -1 stands for a neighbour outside the picture. Without the tests on x, the last
            // pixel of a row would join the first of the next.
            const int neighbours[4] = {x > 0 ? at - 1 : -1, x + 1 < width ? at + 1 : -1, y > 0 ? at - width : -1,
                                       y + 1 < height ? at + width : -1};
            for (int n : neighbours) {
                if (n < 0 || !mask[n] || label[n] != 0) continue;
                // Labelled when pushed, not when popped, so that no pixel enters the stack twice.
                label[n] = next;
                stack.push_back(n);
            }
        }
        if (size > bestSize) {
            bestSize = size;
            bestLabel = next;
        }
    }
    // With an empty mask bestLabel stays 0, and the second test keeps all the unlabelled pixels
    // from being taken for the region.
    for (int& l : label) l = l == bestLabel && bestLabel != 0 ? 1 : 0;
    return bestSize;
}

// The cross product divided by the line's length is the distance, so its square over the squared
// length needs no root: for p (3, 2) and a line from (0, 0) to (10, 0), 400 / 100 = 4. Coincident
// a and b count as no distance.
double squaredDistanceToLine(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 == 0.0) return 0.0;
    const double cross = (p.x - a.x) * dy - (p.y - a.y) * dx;
    return cross * cross / length2;
}

// Sums the squared distances of the edge points from the straight line between their two corners,
// after the lens is undone on both. Edge e must run from corner e to corner e + 1, the order in
// which findPage fills them.
double edgeBending(const PageOutline& page, const RadialModel& lens) {
    double cost = 0.0;
    for (int e = 0; e < 4; ++e) {
        const Point a = lens.undistort(page.corners[e]);
        const Point b = lens.undistort(page.corners[(e + 1) % 4]);
        for (const Point& p : page.edges[e]) cost += squaredDistanceToLine(lens.undistort(p), a, b);
    }
    return cost;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The palette entry closest to white: paper where the picture ends.
unsigned char lightestIndex(const CPICT_INFO& image) {
    // Without a palette the highest index counts as the lightest.
    if (image.palette == nullptr || image.paletteCount <= 0) return image.bitsPerPixel == 4 ? 15 : 255;
    int best = 0;
    double lightest = -1.0;
    for (int i = 0; i < image.paletteCount; ++i) {
        // Palette entries are 16-bit and stored red, green, blue, the reverse of pixel order; the
        // shift keeps the upper 8 bits.
        const double v = luminanceOf(image.palette[3 * i + 2] >> 8, image.palette[3 * i + 1] >> 8,
                                     image.palette[3 * i] >> 8);
        if (v > lightest) {
            lightest = v;
            best = i;
        }
    }
    return static_cast<unsigned char>(best);
}

}  // namespace

Quad quadOf(const int* x, const int* y) {
    Quad q;
    for (int i = 0; i < 4; ++i) q[i] = {static_cast<double>(x[i]), static_cast<double>(y[i])};
    return q;
}

// The division by w makes the perspective, so p must not lie on the line where w is 0.
Point Homography::map(Point p) const {
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

namespace {

// Three of the four points on one line (within a millionth of the
// quadrilateral's squared extent): no projective map takes them anywhere.
bool degenerate(const Quad& q) {
    // The tolerance grows with the square of the extent because the cross product is an area: at
    // an extent of 1000 pixels, three points with a cross product of 1 or less count as collinear.
    // Four identical points give 0 <= 0 and are caught too.
    double extent = 0.0;
    for (const Point& a : q)
        for (const Point& b : q) extent = std::max(extent, distance(a, b));
    const double tolerance = 1e-6 * extent * extent;
    // Leaving out one point at a time tests each of the four triangles.
    for (int skip = 0; skip < 4; ++skip) {
        Point p[3];
        for (int i = 0, n = 0; i < 4; ++i)
            if (i != skip) p[n++] = q[i];
        const double cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
        if (std::abs(cross) <= tolerance) return true;
    }
    return false;
}

}  // namespace

std::optional<Homography> fitHomography(const Quad& from, const Quad& to) {
    if (degenerate(from) || degenerate(to)) return std::nullopt;
    // Eight equations in the eight unknowns h0..h7 (h8 = 1), Gaussian
    // elimination with partial pivoting.
    std::array<std::array<double, 9>, 8> a{};
    // Each point pair gives two rows, from u (h6 x + h7 y + 1) = h0 x + h1 y + h2 and the same for
    // v with h3 to h5, with the unknowns brought to the left.
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = from[i];
        const auto [u, v] = to[i];
        a[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        a[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    }
    for (int col = 0; col < 8; ++col) {
        // Taking the largest entry in the column is needed for more than accuracy: half the rows
        // start with zeros, and a corner at x = 0 puts another zero on the diagonal.
        int pivot = col;
        for (int row = col + 1; row < 8; ++row)
            if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
        if (std::abs(a[pivot][col]) < kSingularPivot) return std::nullopt;
        std::swap(a[col], a[pivot]);
        // Clears the column above the pivot as well as below it, so no back substitution is needed
        // and each unknown is its right side divided by its diagonal entry.
        for (int row = 0; row < 8; ++row) {
            if (row == col) continue;
            // Taken before the inner loop, whose first step overwrites a[row][col].
            const double f = a[row][col] / a[col][col];
            for (int k = col; k < 9; ++k) a[row][k] -= f * a[col][k];
        }
    }
    Homography h;
    for (int i = 0; i < 8; ++i) h.m[i] = a[i][8] / a[i][i];
    h.m[8] = 1.0;
    return h;
}

// Radii are measured in half diagonals, so a picture's corner lies at radius 1 and k is the share
// by which it moves: k = -0.25 shows it at 0.75. For 3000 x 4000 pixels the unit is 2500. The
// lower bound of 1 keeps an empty picture from causing a division by zero.
RadialModel RadialModel::forImage(int width, int height, double k) {
    return {{width / 2.0, height / 2.0}, std::max(1.0, std::hypot(width, height) / 2.0), k};
}

// Goes from the straight plane to where the lens shows the point; undistort goes the other way.
Point RadialModel::distort(Point p) const {
    const double dx = (p.x - centre.x) / halfDiagonal, dy = (p.y - centre.y) / halfDiagonal;
    const double f = 1.0 + k * (dx * dx + dy * dy);
    return {centre.x + dx * f * halfDiagonal, centre.y + dy * f * halfDiagonal};
}

Point RadialModel::undistort(Point p) const {
    const double dx = (p.x - centre.x) / halfDiagonal, dy = (p.y - centre.y) / halfDiagonal;
    const double seen = std::hypot(dx, dy);
    if (seen == 0.0 || k == 0.0) return p;
    // Solve r (1 + k r^2) = seen for r. A barrel lens shows no point beyond
    // the radius where r (1 + k r^2) stops growing; a point seen there is
    // taken from that radius.
    if (k < 0.0) {
        // The slope 1 + 3 k r^2 is zero at this radius, and the radius seen there is two thirds of
        // it. For k = -0.25 that is 1.155, seen at 0.770, so a picture corner seen at 1 is placed
        // at 1.155.
        const double turn = std::sqrt(-1.0 / (3.0 * k));
        if (seen >= turn * (1.0 + k * turn * turn)) {
            const double f = turn / seen;
            return {centre.x + dx * f * halfDiagonal, centre.y + dy * f * halfDiagonal};
        }
    }
    // Newton's method starting from the radius seen: for k = 0.1 and seen = 1, r goes from 1 to
    // 0.923 and then 0.922.
    double r = seen;
    for (int i = 0; i < kUndistortSteps; ++i) {
        const double slope = 1.0 + 3.0 * k * r * r;
        // A slope of zero or less would divide by zero or send the step the wrong way.
        if (slope <= 0.0) break;
        r -= (r * (1.0 + k * r * r) - seen) / slope;
    }
    // Scaling both offsets by the same factor changes the radius and keeps the direction from the
    // centre.
    const double f = r / seen;
    return {centre.x + dx * f * halfDiagonal, centre.y + dy * f * halfDiagonal};
}

// Averages square blocks of source pixels into one gray value each. An unsupported depth, missing
// pixels or a bad size gives an empty result, which findPage answers with no page.
Luminance reducedLuminance(const CPICT_INFO& image, int maxSide) {
    Luminance out;
    if (image.bits == nullptr || image.width <= 0 || image.height <= 0 || maxSide <= 0) return out;
    if (image.bitsPerPixel != 8 && image.bitsPerPixel != 24) return out;
    std::array<double, 256> levels{};
    for (int i = 0; i < 256; ++i) {
        // An 8-bit index beyond the palette, or without one, stands for its own gray level.
        levels[i] = i;
        if (image.bitsPerPixel == 8 && image.palette != nullptr && i < image.paletteCount)
            levels[i] = luminanceOf(image.palette[3 * i + 2] >> 8, image.palette[3 * i + 1] >> 8,
                                    image.palette[3 * i] >> 8);
    }
    // Rounded up so that the longer side never exceeds maxSide: with a limit of 1000, 4000 pixels
    // give factor 4 and 4001 give 5. Pixels left over at the right and bottom are dropped.
    const int factor = std::max(1, (std::max(image.width, image.height) + maxSide - 1) / maxSide);
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.scale = factor;
    // A very narrow picture can vanish: 5000 x 3 with a limit of 1000 has factor 5 and no full
    // block in height.
    if (out.width == 0 || out.height == 0) return {};
    out.values.resize(static_cast<std::size_t>(out.width) * out.height);
    std::vector<double> sums(out.width);
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int dy = 0; dy < factor; ++dy) {
            const std::uint8_t* row = image.bits + static_cast<std::size_t>(y * factor + dy) * image.bytesPerRow;
            for (int x = 0; x < out.width * factor; ++x) {
                const double v = image.bitsPerPixel == 24
                                     ? luminanceOf(row[3 * x], row[3 * x + 1], row[3 * x + 2])
                                     : levels[row[x]];
                sums[x / factor] += v;
            }
        }
        for (int x = 0; x < out.width; ++x)
            out.values[static_cast<std::size_t>(y) * out.width + x] =
                static_cast<unsigned char>(std::lround(sums[x] / (factor * factor)));
    }
    return out;
}

// Takes the largest region brighter than the threshold as the page. The result is empty if the
// picture is under 4 pixels either way, the region covers less than minShare of it, or too many
// sides are touched. The outline is in full-size pixels, not in those of the reduced picture.
std::optional<PageOutline> findPage(const Luminance& lum, double minShare) {
    const int w = lum.width, h = lum.height;
    if (w < 4 || h < 4) return std::nullopt;
    const int threshold = otsuThreshold(lum.values);
    std::vector<unsigned char> mask(lum.values.size());
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = lum.values[i] > threshold;
    std::vector<int> label;
    const int size = largestRegion(mask, w, h, label);
    if (size < minShare * w * h) return std::nullopt;

    // Outer boundary per column and row, and the corners as the extremes
    // along the diagonals.
    std::vector<int> top(w, h), bottom(w, -1), left(h, w), right(h, -1);
    Point best[4];
    double score[4] = {-1e18, -1e18, -1e18, -1e18};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!label[static_cast<std::size_t>(y) * w + x]) continue;
            top[x] = std::min(top[x], y);
            bottom[x] = std::max(bottom[x], y);
            left[y] = std::min(left[y], x);
            right[y] = std::max(right[y], x);
            // Each corner is the region's extreme along one diagonal: smallest x + y for top left,
            // largest x - y for top right, and their opposites. An upright page from (10, 20) to
            // (90, 70) yields exactly its four corners.
            const double s[4] = {-(x + y) * 1.0, (x - y) * 1.0, (x + y) * 1.0, (y - x) * 1.0};
            for (int c = 0; c < 4; ++c) {
                if (s[c] > score[c]) {
                    score[c] = s[c];
                    best[c] = {static_cast<double>(x), static_cast<double>(y)};
                }
            }
        }
    }
    // A page that runs off three sides of the picture has no surround to
    // stand out from (a scan, or a photograph of the paper alone).
    const bool touchesTop = std::any_of(top.begin(), top.end(), [](int y) { return y == 0; });
    const bool touchesBottom = std::any_of(bottom.begin(), bottom.end(), [h](int y) { return y == h - 1; });
    const bool touchesLeft = std::any_of(left.begin(), left.end(), [](int x) { return x == 0; });
    const bool touchesRight = std::any_of(right.begin(), right.end(), [w](int x) { return x == w - 1; });
    if (touchesTop + touchesBottom + touchesLeft + touchesRight >= kMaxTouchedSides) return std::nullopt;

    PageOutline page;
    // A corner pixel's outer corner, in full-size pixels.
    const double outward[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Adding 1 moves from a pixel's index to its far side: a right corner at x = 90 with scale 4
    // lands at 364.
    for (int c = 0; c < 4; ++c)
        page.corners[c] = {(best[c].x + outward[c][0]) * lum.scale, (best[c].y + outward[c][1]) * lum.scale};
    // Visits the whole positions between two corners except a tenth at either end: 10 and 90 give
    // 18 to 82. A tilted page may give the ends in either order.
    auto span = [](double a, double b, auto&& visit) {
        const double lo = std::min(a, b), hi = std::max(a, b);
        const int from = static_cast<int>(std::ceil(lo + kEdgeInnerShare * (hi - lo)));
        const int to = static_cast<int>(std::floor(hi - kEdgeInnerShare * (hi - lo)));
        for (int i = from; i <= to; ++i) visit(i);
    };
    const double s = lum.scale;
    // Along the edge a point sits at the pixel's middle, across it on the pixel's outer side, so
    // that it lies on the same boundary as the corners.
    span(best[0].x, best[1].x, [&](int x) {
        if (top[x] < h) page.edges[0].push_back({(x + 0.5) * s, top[x] * s});
    });
    span(best[1].y, best[2].y, [&](int y) {
        if (right[y] >= 0) page.edges[1].push_back({(right[y] + 1) * s, (y + 0.5) * s});
    });
    span(best[3].x, best[2].x, [&](int x) {
        if (bottom[x] >= 0) page.edges[2].push_back({(x + 0.5) * s, (bottom[x] + 1) * s});
    });
    span(best[0].y, best[3].y, [&](int y) {
        if (left[y] < w) page.edges[3].push_back({left[y] * s, (y + 0.5) * s});
    });
    return page;
}

// Searches for the k that bends the edges least. width and height must be those of the full-size
// picture, because the outline is in its pixels.
double estimateRadial(const PageOutline& page, int width, int height) {
    auto cost = [&](double k) { return edgeBending(page, RadialModel::forImage(width, height, k)); };
    // No correction is the starting point and only a strictly lower cost replaces it, so an
    // outline without edge points gives 0.
    double bestK = 0.0, bestCost = cost(0.0);
    // The small allowance keeps rounding in the repeated sum from losing the last step at the
    // limit.
    for (double k = -kRadialLimit; k <= kRadialLimit + 1e-9; k += kRadialCoarseStep) {
        const double c = cost(k);
        if (c < bestCost) {
            bestCost = c;
            bestK = k;
        }
    }
    // Covers one coarse step either side of the best in steps of 0.0005. If the best lies at the
    // limit, the result may pass it by up to one coarse step.
    const double from = bestK - kRadialCoarseStep;
    for (int i = 0; i <= 2 * kRadialRefineSteps; ++i) {
        const double k = from + i * kRadialCoarseStep / kRadialRefineSteps;
        const double c = cost(k);
        if (c < bestCost) {
            bestCost = c;
            bestK = k;
        }
    }
    return bestK;
}

// Fills target by sending the centre of each of its pixels through the homography and then the
// lens to a place in source. Both pictures must have the same depth and allocated pixels;
// otherwise it returns false and writes nothing.
bool resample(const CPICT_INFO& source, const SourceMap& map, CPICT_INFO& target, unsigned char fill) {
    const int depth = source.bitsPerPixel;
    if (depth != 4 && depth != 8 && depth != 24) return false;
    if (target.bitsPerPixel != depth || source.bits == nullptr || target.bits == nullptr) return false;
    // Palette indices can't be blended, since a value between two indices is an unrelated colour;
    // they take the nearest pixel instead. 4-bit pictures are treated so even without a palette.
    const bool indexed = depth == 4 || source.palette != nullptr;
    const int channels = depth == 24 ? 3 : 1;
    const int sw = source.width, sh = source.height;
    const Homography& h = map.outputToPlane;
    const bool lens = map.lens.k != 0.0;
    // In a 4-bit row the even pixel is the upper half of its byte.
    auto readIndexed = [&](int x, int y) -> unsigned {
        const std::uint8_t* row = source.bits + static_cast<std::size_t>(y) * source.bytesPerRow;
        return depth == 4 ? (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0f) : row[x];
    };
    for (int y = 0; y < target.height; ++y) {
        std::uint8_t* out = target.bits + static_cast<std::size_t>(y) * target.bytesPerRow;
        const double py = y + 0.5;
        // The homography's numerators and denominator grow by a constant step
        // along the row.
        double nx = h.m[0] * 0.5 + h.m[1] * py + h.m[2];
        double ny = h.m[3] * 0.5 + h.m[4] * py + h.m[5];
        double nw = h.m[6] * 0.5 + h.m[7] * py + h.m[8];
        for (int x = 0; x < target.width; ++x, nx += h.m[0], ny += h.m[3], nw += h.m[6]) {
            Point p{nx / nw, ny / nw};
            if (lens) p = map.lens.distort(p);
            // Pixel i has its centre at i + 0.5, so subtracting a half makes a position on a
            // centre a whole number: 3.5 becomes 3 and pixel 3 is taken without blending.
            const double sx = p.x - 0.5, sy = p.y - 0.5;
            if (indexed) {
                const int ix = static_cast<int>(std::floor(p.x)), iy = static_cast<int>(std::floor(p.y));
                const unsigned v = ix >= 0 && iy >= 0 && ix < sw && iy < sh ? readIndexed(ix, iy) : fill;
                // Two pixels share a byte, so the other half has to be kept.
                if (depth == 4)
                    out[x / 2] = x % 2 == 0 ? static_cast<std::uint8_t>((out[x / 2] & 0x0f) | (v << 4))
                                            : static_cast<std::uint8_t>((out[x / 2] & 0xf0) | (v & 0x0f));
                else
                    out[x] = static_cast<std::uint8_t>(v);
                continue;
            }
            // Written as a negation so that a NaN position, for which comparisons are false, also
            // takes the fill and never reaches the conversion to int.
            if (!(sx > -1.0 && sy > -1.0 && sx < sw && sy < sh)) {
                std::fill_n(out + x * channels, channels, fill);
                continue;
            }
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            // Up to one pixel outside the picture the border pixel is repeated: x0 = -1 makes both
            // columns 0.
            const int xa = std::clamp(x0, 0, sw - 1), xb = std::clamp(x0 + 1, 0, sw - 1);
            const int ya = std::clamp(y0, 0, sh - 1), yb = std::clamp(y0 + 1, 0, sh - 1);
            const std::uint8_t* ra = source.bits + static_cast<std::size_t>(ya) * source.bytesPerRow;
            const std::uint8_t* rb = source.bits + static_cast<std::size_t>(yb) * source.bytesPerRow;
            for (int c = 0; c < channels; ++c) {
                // Blends along x in the two rows, then along y between them: 100 and 200 with fx =
                // 0.25 give 125. The result stays between the four samples, so it needs no
                // clamping to a byte.
                const double top = ra[xa * channels + c] + fx * (ra[xb * channels + c] - ra[xa * channels + c]);
                const double bottom = rb[xa * channels + c] + fx * (rb[xb * channels + c] - rb[xa * channels + c]);
                out[x * channels + c] = static_cast<std::uint8_t>(std::lround(top + fy * (bottom - top)));
            }
        }
    }
    return true;
}

// Takes the longer of each pair of opposite sides so that the nearer, larger side loses no detail:
// 900 above and 1000 below give a width of 1000.
void straightenedSize(const Quad& q, int* width, int* height) {
    *width = static_cast<int>(std::lround(std::max(distance(q[0], q[1]), distance(q[3], q[2]))));
    *height = static_cast<int>(std::lround(std::max(distance(q[0], q[3]), distance(q[1], q[2]))));
}

}  // namespace quorvane

namespace quorvane {

namespace {
// Smallest side of a straightened page, pixels.
constexpr int kMinStraightSide = 2;
}  // namespace

// Straightens the page whose corners are seen at the given places, cutting inset pixels off each
// side. The size is measured after the lens is undone, as the homography works in that plane and
// resample puts the lens back.
StraightenResult straightenQuad(const CPICT_INFO& source, const Quad& seen, const RadialModel& lens, int inset,
                                CPICT_INFO& target) {
    Quad plane;
    for (int i = 0; i < 4; ++i) plane[i] = lens.undistort(seen[i]);
    int width = 0, height = 0;
    straightenedSize(plane, &width, &height);
    width -= 2 * inset;
    height -= 2 * inset;
    if (width < kMinStraightSide || height < kMinStraightSide) return kDegenerateQuad;
    const double i = inset;
    // The page's corners lie inset pixels outside the output: a page 1000 wide with inset 10 gives
    // 980 columns, with the corners at -10 and 990.
    const Quad rectangle{{{-i, -i}, {width + i, -i}, {width + i, height + i}, {-i, height + i}}};
    // Fitted from output to plane, the direction in which resample looks pixels up.
    const auto map = fitHomography(rectangle, plane);
    if (!map) return kDegenerateQuad;
    return warpInto(source, {*map, lens}, width, height, target);
}

// Builds the new picture aside and replaces target only once it is complete, so a failure leaves
// target as it was. source is not read after target is cleared.
StraightenResult warpInto(const CPICT_INFO& source, const SourceMap& map, int width, int height, CPICT_INFO& target) {
    if (source.bits == nullptr || (source.bitsPerPixel != 4 && source.bitsPerPixel != 8 && source.bitsPerPixel != 24))
        return kStraightenBadImage;
    if (width < kMinStraightSide || height < kMinStraightSide) return kDegenerateQuad;
    // The copy carries over depth and the other settings. Its pointers are cleared at once so that
    // made never shares or frees the buffers of source.
    CPICT_INFO made = source;
    made.bits = nullptr;
    made.palette = nullptr;
    made.width = width;
    made.height = height;
    if (CreateNewImageToCPictInfo(&made) != 1) return kStraightenOutOfMemory;
    if (source.palette != nullptr && source.paletteCount > 0) {
        std::free(made.palette);  // the gray palette a new 4-bit image gets
        made.palette = static_cast<std::uint16_t*>(std::malloc(sizeof(std::uint16_t) * 3 * source.paletteCount));
        if (made.palette == nullptr) {
            ClearCPictInfo(&made);
            return kStraightenOutOfMemory;
        }
        std::copy_n(source.palette, 3 * source.paletteCount, made.palette);
        made.paletteCount = source.paletteCount;
    }
    // White for gray and colour; palette images take their lightest entry.
    unsigned char fill = 255;
    if (source.palette != nullptr || source.bitsPerPixel == 4) fill = lightestIndex(source);
    resample(source, map, made, fill);
    ClearCPictInfo(&target);
    // target takes over the buffers of made, which therefore must not be cleared here.
    target = made;
    return kStraightened;
}

}  // namespace quorvane
