#include "layout/driver/table_regions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "fld_attr.h"
#include "fld_line.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/columns_tables/table_groups.h"  // for forEachTableGroup, hasCells
#include "layout/driver/driver_layout.h"  // for layoutUserFlds, kLayoutBlocksOnly
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/circular_list.h"
#include "records/layout_lists.h"
#include "records/status.h"

namespace ostrane {

namespace {

// The layout result's list owns its records: a result that failed is freed on every path out.
bool hasLines(const Fld& cell) { return !list::isEmpty(cell.lines); }

struct RegionLayout {
    LayoutResult result{};
    CPICT_INFO reduced{};
    ~RegionLayout() {
        freeLayoutResult(result);
        ClearCPictInfo(&reduced);
    }
};

// A table area over the field's rectangle, laid out with the manual-table
// steps, its class a cell's and the rest of its attributes the field's, with
// copies of the field's exclusions and registered boxes; `adjust` changes
// the attributes further.
template <typename Adjust>
int makeTableAreaOver(const Fld& field, LayoutResult& region, Adjust adjust) {
    Fld* area = createFld(&region.inputFlds);
    if (area == nullptr) return kOutOfMemory;
    area->left = field.left;
    area->top = field.top;
    area->right = field.right;
    area->bottom = field.bottom;
    area->attr = field.attr;
    area->attr.areaType = kAreaTable;
    area->attr.classCode = kClassLineOrCell;
    area->attr.layoutOpt1 = 1;
    adjust(area->attr);
    if (copyFldList(field.exclusions, &area->exclusions) != kSuccess ||
        copyRecgList(field.recgs, &area->recgs) != kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

// One table area over the group's rectangle with its ruled lines, in the
// direction the table's trial layout gave it. Where the page's direction was
// left to layout and the table took a vertical one (the trial follows a
// vertical page), the table decides its own: a table set across a vertical
// page is read across. A table measured horizontal stays so: the cells of a
// dense grid of short texts look as much like columns as like rows.
int makeTableArea(const Fld& group, std::uint8_t callerDirection, LayoutResult& region) {
    return makeTableAreaOver(group, region, [&](FldAttr& a) {
        if (callerDirection == kDirectionByPage && !isHorizontalDirection(a.direction)) a.direction = kDirectionByPage;
    });
}

// The separators of the table follow the area's; both lists are numbered again.
int appendSeparators(Fld** from, Fld** to) {
    if (*from == nullptr) return kSuccess;
    if (addFldList(from, to) != kSuccess) return kOutOfMemory;
    setFieldNum(*to);
    for (Fld* s = (*to)->next; s != *to; s = s->next) {
        s->column = -1;
        freeLineList(&s->lines);
        freeRecgList(&s->recgs);
    }
    return kSuccess;
}

// Moves every field of source before place, in order.
void spliceBefore(Fld* place, Fld* source) {
    while (!list::isEmpty(source)) {
        Fld* f = source->next;
        list::unlink(f);
        list::linkBefore(place, f);
    }
}

// Cells of a table laid out across whose text runs down instead: their
// characters stand one under the other, as lines of one character or lines
// taller than wide, and the lines overlap across. A table whose cells of two
// characters or more mostly run down is set in vertical writing.
bool cellsRunDown(Fld* tables) {
    int down = 0, across = 0;
    forEachTableGroup(tables, [&](Fld& group) {
        forEachCell(group, [&](const Fld& cell) {
            if (!hasLines(cell)) return;
            int characters = 0;
            bool upright = true;
            std::int32_t left = cell.right, right = cell.left;
            for (const FldLine* l = cell.lines->next; l != cell.lines; l = l->next) {
                const int boxes = countRecgs(l->text);
                characters += boxes;
                upright = upright && (boxes <= 1 || l->bottom - l->top > l->right - l->left);
                left = std::min(left, l->right);
                right = std::max(right, l->left);
            }
            if (characters < 2) return;
            // Every line reaches over the others' left edges: they stand in one column.
            if (upright && left >= right) ++down;
            else ++across;
        });
    });
    return down > across;
}

int layOutTableRegion(const Fld& group, LayoutContext& context, RegionLayout& layout, bool vertical) {
    const int made = vertical ? makeTableAreaOver(group, layout.result, [](FldAttr& a) {
        a.direction = kDirectionVertical;
    })
                              : makeTableArea(group, context.origAttr.direction, layout.result);
    if (made != kSuccess) return kOutOfMemory;
    const LayoutImages images{context.image, context.lineFreeImage, context.altImage, &layout.reduced};
    return layoutUserFlds(layout.result, images, context.rules, kLayoutBlocksOnly);
}

int tableRegionToGroup(Fld* group, LayoutResult& subResult, LayoutContext& context) {
    RegionLayout across;
    if (layOutTableRegion(*group, context, across, false) != kSuccess) return kOutOfMemory;
    // Where the page leaves the direction to layout, a table read across whose
    // cells run down is read down instead.
    RegionLayout down;
    const bool vertical = context.origAttr.direction == kDirectionByPage && cellsRunDown(across.result.blockFlds);
    if (vertical && layOutTableRegion(*group, context, down, true) != kSuccess) return kOutOfMemory;
    RegionLayout& layout = vertical ? down : across;
    if (appendSeparators(&layout.result.horzSeparators, &subResult.horzSeparators) != kSuccess ||
        appendSeparators(&layout.result.vertSeparators, &subResult.vertSeparators) != kSuccess) {
        return kOutOfMemory;
    }
    Fld* produced = layout.result.blockFlds;
    if (produced != nullptr) spliceBefore(group, produced);
    removeFld(group);
    return kSuccess;
}

// A narrow cell is read again as vertical text when it is at least this many
// character heights tall (percent), stands within this many character widths
// of the table's left edge (percent), and no line of it is wider than this
// many character widths (percent): a column of stacked characters.
constexpr int kNarrowCellMinHeightPercent = 200;
constexpr int kNarrowCellLeftReachPercent = 400;
constexpr int kNarrowCellWidestLinePercent = 150;


bool isNarrowVerticalCell(const Fld& cell, std::int32_t tableLeft) {
    if (!hasLines(cell) || cell.bottom - cell.top + 1 < cell.charHeight * kNarrowCellMinHeightPercent / 100 ||
        cell.right > tableLeft + cell.charWidth * kNarrowCellLeftReachPercent / 100) {
        return false;
    }
    for (const FldLine* l = cell.lines->next; l != cell.lines; l = l->next) {
        if (l->right - l->left + 1 > cell.charWidth * kNarrowCellWidestLinePercent / 100) return false;
    }
    return true;
}

// The cell as a vertical table area of one column of its own.
int makeVerticalCellArea(const Fld& cell, LayoutResult& region) {
    return makeTableAreaOver(cell, region, [](FldAttr& a) {
        a.direction = kDirectionVertical;
        a.layoutOpt2 = 1;
        a.layoutOpt3 = 1;
        a.directionFlag = 1;
    });
}

// Lays the cell out again as vertical text; the first cell with lines of the
// first table it gives takes the cell's place. Anything else leaves the cell
// as it was.
int relayoutCellVertical(Fld* cell, LayoutContext& context) {
    RegionLayout layout;
    if (makeVerticalCellArea(*cell, layout.result) != kSuccess) return kOutOfMemory;
    const LayoutImages images{context.image, context.lineFreeImage, context.altImage, &layout.reduced};
    if (layoutUserFlds(layout.result, images, nullptr, kLayoutBlocksOnly) != kSuccess) return kOutOfMemory;
    Fld* blocks = layout.result.blockFlds;
    if (list::isEmpty(blocks) || !hasCells(*blocks->next)) return kSuccess;
    Fld* cells = blocks->next->cells;
    for (Fld* c = cells->next; c != cells; c = c->next) {
        if (!hasLines(*c)) continue;
        list::unlink(c);
        list::linkBefore(cell, c);
        removeFld(cell);
        return kSuccess;
    }
    return kSuccess;
}

}  // namespace

int splitNarrowCells(LayoutContext& context, LayoutResult& subResult) {
    std::vector<Fld*> narrow;
    forEachTableGroup(subResult.blockFlds, [&](Fld& group) {
        std::int32_t tableLeft = group.cells->next->left;
        forEachCell(group, [&](const Fld& c) { tableLeft = std::min(tableLeft, c.left); });
        forEachCell(group, [&](Fld& c) {
            if (isNarrowVerticalCell(c, tableLeft)) narrow.push_back(&c);
        });
    });
    for (Fld* cell : narrow) {
        if (relayoutCellVertical(cell, context) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int regionsToTables(LayoutContext& context, LayoutResult& subResult) {
    Fld* list = subResult.blockFlds;
    if (list == nullptr) return kSuccess;
    std::vector<Fld*> regions;
    for (Fld* f = list->next; f != list; f = f->next) {
        if (f->attr.classCode == kClassGroup && f->cells == nullptr) regions.push_back(f);
    }
    for (Fld* group : regions) {
        if (tableRegionToGroup(group, subResult, context) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

}  // namespace ostrane
