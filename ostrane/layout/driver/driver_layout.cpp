// The walk over the areas of a page: each is laid out on its own and its
// fields and separators are gathered into one result.
#include "layout/driver/driver_layout.h"

#include <cstdint>
#include <cstdlib>

#include "cpict_info.h"
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "layout/columns_tables/separator_weight.h"
#include "layout/columns_tables/table_cells.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "layout/reading_order/reading_order.h"     // for numberFldsOfKind
#include "layout/resolution_scale.h"  // for tenthMillimetresToPixels
#include "layout/cleanup/result_cleanup.h"    // for the separator clean-up passes

namespace ostrane {

namespace {

// A table area's components are extracted 1 mm (10 tenths) beyond it.
constexpr double kTableMarginTenths = 10;
// Separator flags of a user-drawn line: 1, 2, 8 and 16 cleared, 4 set.
constexpr std::uint8_t kUserLineKeptFlags = 0xE4;
constexpr std::uint8_t kUserLine = 4;

Fld* appendFieldOf(const Fld& area, Fld** list, std::uint8_t areaType) {
    Fld* field = createFld(list);
    if (field == nullptr) return nullptr;
    field->left = area.left;
    field->top = area.top;
    field->right = area.right;
    field->bottom = area.bottom;
    field->attr = area.attr;
    field->attr.areaType = areaType;
    return field;
}

int appendFigureArea(const Fld& area, LayoutResult& result) {
    Fld* figure = appendFieldOf(area, &result.blockFlds, kAreaFigure);
    if (figure == nullptr) return kOutOfMemory;
    figure->attr.classCode = kClassFigure;
    return kSuccess;
}

// A drawn line wider than high is horizontal; a square one counts as vertical.
int appendDrawnLine(const Fld& area, LayoutResult& result) {
    const bool horizontal = std::abs(area.right - area.left) + 1 > std::abs(area.bottom - area.top) + 1;
    Fld* line = appendFieldOf(area, horizontal ? &result.horzSeparators : &result.vertSeparators, kAreaDrawnLine);
    if (line == nullptr) return kOutOfMemory;
    line->attr.classCode = static_cast<std::uint8_t>((area.attr.classCode & kUserLineKeptFlags) | kUserLine);
    return kSuccess;
}

int moveSubResult(LayoutResult& sub, LayoutResult& result) {
    if (addFldList(&sub.blockFlds, &result.blockFlds) != kSuccess ||
        addFldList(&sub.horzSeparators, &result.horzSeparators) != kSuccess ||
        addFldList(&sub.vertSeparators, &result.vertSeparators) != kSuccess ||
        addFldList(&sub.erasedLines, &result.erasedLines) != kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

// Lays out one area that is neither excluded, a figure nor a drawn line.
int layoutOrdinaryArea(const Fld& area, LayoutResult& result, LayoutResult& sub, const LayoutImages& images,
                       const RuledLineSet* rules, std::int16_t mode, LayoutContext& context) {
    freeLayoutResult(sub);
    if (copyKeptSeparators(result, sub) != kSuccess) return kOutOfMemory;
    const int laidOut = layoutArea(areaRectsOf(area, *images.image), sub, images, rules, area.attr, area.exclusions,
                                   area.recgs, mode, context);
    clearLayoutContext(context);
    if (laidOut == kOutOfMemory) return kOutOfMemory;
    if (laidOut == kNothingDone) return kSuccess;
    return moveSubResult(sub, result);
}

int layoutEachArea(LayoutResult& result, const LayoutImages& images, const RuledLineSet* rules, std::int16_t mode,
                   LayoutContext& context) {
    LayoutResult sub{};
    int status = kSuccess;
    const Fld* areas = result.inputFlds;
    for (const Fld* area = areas == nullptr ? nullptr : areas->next; area != areas && status == kSuccess;
         area = area->next) {
        clearLayoutContext(context);
        switch (area->attr.areaType) {
        case kAreaExcluded: break;
        case kAreaFigure: status = appendFigureArea(*area, result); break;
        case kAreaDrawnLine: status = appendDrawnLine(*area, result); break;
        default: status = layoutOrdinaryArea(*area, result, sub, images, rules, mode, context); break;
        }
    }
    freeLayoutResult(sub);
    return status;
}

// Fields are numbered per class, separators sorted, merged and numbered.
void numberResult(LayoutResult& result) {
    numberFldsOfKind(result.blockFlds, kClassText);
    numberFldsOfKind(result.blockFlds, kClassFigure);
    numberFldsOfKind(result.blockFlds, kClassGroup);
    sortFldByCenterY(result.horzSeparators);
    sortFldByCenterX(result.vertSeparators);
    removeDuplicateSeparators(&result.horzSeparators);
    removeDuplicateSeparators(&result.vertSeparators);
    markSeparatorsNearTables(result.horzSeparators, result.blockFlds);
    markSeparatorsNearTables(result.vertSeparators, result.blockFlds);
    setFieldNum(result.horzSeparators);
    setFieldNum(result.vertSeparators);
}

// The table grid: separator thickness, cell borders, merged cells, alignment.
int buildTableGrids(LayoutResult& result, const CPICT_INFO* image) {
    if (measureSeparators(result, image) == kOutOfMemory) return kOutOfMemory;
    findCellBorders(result, image);
    if (mergeCells(result) == kOutOfMemory) return kOutOfMemory;
    alignCellText(result);
    return kSuccess;
}

}  // namespace

AreaRects areaRectsOf(const Fld& area, const CPICT_INFO& image) {
    const int m = area.attr.areaType == kAreaTable ? tenthMillimetresToPixels(image.yDpi, kTableMarginTenths) : 0;
    AreaRects rects{{area.left - m, area.top - m, area.right + m, area.bottom + m},
                    {area.left, area.top, area.right, area.bottom}};
    clampRectToImage(rects.extract, image);
    clampRectToImage(rects.area, image);
    return rects;
}

int layoutUserFlds(LayoutResult& result, const LayoutImages& images, const RuledLineSet* rules, std::int16_t mode) {
    LayoutContext context;
    createLayoutContext(context);
    // Every area is laid out on its own; a memory shortage abandons the page.
    if (layoutEachArea(result, images, rules, mode, context) != kSuccess) {
        freeLayoutResult(result);
        freeLayoutContext(context);
        return kOutOfMemory;
    }
    numberResult(result);
    int status = mode == kLayoutFull ? buildTableGrids(result, images.image) : kSuccess;
    if (status == kSuccess) {
        // Separators from other ruled lines count as the user's from now on.
        userOriginForOtherRules(result.horzSeparators, result.vertSeparators);
        growGroupsToCells(result);
        status = composeRecognitionImage(result, images.image, images.lineFreeImage) == kOutOfMemory ? kOutOfMemory
                                                                                                     : kSuccess;
    }
    freeFldList(&result.inputFlds);
    freeLayoutContext(context);
    return status;
}

}  // namespace ostrane
