/*
 * Finds components that look like ruled table grids, erases their lines from the page image and
 * takes them out of the outline list. A candidate must be large, lie within the image and enclose
 * another component; its black counts per row and column then decide. The components inside a grid
 * stay listed. Both context.image and the list are changed in place.
 */
#include "layout/driver/ruled_grid_stand_in.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "layout/components/pixel_count.h"  // for countBlackPixelsPerRow, countBlackPixelsPerColumn
#include "layout/driver/unbuilt_steps.h"    // for reachUnbuiltStep
#include "layout/image/bitimage.h"          // for clearImageRect, pageResolution
#include "layout/layout_context.h"
#include "layout/resolution_scale.h"        // for millimetresToPixels
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A row (column) is ruled when black over this share of the component's width (height).
constexpr int kRuledSharePercent = 90;
// A grid has at least this many ruled rows and ruled columns (neighbouring
// ruled rows count once: a line is several pixels thick).
constexpr int kMinRuledLines = 2;
// Smaller components are characters, however they are drawn (mm).
constexpr double kMinGridSideMm = 5.0;

struct Profiles {
    std::vector<int> rows, columns;
};

Profiles profilesOf(const Outline& o, const CPICT_INFO& image) {
    const std::int32_t rect[4] = {o.left, o.top, o.right, o.bottom};
    Profiles p{std::vector<int>(heightOf(o)), std::vector<int>(widthOf(o))};
    countBlackPixelsPerRow(p.rows.data(), &image, rect);
    countBlackPixelsPerColumn(p.columns.data(), &image, rect);
    return p;
}

// Compares in integers, the limit itself included: for length 200, 180 black gives 18000 >= 18000
// and is ruled, while 179 gives 17900 and is not.
bool isRuled(int black, int length) { return black * 100 >= length * kRuledSharePercent; }

// Counts runs, not entries: with length 100, the profile 95, 92, 10, 97 gives 2.
int ruledLines(const std::vector<int>& profile, int length) {
    int lines = 0;
    bool inLine = false;
    for (const int black : profile) {
        const bool ruled = isRuled(black, length);
        if (ruled && !inLine) ++lines;
        inLine = ruled;
    }
    return lines;
}

// Strict on all four sides, so a component that reaches the grid's edge does not count.
bool holdsAnother(const Outline& grid, const Outline* list) {
    for (const Outline* o = list->next; o != list; o = o->next) {
        if (o != &grid && o->left > grid.left && o->right < grid.right && o->top > grid.top &&
            o->bottom < grid.bottom)
            return true;
    }
    return false;
}

// Works from counts taken before erasing, so clearing a row cannot push a crossing column below
// the limit. Text pixels lying on a ruled row or column go with it.
void clearRuledLines(const Outline& grid, const Profiles& p, CPICT_INFO* image) {
    const int width = widthOf(grid), height = heightOf(grid);
    for (int y = 0; y < height; ++y) {
        if (isRuled(p.rows[y], width)) clearImageRect(image, {grid.left, grid.top + y, grid.right, grid.top + y});
    }
    for (int x = 0; x < width; ++x) {
        if (isRuled(p.columns[x], height)) clearImageRect(image, {grid.left + x, grid.top, grid.left + x, grid.bottom});
    }
}

}  // namespace

int eraseRuledGrids(LayoutContext& context) {
    Outline* list = context.outlineLists[outlines];
    CPICT_INFO* image = context.image;
    if (list == nullptr || image == nullptr || image->bits == nullptr) return kSuccess;
    const std::int32_t minSide = millimetresToPixels(pageResolution(image), kMinGridSideMm);
    for (Outline* o = list->next; o != list; o = o->next) {
        const int width = widthOf(*o), height = heightOf(*o);
        // The bounds must hold before profilesOf counts pixels; holdsAnother comes last because it
        // may walk the whole list.
        if (width < minSide || height < minSide || o->left < 0 || o->top < 0 || o->right >= image->width ||
            o->bottom >= image->height || !holdsAnother(*o, list)) {
            continue;
        }
        const Profiles p = profilesOf(*o, *image);
        if (ruledLines(p.rows, width) < kMinRuledLines || ruledLines(p.columns, height) < kMinRuledLines) continue;
        reachUnbuiltStep("regionsToTables");
        clearRuledLines(*o, p, image);
        // The outline has left the list, so the loop carries on from what removeOutline returns.
        o = removeOutline(o);
    }
    return kSuccess;
}

}  // namespace ostrane
