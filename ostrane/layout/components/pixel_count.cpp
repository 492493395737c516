// Black-pixel counts of rectangles and their column and row profiles, read
// byte-wise so that whole white and black bytes are taken at once.
#include "records/rect.h"  // for widthOf, heightOf
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "cpict_info.h"
#include "layout/components/pixel_count.h"
#include "layout/image/bitimage_rows.h"  // for kBlackInByte
#include "layout/components/outline_extract_runs.h"
#include "records/status.h"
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
    const std::size_t bytes = sizeof(PixelRun) * static_cast<std::size_t>(widthOf(r));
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

// The rectangle clipped to the image; false when nothing of it is left.
bool clippedRect(const CPICT_INFO* image, const std::int32_t rect[4], LayoutRect* clipped) {
    if (image == nullptr || image->bits == nullptr) return false;
    *clipped = {rect[0], rect[1], rect[2], rect[3]};
    clampRectToImage(*clipped, *image);
    return clipped->left <= clipped->right && clipped->top <= clipped->bottom;
}

const std::uint8_t* rowOf(const CPICT_INFO& image, int y) {
    return image.bits + static_cast<std::size_t>(y) * image.bytesPerRow;
}

// The pixels of byte b that lie within the clipped columns.
std::uint8_t columnMask(int b, const LayoutRect& c) {
    unsigned mask = 0xFF;
    if (b == c.left >> 3) mask &= 0xFFu >> (c.left & 7);
    if (b == c.right >> 3) mask &= 0xFFu << (7 - (c.right & 7));
    return static_cast<std::uint8_t>(mask);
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
    const double area = static_cast<double>(heightOf(reduced)) * widthOf(reduced);
    *density = count * 100.0 / area;
    return kSuccess;
}

void countBlackPixelsPerColumn(int* profile, const CPICT_INFO* image, const std::int32_t rect[4]) {
    LayoutRect c{};
    if (!clippedRect(image, rect, &c)) return;
    for (int y = c.top; y <= c.bottom; ++y) {
        const std::uint8_t* row = rowOf(*image, y);
        for (int b = c.left >> 3; b <= c.right >> 3; ++b) {
            const std::uint8_t v = row[b] & columnMask(b, c);
            if (v == 0) continue;
            const int first = std::max(0, c.left - b * 8), last = std::min(7, c.right - b * 8);
            for (int bit = first; bit <= last; ++bit) profile[b * 8 + bit - c.left] += (v >> (7 - bit)) & 1;
        }
    }
}

void countBlackPixelsPerRow(int* profile, const CPICT_INFO* image, const std::int32_t rect[4]) {
    LayoutRect c{};
    if (!clippedRect(image, rect, &c)) return;
    for (int y = c.top; y <= c.bottom; ++y) {
        const std::uint8_t* row = rowOf(*image, y);
        for (int b = c.left >> 3; b <= c.right >> 3; ++b) {
            profile[y - c.top] += bitrows::kBlackInByte[static_cast<std::uint8_t>(row[b] & columnMask(b, c))];
        }
    }
}

}  // namespace ostrane
