// Black-pixel counts of rectangles through the run extraction of the
// component scan, so that whole white and black bytes are taken at once.
#include <cstddef>

#include "cpict_info.h"
#include "engine/pixel_count.h"
#include "engine/outline_extract_runs.h"
#include "engine/status.h"
#include "morvash.h"

namespace ostrane {

namespace {

// The rectangle shrunk by margin percent of its extent on each side, reduced
// and clamped; a single column or row counts as empty.
bool measuredRect(const CPICT_INFO& image, LayoutRect rect, int margin, int factor, LayoutRect* reduced) {
    const int dx = margin * (rect.right - rect.left) / 100;
    const int dy = margin * (rect.bottom - rect.top) / 100;
    *reduced = reduceAndClampRect({rect.left + dx, rect.top + dy, rect.right - dx, rect.bottom - dy}, factor, image);
    return reduced->left < reduced->right && reduced->top < reduced->bottom;
}

int countInReducedRect(const CPICT_INFO& image, const LayoutRect& r, int* count) {
    const std::size_t bytes = sizeof(PixelRun) * static_cast<std::size_t>(r.right - r.left + 1);
    auto* runs = static_cast<PixelRun*>(MALLOC(bytes));
    if (runs == nullptr) return kOutOfMemory;
    int total = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
        const int n = collectRowRuns(image, y, r.left, r.right, runs);
        for (int k = 0; k < n; ++k) total += runs[k].end - runs[k].start + 1;
    }
    FREE(runs, bytes);
    *count = total;
    return kSuccess;
}

}  // namespace

int countBlackPixelsInRect(int* count, const CPICT_INFO* image, LayoutRect rect, int margin, short factor) {
    LayoutRect reduced{};
    // The caller reads the count afterwards, so an empty rectangle counts 0.
    *count = 0;
    if (!measuredRect(*image, rect, margin, factor, &reduced)) return kSuccess;
    return countInReducedRect(*image, reduced, count);
}

int getBlackDensityInRect(double* density, const CPICT_INFO* image, LayoutRect rect, int margin, short factor) {
    LayoutRect reduced{};
    *density = 0.0;
    if (!measuredRect(*image, rect, margin, factor, &reduced)) return kSuccess;
    int count = 0;
    const int result = countInReducedRect(*image, reduced, &count);
    if (result != kSuccess) return result;
    const double area = static_cast<double>(reduced.bottom - reduced.top + 1) * (reduced.right - reduced.left + 1);
    *density = count * 100.0 / area;
    return kSuccess;
}

}  // namespace ostrane
