// Second looks at picture candidates: a picture whose outer quarters are
// mostly covered by the character boxes inside it is more likely text set
// around a small figure than a figure.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "cpict_info.h"
#include "records/outline.h"      // for Outline
#include "layout/components/pixel_count.h"  // for countBlackPixelsPerColumn, countBlackPixelsPerRow
#include "layout/pictures/area_classifier.h"
#include "layout/layout_context.h"  // for LayoutContext, clampRectToImage
#include "morvash.h"

namespace ostrane {

namespace {

// Score A below this never confirms, at or above the second always does.
constexpr double kPictureDoubtful = 0.6;
constexpr double kPictureCertain = 0.7;
// Both scores must reach this for a mixed candidate.
constexpr double kMixedMinScore = 0.55;
// A only just above a weak B does not confirm.
constexpr double kMixedMinLead = 0.05;
constexpr double kMixedWeakB = 0.6;
// A column (row) counts as covered when its black pixels are fewer than this
// many times the extent of the boxes over it.
constexpr int kCoverFactor = 2;
// A candidate fails when one outer quarter has more covered columns (rows)
// than its width (height) / 8; a mixed one when both opposite quarters
// together have more than / 4.
constexpr int kQuarterLimitDivisor = 8;
constexpr int kMixedLimitDivisor = 4;

// Covered columns and rows in the outer quarters of the candidate.
struct StripCounts {
    int width, height;
    int left, right, top, bottom;
};

// Columns (rows) i in from..to of the profile with black < kCoverFactor x cover.
int coveredCount(const int* black, const int* cover, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += black[i] < kCoverFactor * cover[i];
    return n;
}

// Fills counts for the candidate; false when nothing can be measured (no
// pixel of the candidate lies in the image, or the profiles cannot be allocated).
bool measureStrips(const LayoutContext& context, const CPICT_INFO* image, const Outline& candidate,
                   StripCounts* counts) {
    LayoutRect r{candidate.left, candidate.top, candidate.right, candidate.bottom};
    if (image != nullptr && image->bits != nullptr) clampRectToImage(r, *image);
    const int w = widthOf(r), h = heightOf(r);
    if (w <= 0 || h <= 0) return false;
    const std::size_t bytes = sizeof(int) * 2 * (static_cast<std::size_t>(w) + h);
    auto* block = static_cast<int*>(MALLOC(bytes));
    if (block == nullptr) return false;
    int* columns = block;
    int* rows = columns + w;
    int* columnCover = rows + h;
    int* rowCover = columnCover + w;
    std::fill_n(block, 2 * (static_cast<std::size_t>(w) + h), 0);

    const std::int32_t edges[4] = {r.left, r.top, r.right, r.bottom};
    countBlackPixelsPerColumn(columns, image, edges);
    countBlackPixelsPerRow(rows, image, edges);
    const Outline* head = context.outlineLists[outlines];
    if (head != nullptr) {
        for (const Outline* o = head->next; o != head; o = o->next) {
            if (o == &candidate || o->left < r.left || o->right > r.right || o->top < r.top || o->bottom > r.bottom) {
                continue;
            }
            for (int x = o->left; x <= o->right; ++x) columnCover[x - r.left] += heightOf(*o);
            for (int y = o->top; y <= o->bottom; ++y) rowCover[y - r.top] += widthOf(*o);
        }
    }
    const int lastColumn = w - 1, lastRow = h - 1;
    *counts = {w,
               h,
               coveredCount(columns, columnCover, 0, lastColumn / 4),
               coveredCount(columns, columnCover, lastColumn * 3 / 4, lastColumn),
               coveredCount(rows, rowCover, 0, lastRow / 4),
               coveredCount(rows, rowCover, lastRow * 3 / 4, lastRow)};
    FREE(block, bytes);
    return true;
}

}  // namespace

int confirmPicture(const LayoutContext& context, const CPICT_INFO* image, const Outline& candidate, double scoreA) {
    if (scoreA < kPictureDoubtful) return 0;
    if (scoreA >= kPictureCertain) return 1;
    StripCounts c{};
    if (!measureStrips(context, image, candidate, &c)) return 1;
    const int columnLimit = c.width / kQuarterLimitDivisor, rowLimit = c.height / kQuarterLimitDivisor;
    const bool covered = columnLimit < c.left || columnLimit < c.right || rowLimit < c.top || rowLimit < c.bottom;
    return covered ? 0 : 1;
}

int confirmPictureMixed(const LayoutContext& context, const CPICT_INFO* image, const Outline& candidate,
                        double scoreA, double scoreB) {
    if (scoreA < kMixedMinScore || scoreB < kMixedMinScore) return 0;
    if (scoreA - scoreB < kMixedMinLead && scoreA > scoreB && scoreB < kMixedWeakB) return 0;
    StripCounts c{};
    if (!measureStrips(context, image, candidate, &c)) return 1;
    const bool covered =
        c.width / kMixedLimitDivisor < c.left + c.right || c.height / kMixedLimitDivisor < c.top + c.bottom;
    return covered ? 0 : 1;
}

}  // namespace ostrane
