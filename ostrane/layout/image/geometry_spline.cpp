// Zoom of 1-bit shapes by their contours: each outer contour is resampled
// at the new scale through a closed cubic spline and the shapes are filled
// again, so that enlarged characters keep smooth edges instead of steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "cpict_info.h"
#include "layout/image/bitimage.h"  // for packBytesToBits, describeImage
#include "layout/image/contour_trace.h"
#include "layout/image/geometry.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Cell values of the fill canvas.
enum Cell : std::uint8_t { kWhite = 0, kContourCell = 1, kOutside = 2, kInside = 3 };

// Serves three frames in turn: source pixels, pixels at the new scale, and canvas cells once the
// bounding box has been moved to the origin.
struct Point {
    int x, y;
};
using Curve = std::vector<Point>;

// Scans row by row and traces from each cell still marked kContourCell. The trace overwrites its
// cells with kInside, which is still non-zero and so still black to the neighbour tests, but can
// start no second trace. An edge cell that no trace stepped on starts a curve of its own.
std::vector<Curve> extractContours(ByteGrid& grid) {
    std::vector<Curve> curves;
    for (int y = 1; y < grid.height - 1; ++y) {
        for (int x = 1; x < grid.width - 1; ++x) {
            if (grid.at(x, y) != kContourCell || !startsContour(grid, x, y)) continue;
            const Contour contour = traceContour(grid, x, y, [&grid](int cx, int cy) { grid.at(cx, cy) = kInside; });
            Curve curve;
            curve.reserve(contour.points.size());
            // Takes off the white frame: grid cell 1 is pixel 0.
            for (const ContourPoint& p : contour.points) curve.push_back({p.x - 1, p.y - 1});
            curves.push_back(std::move(curve));
        }
    }
    return curves;
}

// Periodic cubic spline through values v at parameters t (t.size() ==
// v.size() + 1, the curve closing on v[0]): the second derivatives.
std::vector<double> periodicSplineTable(const std::vector<double>& t, const std::vector<double>& v) {
    const std::size_t n = v.size();
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i) h[i] = t[i + 1] - t[i];
    auto value = [&](std::size_t i) { return v[i % n]; };
    // Cyclic tridiagonal system a[i] M[i-1] + b[i] M[i] + c[i] M[i+1] = d[i].
    std::vector<double> a(n), b(n), c(n), d(n);
    // Both neighbouring lengths are divisors, so consecutive parameters must differ. Four points
    // spaced 0.25 apart give a = c = 0.25 and b = 1 in every row.
    for (std::size_t i = 0; i < n; ++i) {
        const double hp = h[(i + n - 1) % n];
        const double hi = h[i];
        a[i] = hp;
        b[i] = 2 * (hp + hi);
        c[i] = hi;
        d[i] = 6 * ((value(i + 1) - value(i)) / hi - (value(i) - value(i + n - 1)) / hp);
    }
    // Sherman-Morrison: solve the tridiagonal part twice.
    const double gamma = -b[0];
    // alpha and beta are the two corner entries that couple the last row with the first. They are
    // moved out of the matrix into a rank-one correction; with the spacing above, gamma is -1,
    // bb[0] becomes 2 and bb[n - 1] 1.0625.
    const double alpha = c[n - 1];
    const double beta = a[0];
    std::vector<double> bb(b);
    bb[0] -= gamma;
    bb[n - 1] -= alpha * beta / gamma;
    // Forward elimination, then back substitution. rhs is taken by value because it is
    // overwritten. No pivoting is needed: with positive lengths b exceeds a + c in each row. The
    // corner entries a[0] and c[n - 1] do not reach the result.
    auto solve = [&](std::vector<double> rhs) {
        std::vector<double> cp(n), x(n);
        cp[0] = c[0] / bb[0];
        rhs[0] /= bb[0];
        for (std::size_t i = 1; i < n; ++i) {
            const double m = bb[i] - a[i] * cp[i - 1];
            cp[i] = c[i] / m;
            rhs[i] = (rhs[i] - a[i] * rhs[i - 1]) / m;
        }
        x[n - 1] = rhs[n - 1];
        for (std::size_t i = n - 1; i-- > 0;) x[i] = rhs[i] - cp[i] * x[i + 1];
        return x;
    };
    const std::vector<double> x = solve(d);
    std::vector<double> u(n, 0.0);
    u[0] = gamma;
    u[n - 1] = alpha;
    const std::vector<double> z = solve(u);
    const double factor = (x[0] + beta * x[n - 1] / gamma) / (1 + z[0] + beta * z[n - 1] / gamma);
    std::vector<double> m(n);
    for (std::size_t i = 0; i < n; ++i) m[i] = x[i] - factor * z[i];
    return m;
}

