/*
 * Turns the components of single areas into character boxes or one-line text fields. Both paths
 * fill a layout context and scale the layout parameters to the image's resolution before they
 * extract outlines. The fixed-character path cleans the outlines and appends their boxes to the
 * area itself. The one-line path goes through the areas in turn, wraps the outlines of each in a
 * block holding one line, and adds the resulting fields to the caller's result. The steps hand
 * their data on through the context, so their order matters.
 */
#include "layout/driver/single_area_layouts.h"

#include <algorithm>

#include "cpict_info.h"
#include "fld.h"
#include "layout/area_measure.h"
#include "layout/blocks/block_output.h"  // for mergeNestedCharBoxes, blocksToFields
#include "layout/components/outline_extract.h"
#include "layout/components/outline_filters.h"
#include "layout/driver/driver_layout.h"  // for AreaRects
#include "layout/ruled_lines/ruled_separators.h"
#include "layout/image/bitimage.h"  // for pageResolution
#include "layout/layout_context.h"
#include "layout/layout_parameters.h"  // for scaleLayoutParametersFor
#include "layout/layout_thresholds.h"
#include "layout/pictures/picture_separation.h"
#include "layout/reading_order/reading_order.h"  // for numberFldsOfKind
#include "layout_result.h"
#include "recg.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Extraction of a fixed-character area gives up at this many components.
constexpr int kFixedCharsMaxComponents = 30000;
// At most this many boxes are registered with an area.
constexpr int kMaxRegisteredBoxes = 50;
// A one-line area gives up at this many components.
constexpr int kOneLineMaxComponents = 1000000;

// The component clean-up of a fixed-character area, in layout's order.
int cleanFixedCharOutlines(LayoutContext& context, LayoutResult& scratch) {
    const FldAttr& a = context.attr;
    const bool table = a.areaType == kAreaTable;
    if (measureArea(context, context.areaRect) == kOutOfMemory) return kOutOfMemory;
    sortOutlineByY(context.outlineLists[outlines]);
    if (table) {
        if (separatePicturesInTable(context) == kOutOfMemory) return kOutOfMemory;
    } else if (separatePictures(context) == kOutOfMemory || confirmSmallPictures(context) == kOutOfMemory) {
        return kOutOfMemory;
    }
    if (removeSmallInsideCharBoxes(context) == kOutOfMemory) return kOutOfMemory;
    // Merging is skipped when multilingual is 1, or when it is 0 and the language is English. With
    // multilingual 0 and another language it runs, and with multilingual 2 it runs even for
    // English.
    const bool english = a.multilingual == 0 && a.language == kLanguageEnglish;
    if (a.multilingual != 1 && !english) {
        mergeOverlappingOutlines(context.outlineLists[outlines], context.gapV, layoutThresholds[mergeMinSize],
                                 layoutThresholds[mergeMaxSize]);
        absorbSmallOutlinesTwice(context);
    }
    if (removeEnclosingFrames(context) == kOutOfMemory) return kOutOfMemory;
    // Pictures are separated a second time because the merging and frame removal above may have
    // changed the component list.
    if (table) {
        if (separatePicturesInTable(context) == kOutOfMemory || dropOutlinesOutsideArea(context) == kOutOfMemory)
            return kOutOfMemory;
    } else if (separatePictures(context) == kOutOfMemory) {
        return kOutOfMemory;
    }
    if (mergePictures(context.outlineLists[pictures], context) == kOutOfMemory) return kOutOfMemory;
    if (findDottedSeparators(context, scratch) == kOutOfMemory) return kOutOfMemory;
    // The page's ruled lines bound the characters; the set is copied, never changed.
    RuledLineSet local{};
    int result = copyRuledLineSet(context.rules, local);
    // Each step runs only if the one before it had memory, and the status is checked after the
    // frees below, so both lists of the local copy are released on failure too.
    if (result != kOutOfMemory) result = markAllSegments(local);
    if (result != kOutOfMemory) result = filterSegmentsAgainstText(local, context, scratch);
    if (result != kOutOfMemory) result = segmentsToSeparators(local, context);
    freeRuledLineList(&local.horizontal);
    freeRuledLineList(&local.vertical);
    if (result == kOutOfMemory) return kOutOfMemory;
    if (table) {
        removeFragmentsOnSeparators(context);
        if (removeCrossingComponents(context) == kOutOfMemory) return kOutOfMemory;
    }
    return kSuccess;
}

// One line of all the area's components, in one block that becomes a field.
int oneLineBlock(LayoutContext& context, LayoutResult& sub) {
    // A reference to the context's own list head, so that assigning to it further down replaces
    // the list in the context.
    Outline*& boxes = context.outlineLists[outlines];
    if (countOutlines(boxes) == 0) return kSuccess;
    Outline* list = nullptr;
    Outline* block = createOutline(&list);
    // The line is created inside the block's list and the block inside the local one, so releasing
    // the local list is enough when either creation fails.
    Outline* line = block == nullptr ? nullptr : createOutline(&block->subOutlines);
    if (line == nullptr) {
        releaseOutlines(&list);
        return kOutOfMemory;
    }
    const Outline* first = boxes->next;
    line->left = first->left, line->top = first->top, line->right = first->right, line->bottom = first->bottom;
    // The list is circular and its head carries no component, so the walk ends on reaching the
    // head again. The line becomes the union of the boxes: lefts 10 and 25 with rights 30 and 80
    // give 10 to 80.
    for (const Outline* b = first->next; b != boxes; b = b->next) {
        line->left = std::min(line->left, b->left);
        line->top = std::min(line->top, b->top);
        line->right = std::max(line->right, b->right);
        line->bottom = std::max(line->bottom, b->bottom);
    }
    line->classCode = 1;
    // The line takes over the components before the context's head is replaced. In the opposite
    // order the components would be lost and the line would point at the list that contains it.
    line->subOutlines = boxes;
    boxes = list;
    block->left = line->left, block->top = line->top, block->right = line->right, block->bottom = line->bottom;
    int result = mergeNestedCharBoxes(context);
    if (result != kOutOfMemory) result = blocksToFields(context, &sub.blockFlds);
    // Released whatever the result, and the components go with the block that now owns them.
    releaseOutlines(&context.outlineLists[outlines]);
    releaseOutlines(&context.outlineLists[pictures]);
    return result == kOutOfMemory ? kOutOfMemory : kSuccess;
}

