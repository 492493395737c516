// Contour method of skew measurement: points sampled along the contours of
// the components in horizontal and vertical bands; it serves pages of tables
// and forms, whose ruled lines and boxes give long straight contours.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/image/contour_trace.h"
#include "layout/pictures/area_classifier.h"  // for classifyArea
#include "layout/skew/skew.h"
#include "records/outline.h"  // for kAreaKindPicture
#include "records/status.h"

namespace ostrane {

namespace {

constexpr int kBandsWanted = 20;
constexpr int kMinBandMm = 10;        // bands are at least this high (wide)
constexpr int kBandMarginMm = 3;      // bands keep this far from the page's sides
constexpr int kSampleStepTenths = 30; // one contour point every 3 mm
constexpr std::size_t kEnoughPoints = 800;
constexpr std::size_t kMinPoints = 100;
constexpr double kSearchFrom = 60.0;
constexpr double kSearchTo = 120.0;
constexpr double kSearchStep = 0.1;

int mm(int resolution, int millimetres) { return static_cast<int>(resolution * millimetres * 4.0 / 100.0); }

int bandCount(int length, int minimum) {
    int count = kBandsWanted;
    if (length / count < minimum) count = minimum > 0 ? length / minimum : 1;
    if (length < minimum || count <= 0) count = 1;
    return count;
}

// Traces the kept contours of the band (grid coordinates).
int traceContoursInRect(std::vector<Contour>* contours, const CPICT_INFO* image, const LayoutRect& band, double s,
                        bool keepAll, ByteGrid* grid) {
    bool outOfMemory = false;
    if (!gridOfRect(image, band, grid, &outOfMemory)) return outOfMemory ? kOutOfMemory : kSuccess;
    std::vector<std::uint8_t> marks(grid->cells.size(), 0);
    auto mark = [&](int x, int y) { marks[static_cast<std::size_t>(y) * grid->width + x] = 1; };
    for (int y = 1; y < grid->height - 1; ++y) {
        for (int x = 1; x < grid->width - 1; ++x) {
            if (marks[static_cast<std::size_t>(y) * grid->width + x] != 0 || !startsContour(*grid, x, y)) continue;
            Contour contour = traceContour(*grid, x, y, mark);
            if (!keepAll) {
                if (contour.points.size() * s <= slopeThreshold(5)) continue;
                if (widthOf(contour.box) * s < slopeThreshold(4) && heightOf(contour.box) * s < slopeThreshold(4)) {
                    // Nothing inside a small shape is traced again.
                    for (int my = contour.box.top; my <= contour.box.bottom; ++my)
                        for (int mx = contour.box.left; mx <= contour.box.right; ++mx) mark(mx, my);
                    continue;
                }
            }
            contours->push_back(std::move(contour));
        }
    }
    return kSuccess;
}

// Every k-th point of every contour (page coordinates), but not those on the
// band's edges, where the band cut the shape.
void sampleContourPoints(const std::vector<Contour>& contours, const ByteGrid& grid, const LayoutRect& band, int k,
                         bool swapAxes, std::vector<SkewPoint>* points) {
    for (const Contour& contour : contours) {
        for (std::size_t i = 0; i + 1 < contour.points.size(); i += static_cast<std::size_t>(k)) {
            const int x = contour.points[i].x + grid.originX - 1;
            const int y = contour.points[i].y + grid.originY - 1;
            if (x == band.left || x == band.right || y == band.top || y == band.bottom) continue;
            points->push_back(swapAxes ? SkewPoint{y, -x} : SkewPoint{x, y});
        }
    }
}

}  // namespace

int skewFromContours(CPICT_INFO* image, double s, double* angle) {
    const int r = pageResolution(image);
    const int width = 8 * image->bytesPerRow;
    const int height = image->height;
    const int sampleStep = static_cast<int>(r * kSampleStepTenths * 4.0 / 100.0 / 10.0);
    if (sampleStep <= 0) return 0;  // no resolution to sample by
    const int e = mm(r, kMinBandMm);
    const int f = mm(r, kBandMarginMm);
    const int rowsOfBands = bandCount(height, e);
    const int columnsOfBands = bandCount(width, e);
    const int lastRow = std::max(1, rowsOfBands - 1);
    const int lastColumn = std::max(1, columnsOfBands - 1);

    std::vector<SkewPoint> points;
    for (int i = 1; (i <= lastRow || i <= lastColumn) && points.size() <= kEnoughPoints; ++i) {
        for (const bool vertical : {false, true}) {
            if (points.size() > kEnoughPoints || i > (vertical ? lastColumn : lastRow)) continue;
            const int bh = height / rowsOfBands;
            const int bw = width / columnsOfBands;
            const LayoutRect band = vertical ? LayoutRect{i * bw, f, (i + 1) * bw, height - f}
                                             : LayoutRect{f, i * bh, width - f, (i + 1) * bh};
            std::int16_t kind = 0;
            double scoreA = 0;
            double scoreB = 0;
            if (classifyArea(&kind, image, band, &scoreA, &scoreB) == kOutOfMemory) return kDeskewFailed;
            if (kind == kAreaKindPicture) continue;
            std::vector<Contour> contours;
            ByteGrid grid;
            if (traceContoursInRect(&contours, image, band, s, false, &grid) == kOutOfMemory) return kDeskewFailed;
            sampleContourPoints(contours, grid, band, sampleStep, vertical, &points);
        }
    }
    if (points.size() < kMinPoints) return 0;
    return estimateSkewFromPoints(angle, points, kSearchFrom, kSearchTo, kSearchStep);
}

}  // namespace ostrane