// Finds the interval holding tq by bisection and evaluates its cubic. At tq == t[lo] b is 0 and a
// is h, the m0 terms cancel and the result is v0, so the curve passes through the given points.
double periodicSplineValue(double tq, const std::vector<double>& t, const std::vector<double>& v,
                           const std::vector<double>& m) {
    const std::size_t n = v.size();
    tq -= std::floor(tq);  // wrap into the parameter range 0..1
    std::size_t lo = 0;
    std::size_t hi = n;
    // Keeps t[lo] <= tq < t[hi]; this relies on t running from 0 to 1 in ascending order. lo stays
    // below n, so t[lo + 1] exists, while m and v wrap to index 0.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (t[mid] <= tq) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const double h = t[lo + 1] - t[lo];
    const double a = t[lo + 1] - tq;
    const double b = tq - t[lo];
    const double m0 = m[lo];
    const double m1 = m[(lo + 1) % n];
    const double v0 = v[lo];
    const double v1 = v[(lo + 1) % n];
    return m0 * a * a * a / (6 * h) + m1 * b * b * b / (6 * h) + (v0 / h - m0 * h / 6) * a + (v1 / h - m1 * h / 6) * b;
}

// The contour at the new scale, sampled along its closed spline.
Curve resampleBySpline(const Curve& curve, double sx, double sy) {
    std::vector<double> xs;
    std::vector<double> ys;
    for (const Point& p : curve) {
        const double x = sx * p.x;
        const double y = sy * p.y;
        // A repeated point would make a zero-length interval, which the spline divides by.
        if (!xs.empty() && x == xs.back() && y == ys.back()) continue;
        xs.push_back(x);
        ys.push_back(y);
    }
    Curve out;
    // One sample per contour point times the mean scale: 100 points at 2 and 3 give 250.
    const int samples = static_cast<int>((sx + sy) * static_cast<double>(curve.size()) * 0.5);
    // With two points the previous and the next neighbour are the same one, which the cyclic
    // system does not allow for; such curves are only rounded.
    if (xs.size() < 3 || samples <= 0) {
        for (std::size_t i = 0; i < xs.size(); ++i)
            out.push_back({static_cast<int>(xs[i] + 0.5), static_cast<int>(ys[i] + 0.5)});
        return out;
    }
    const std::size_t n = xs.size();
    std::vector<double> t(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = xs[(i + 1) % n] - xs[i];
        const double dy = ys[(i + 1) % n] - ys[i];
        // The parameter is the chord length so far, so samples spread evenly along the outline,
        // diagonal steps included.
        t[i + 1] = t[i] + std::sqrt(dx * dx + dy * dy);
    }
    // Makes t[n] exactly 1, the period that periodicSplineValue wraps by.
    for (double& value : t) value /= t[n];
    const std::vector<double> mx = periodicSplineTable(t, xs);
    const std::vector<double> my = periodicSplineTable(t, ys);
    for (int i = 0; i < samples; ++i) {
        const double tq = static_cast<double>(i) / samples;
        const Point p{static_cast<int>(periodicSplineValue(tq, t, xs, mx) + 0.5),
                      static_cast<int>(periodicSplineValue(tq, t, ys, my) + 0.5)};
        if (!out.empty() && p.x == out.back().x && p.y == out.back().y) continue;
        out.push_back(p);
    }
    while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y) out.pop_back();
    return out;
}

// Inserts the straight line's points between consecutive points that are
// not 8-neighbours, the last joined to the first.
Curve closeContourGaps(const Curve& curve) {
    Curve out;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const Point a = curve[i];
        const Point b = curve[(i + 1) % curve.size()];
        out.push_back(a);
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        // From (0, 0) to (4, 2) there are 4 steps, which insert (1, 1), (2, 1) and (3, 2).
        // Neighbours and equal points give at most one step and insert nothing; b itself is added
        // by the next round.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int k = 1; k < steps; ++k) {
            // Along the longer axis one pixel at a time, the other rounded.
            out.push_back({a.x + static_cast<int>(std::floor(static_cast<double>(dx) * k / steps + 0.5)),
                           a.y + static_cast<int>(std::floor(static_cast<double>(dy) * k / steps + 0.5))});
        }
    }
    return out;
}

// Winding number of the closed curve around (x, y): upward edges crossing the
// row with the point on their left count +1, downward ones with the point on
// their right -1.
int windingNumberOf(const Curve& curve, int x, int y) {
    int winding = 0;
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const Point a = curve[i];
        const Point b = curve[(i + 1) % curve.size()];
        // Both tests below count edges that cross the row left of the point. For the square (0,
        // 0), (0, 4), (4, 4), (4, 0), the point (2, 2) gets +1 from the first edge only; (6, 2)
        // also gets -1 from the third, total 0.
        const long side = static_cast<long>(b.x - a.x) * (y - a.y) - static_cast<long>(x - a.x) * (b.y - a.y);
        // The half-open comparison counts a corner lying on the row once and leaves out horizontal
        // edges.
        if (a.y <= y && b.y > y && side < 0) ++winding;
        if (a.y > y && b.y <= y && side > 0) --winding;
    }
    return winding;
}