int oneLineLayoutArea(const AreaRects& rects, LayoutResult& sub, CPICT_INFO* image, CPICT_INFO* lineFreeImage,
                      const Fld& area, LayoutContext& context) {
    // One context serves area after area, so whatever the previous one left is reset before the
    // new images, attributes and rectangles go in.
    resetLayoutContext(context);
    context.image = image;
    context.lineFreeImage = lineFreeImage;
    context.attr = area.attr;
    context.origAttr = area.attr;
    context.extractRect = rects.extract;
    context.areaRect = rects.area;
    scaleLayoutParametersFor(pageResolution(image));
    const int found = extractOutlines(&context.outlineLists[outlines], image, context.extractRect, 1,
                                      layoutThresholds[minComponentSize], kOneLineMaxComponents, 0);
    if (found == kOutOfMemory) return kOutOfMemory;
    // An extraction that fails for a reason other than memory, such as too many components, gives
    // no field but counts as success, so the remaining areas are still laid out.
    if (found != kSuccess) return kSuccess;
    removeOutlinesInFldList(area.exclusions, context.outlineLists[outlines]);
    if (measureArea(context, context.areaRect) == kOutOfMemory) return kOutOfMemory;
    if (removeSmallInsideCharBoxes(context) == kOutOfMemory) return kOutOfMemory;
    sortOutlineByX(context.outlineLists[outlines]);
    // Set only after measuring, which therefore still starts from the area's own direction;
    // origAttr keeps that direction.
    context.attr.direction = kDirectionHorizontal;
    return oneLineBlock(context, sub);
}

}  // namespace

int layoutFixedCharsArea(Fld* area, CPICT_INFO* image, const RuledLineSet* rules) {
    if (area == nullptr || image == nullptr) return kNothingDone;
    ScopedLayoutContext scoped;
    LayoutContext& context = scoped.get();
    context.image = image;
    context.rules = const_cast<RuledLineSet*>(rules);  // read only: the steps copy it
    context.attr = area->attr;
    context.origAttr = area->attr;
    // Changed in the context's copy alone: the area and origAttr keep their direction.
    context.attr.direction = kDirectionHorizontal;
    scaleLayoutParametersFor(pageResolution(image));
    const AreaRects rects = areaRectsOf(*area, *image);
    context.extractRect = rects.extract;
    context.areaRect = rects.area;
    // The page image is read only: nothing is erased from it.
    const int found = extractOutlines(&context.outlineLists[outlines], image, context.extractRect, 1,
                                      layoutThresholds[minComponentSize], kFixedCharsMaxComponents, 1);
    if (found == kOutOfMemory) return kOutOfMemory;
    if (found != kSuccess || countOutlines(context.outlineLists[outlines]) == 0) return kNothingDone;
    LayoutResult scratch{};
    const int cleaned = cleanFixedCharOutlines(context, scratch);
    // Freed before the status is looked at, so both outcomes release it; the boxes wanted here are
    // in the context, not in this result.
    freeLayoutResult(scratch);
    if (cleaned == kOutOfMemory) return kOutOfMemory;
    const Outline* boxes = context.outlineLists[outlines];
    int registered = 0;
    // A null list ends the loop at once, since both pointers are then null. Boxes are taken in
    // list order, and those after the fiftieth are left out.
    for (const Outline* o = boxes == nullptr ? nullptr : boxes->next; o != boxes && registered < kMaxRegisteredBoxes;
         o = o->next, ++registered) {
        Recg* r = createRecg(&area->recgs);
        if (r == nullptr) return kOutOfMemory;
        // A component at left 130 in an area whose left is 100 is stored with left 30.
        r->left = o->left - area->left, r->right = o->right - area->left;
        r->top = o->top - area->top, r->bottom = o->bottom - area->top;
    }
    return kSuccess;
}

int layOutAreasAsOneLine(LayoutResult& result, CPICT_INFO* image, CPICT_INFO* lineFreeImage) {
    ScopedLayoutContext scoped;
    LayoutResult sub{};
    const Fld* areas = result.inputFlds;
    for (const Fld* area = areas == nullptr ? nullptr : areas->next; area != areas; area = area->next) {
        if (area->attr.areaType == kAreaExcluded) continue;
        freeLayoutResult(sub);
        int status = oneLineLayoutArea(areaRectsOf(*area, *image), sub, image, lineFreeImage, *area, scoped.get());
        // Done before the status is checked, so a failed area also leaves the context cleared.
        clearLayoutContext(scoped.get());
        if (status != kOutOfMemory) status = addFldList(&sub.blockFlds, &result.blockFlds);
        // Fields gathered from earlier areas are dropped as well, so the caller never receives a
        // partial result.
        if (status == kOutOfMemory) {
            freeLayoutResult(sub);
            freeLayoutResult(result);
            return kOutOfMemory;
        }
    }
    freeLayoutResult(sub);
    // Numbered once after the loop, when the fields of all areas are in one list. The input areas
    // are freed only now because the loop walks that list.
    numberFldsOfKind(result.blockFlds, kClassText);
    freeFldList(&result.inputFlds);
    return kSuccess;
}

}  // namespace ostrane
