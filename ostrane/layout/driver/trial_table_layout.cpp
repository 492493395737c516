#include "layout/driver/trial_table_layout.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpict_info.h"
#include "fld_attr.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/columns_tables/cell_grid.h"  // for TableLineKind
#include "layout/driver/driver_layout.h"      // for layoutArea, kLayoutSeparators
#include "layout/image/bitimage.h"            // for pageResolution
#include "layout/layout_context.h"
#include "layout/resolution_scale.h"  // for tenthMillimetresToPixels
#include "layout_result.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// The region is laid out 1 mm (10 tenths) beyond its edges.
constexpr double kTrialMarginTenths = 10;
// Ruled lines explain the full rows (columns) when their count lies within
// 70 % .. 130 % of the lines' count.
constexpr int kRuledLowPercent = 70;
constexpr int kRuledHighPercent = 130;


// The trial's own context and result, freed on every path out.
struct Trial {
    ScopedLayoutContext context;
    LayoutResult result{};
    CPICT_INFO reduced{};
    ~Trial() {
        freeLayoutResult(result);
        ClearCPictInfo(&reduced);
    }
};

FldAttr trialAttributes(const FldAttr& attr) {
    FldAttr a = attr;
    a.areaType = kAreaTable;
    a.removeUnreadable = 0;
    a.smallFieldCheck = 0;
    a.layoutOpt1 = a.layoutOpt2 = a.layoutOpt3 = 1;
    a.removeTouchingLines = 0;
    a.removeUnderlines = 0;
    // The region keeps the direction measured for its area: a table's own
    // direction would need trial layouts both ways, and the guess from its
    // components alone takes a table of short cells for vertical writing.
    if (a.direction > kDirectionMeasuredVertical) a.direction = kDirectionByPage;
    return a;
}

struct KindCounts {
    int ruled = 0, found = 0;  // kind 30; kinds 10 and 20
};

KindCounts countKinds(const TableLine* lines, int count) {
    KindCounts k;
    for (int i = 0; i < count; ++i) {
        if (lines[i].kind == kSeparatorLine) ++k.ruled;
        if (lines[i].kind == kWhiteLine || lines[i].kind == kColumnStartLine) ++k.found;
    }
    return k;
}

// Rows and columns of the cell grid whose every cell holds the centre of a block.
struct FullLines {
    int rows = 0, columns = 0;
};

FullLines fullLines(const LayoutContext& c, bool vertical) {
    FullLines full;
    const int rows = c.hLineCount - 1, columns = c.vLineCount - 1;
    // Horizontal grids are stored row after row, vertical ones column after column.
    const auto at = [&](int r, int col) {
        return vertical ? static_cast<std::size_t>(col) * rows + r : static_cast<std::size_t>(r) * columns + col;
    };
    if (c.cellGrid == nullptr || rows <= 0 || columns <= 0) return full;
    std::vector<bool> filled(static_cast<std::size_t>(rows) * columns, false);
    const Outline* blocks = c.outlineLists[outlines];
    for (int i = 0; i < rows * columns; ++i) {
        std::int32_t box[4];
        std::memcpy(box, c.cellGrid + static_cast<std::size_t>(i) * kGridCellSize, sizeof box);
        if (blocks == nullptr) break;
        for (const Outline* b = blocks->next; b != blocks && !filled[i]; b = b->next) {
            const int x = (b->left + b->right) / 2, y = (b->top + b->bottom) / 2;
            filled[i] = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
        }
    }
    for (int r = 0; r < rows; ++r) {
        bool all = true;
        for (int col = 0; col < columns && all; ++col) all = filled[at(r, col)];
        full.rows += all;
    }
    for (int col = 0; col < columns; ++col) {
        bool all = true;
        for (int r = 0; r < rows && all; ++r) all = filled[at(r, col)];
        full.columns += all;
    }
    return full;
}

bool ruledExplain(int ruled, int full) {
    return ruled * kRuledLowPercent / 100 < full && full < ruled * kRuledHighPercent / 100;
}

}  // namespace

int trialTableLayout(TableLining& lining, const LayoutRect& rect, const LayoutContext& context) {
    lining = TableLining{};
    lining.direction = context.attr.direction;
    if (context.image == nullptr || context.image->bits == nullptr) return kSuccess;
    const int m = tenthMillimetresToPixels(pageResolution(context.image), kTrialMarginTenths);
    AreaRects rects{{rect.left - m, rect.top - m, rect.right + m, rect.bottom + m}, rect};
    clampRectToImage(rects.extract, *context.image);
    clampRectToImage(rects.area, *context.image);
    Trial trial;
    const LayoutImages images{context.image, context.image, context.altImage, &trial.reduced};
    if (layoutArea(rects, trial.result, images, context.rules, trialAttributes(context.attr), nullptr, nullptr,
                   kLayoutSeparators, trial.context.get()) == kOutOfMemory) {
        return kOutOfMemory;
    }
    const LayoutContext& c = trial.context.get();
    lining.direction = c.attr.direction;
    const bool vertical = c.attr.direction != 0 && c.attr.direction != 2;
    const FullLines full = fullLines(c, vertical);
    const KindCounts rows = countKinds(c.hLines, c.hLineCount);
    const KindCounts columns = countKinds(c.vLines, c.vLineCount);
    lining.rowGaps = vertical ? rows.ruled == 0 : !ruledExplain(rows.ruled, full.rows) && rows.ruled < rows.found;
    lining.columnGaps = !ruledExplain(columns.ruled, full.columns) && columns.ruled < columns.found;
    return kSuccess;
}

}  // namespace ostrane