// True when an odd number of curves wind an odd number of times round the point: windings 1 and 1
// total 2, outside; 1 and 2 total 1, inside.
bool insideAll(const std::vector<Curve>& curves, int x, int y) {
    int total = 0;
    for (const Curve& curve : curves) {
        const int w = windingNumberOf(curve, x, y);
        if (w % 2 != 0) total += w;
    }
    return total % 2 != 0;
}

}  // namespace

// Traces, resamples and closes the curves, then draws them on a byte canvas, fills it and packs it
// to bits. zoomed must not be source itself: its bits are set to null before source is read.
int zoomImageBySpline(CPICT_INFO* zoomed, const CPICT_INFO* source, int xLimit, double sx, double sy) {
    *zoomed = describeImage(*source, nullptr, source->width, source->bytesPerRow, source->height, 1);
    try {
        ByteGrid grid;
        bool outOfMemory = false;
        std::vector<Curve> curves;
        // An empty rectangle is no failure: curves stays empty and the result is the empty image.
        if (gridOfRect(source, {0, 0, xLimit, source->height - 1}, &grid, &outOfMemory)) {
            for (const Curve& curve : extractContours(grid)) {
                Curve scaled = closeContourGaps(resampleBySpline(curve, sx, sy));
                if (!scaled.empty()) curves.push_back(std::move(scaled));
            }
        } else if (outOfMemory) {
            return kOutOfMemory;
        }
        // The canvas is the bounding box of all contours, moved to the origin.
        int minX = 0, minY = 0, maxX = -1, maxY = -1;
        bool first = true;
        for (const Curve& curve : curves) {
            for (const Point& p : curve) {
                minX = first ? p.x : std::min(minX, p.x);
                minY = first ? p.y : std::min(minY, p.y);
                maxX = first ? p.x : std::max(maxX, p.x);
                maxY = first ? p.y : std::max(maxY, p.y);
                first = false;
            }
        }
        // From here on points index the canvas directly; the drawing and the winding test both
        // rely on it.
        for (Curve& curve : curves)
            for (Point& p : curve) p = {p.x - minX, p.y - minY};
        // Bounds are inclusive, 3..7 being 5 wide; without curves -1 - 0 + 1 gives 0.
        const int width = maxX - minX + 1;
        const int height = maxY - minY + 1;
        CPICT_INFO canvas = describeImage(*source, nullptr, width, width, height, 8);
        std::vector<std::uint8_t> cells(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), kWhite);
        auto at = [&](int x, int y) -> std::uint8_t& { return cells[static_cast<std::size_t>(y) * width + x]; };
        for (const Curve& curve : curves)
            for (const Point& p : curve) at(p.x, p.y) = kContourCell;
        // In this order the cells to the left and above are already settled. Two adjacent cells
        // off the contour lie on the same side of it, so the class is copied, and the costly walk
        // over all curves runs only where neither neighbour can give one. A gap in a contour would
        // let the wrong class spread, hence closeContourGaps.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t& cell = at(x, y);
                if (cell == kContourCell) continue;
                if (x > 0 && (at(x - 1, y) == kOutside || at(x - 1, y) == kInside)) {
                    cell = at(x - 1, y);
                } else if (y > 0 && (at(x, y - 1) == kOutside || at(x, y - 1) == kInside)) {
                    cell = at(x, y - 1);
                } else {
                    cell = insideAll(curves, x, y) ? kInside : kOutside;
                }
            }
        }
        // Reduces the four cell values to black and white; the contour cells belong to the shape.
        for (std::uint8_t& cell : cells) cell = cell == kContourCell || cell == kInside ? 1 : 0;
        // The canvas borrows the vector's memory, so its bits are not to be released, and cells
        // must outlive the packing.
        canvas.bits = cells.data();
        CPICT_INFO packed{};
        if (width > 0 && height > 0) {
            if (packBytesToBits(&canvas, {0, 0, width - 1, height - 1}, &packed) != kSuccess) return kOutOfMemory;
        } else {
            // Nothing to draw: an empty image.
            packed = describeImage(*source, nullptr, 0, 0, 0, 1);
        }
        // The resolution is carried over unscaled: a source at 300 dpi zoomed by 2 still says 300.
        packed.xDpi = source->xDpi;
        packed.yDpi = source->yDpi;
        packed.effectiveDpi = source->effectiveDpi;
        *zoomed = packed;
        return kSuccess;
    } catch (const std::bad_alloc&) {
        // *zoomed still holds the descriptor with null bits, as it is replaced only after packing.
        return kOutOfMemory;
    }
}

}  // namespace ostrane
