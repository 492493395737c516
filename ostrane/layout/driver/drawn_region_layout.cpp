// The layout of a drawn region and its merge into the page's result.
#include <cstdint>
#include <initializer_list>

#include "cpict_info.h"
#include "layout/driver/drawn_region.h"
#include "layout/driver/driver_layout.h"  // for layoutUserFlds, copyKeptSeparators, LayoutImages
#include "records/circular_list.h"  // for list::isEmpty
#include "records/field_create.h"   // for setOneField
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "layout_result.h"
#include "layout/reading_order/reading_order.h"  // for getDominantDirection, the reorders, numberFldsOfKind
#include "layout/cleanup/result_cleanup.h"
#include "layout/cleanup/result_cleanup_support.h"

namespace ostrane {

namespace {

// Whether the drawn field crosses f: a drawn line by the segment test with
// the line's own orientation, any other region by overlap.
bool crosses(const Fld& drawn, const Fld& f) {
    return drawn.attr.areaType == kAreaDrawnLine ? segmentMeetsFld(drawn, f) : rectsMeet(f, drawn);
}

// Moves blocks and separators of from to the ends of into's lists.
int moveResultLists(LayoutResult& from, LayoutResult& into) {
    if (addFldList(&from.blockFlds, &into.blockFlds) != kSuccess ||
        addFldList(&from.horzSeparators, &into.horzSeparators) != kSuccess ||
        addFldList(&from.vertSeparators, &into.vertSeparators) != kSuccess) {
        return kOutOfMemory;
    }
    return kSuccess;
}

// Lays out the one area of sub (made by the caller) and drops its erased lines.
int layoutOneArea(LayoutResult& sub, const LayoutImages& images, const RuledLineSet* rules) {
    const int result = layoutUserFlds(sub, images, rules, kLayoutFull);
    freeFldList(&sub.erasedLines);
    return result;
}

int addDrawnField(const LayoutRect& rect, const FldAttr& attributes, const LayoutImages& images, Fld** list) {
    return setOneField(list, rect.left, rect.top, rect.right, rect.bottom, attributes, images.image);
}

// What the drawn region replaces goes from current; an excluded region or a
// drawn line has fields crossed by it laid out again into relayout.
int removeReplaced(const Fld& drawn, LayoutResult& region, LayoutResult& current, LayoutResult& relayout,
                   const LayoutImages& images, const RuledLineSet* rules) {
    Fld* blocks = current.blockFlds;
    switch (drawn.attr.areaType) {
    case kAreaAuto:
        removeFldsInsideRect(&drawn, blocks, kClassText);
        removeFldsMeetingRect(&drawn, blocks, kClassGroup);
        removeFldsMeetingRect(&drawn, blocks, kClassFigure);
        return kSuccess;
    case kAreaTable:
        removeFldsMeetingRect(&drawn, blocks, kClassFigure);
        [[fallthrough]];
    case kAreaTextWithFigures:
    case kAreaText:
        removeFldsInsideRect(&drawn, blocks, kClassText);
        removeFldsMeetingRect(&drawn, blocks, kClassGroup);
        removeSeparatorsMeetingRect(&drawn, current.horzSeparators, 0);
        removeSeparatorsMeetingRect(&drawn, current.vertSeparators, 0);
        return kSuccess;
    case kAreaFigure:
        removeFldsMeetingRect(&drawn, blocks, kClassGroup);
        removeFldsMeetingRect(&drawn, blocks, kClassFigure);
        removeFldsMeetingRect(&drawn, current.horzSeparators, 0);
        removeFldsMeetingRect(&drawn, current.vertSeparators, 0);
        return kSuccess;
    case kAreaExcluded: {
        removeFldsInsideRect(&drawn, blocks, kClassText);
        removeFldsInsideRect(&drawn, blocks, kClassGroup);
        removeFldsMeetingRect(&drawn, blocks, kClassFigure);
        const int h = removeFldsMeetingRect(&drawn, current.horzSeparators, 0);
        const int v = removeFldsMeetingRect(&drawn, current.vertSeparators, 0);
        if (h == 1 || v == 1) {
            // Tables that lost separators to the region are laid out without them.
            if (copyKeptSeparators(current, relayout) != kSuccess) return kOutOfMemory;
            const int result = relayoutCrossedFlds(drawn, blocks, kClassGroup, relayout, images, rules);
            if (result != kSuccess) return result;
            cutFldListByRect(drawn, relayout.blockFlds);
        }
        cutFldListByRect(drawn, blocks);
        return kSuccess;
    }
    case kAreaDrawnLine: {
        // The fields a new separator line crosses are laid out again with it.
        if (copyKeptSeparators(region, relayout) != kSuccess || copyKeptSeparators(current, relayout) != kSuccess)
            return kOutOfMemory;
        int result = relayoutCrossedFlds(drawn, blocks, kClassGroup, relayout, images, rules);
        if (result == kSuccess) result = relayoutCrossedFlds(drawn, blocks, kClassText, relayout, images, rules);
        return result;
    }
    default: return kSuccess;
    }
}

// Equal and covered separators go, separators are sorted, empty fields go.
void cleanMergedResult(LayoutResult& current) {
    removeDuplicateSeparators(&current.horzSeparators);
    removeDuplicateSeparators(&current.vertSeparators);
    removeDuplicateFigures(&current.blockFlds);
    removeSeparatorsOnFigures(&current.horzSeparators, current.blockFlds);
    removeSeparatorsOnFigures(&current.vertSeparators, current.blockFlds);
    sortFldByCenterY(current.horzSeparators);
    sortFldByCenterX(current.vertSeparators);
    removeEmptyFlds(&current.blockFlds);
}

int putInReadingOrder(LayoutResult& current, std::int16_t orderMode) {
    std::int16_t order = orderMode;
    if (order == kOrderByDominantDirection) getDominantDirection(&order, current.blockFlds);
    if (order == kOrderHorizontal) return reorderResultHorizontal(current);
    if (order == kOrderVertical) return reorderResultVertical(current);
    // Any other order keeps the list order and numbers each class in it.
    for (const std::uint8_t c : {kClassText, kClassFigure, kClassGroup}) numberFldsOfKind(current.blockFlds, c);
    return kSuccess;
}

}  // namespace

int relayoutCrossedFlds(const Fld& drawn, Fld* list, std::uint8_t classLetter, LayoutResult& relayout,
                        const LayoutImages& images, const RuledLineSet* rules) {
    for (Fld* f = list ? list->next : nullptr; f && f != list; f = f->next) {
        const std::uint8_t c = f->attr.classCode;
        if ((c != kClassGroup && c != classLetter) || !crosses(drawn, *f)) continue;
        const FldAttr attributes = f->attr;
        LayoutResult sub{};
        const LayoutRect rect{f->left, f->top, f->right, f->bottom};
        int result = copyKeptSeparators(relayout, sub);
        if (result == kSuccess) result = addDrawnField(rect, attributes, images, &sub.inputFlds);
        if (result == kSuccess) result = layoutOneArea(sub, images, rules);
        if (result == kSuccess) result = moveResultLists(sub, relayout);
        freeLayoutResult(sub);
        if (result != kSuccess) return result;
        f = removeFld(f);
    }
    return kSuccess;
}

int mergeDrawnLayout(LayoutResult& region, LayoutResult& current, std::int16_t orderMode,
                     const LayoutImages& images, const RuledLineSet* rules) {
    if (list::isEmpty(region.inputFlds)) {
        freeLayoutResult(region);
        return kSuccess;
    }
    const Fld& drawn = *region.inputFlds->next;
    LayoutResult relayout{};
    int result = removeReplaced(drawn, region, current, relayout, images, rules);
    if (result == kSuccess) {
        // The characters the new fields cover are no longer the old fields'.
        const Fld* added = region.blockFlds;
        for (const Fld* n = added ? added->next : nullptr; n && n != added; n = n->next)
            cutFldListByRect(*n, current.blockFlds);
        refitFldList(current.blockFlds);
        refitFldList(region.blockFlds);
        // A region where nothing was found stays a field of its own.
        const std::uint8_t type = drawn.attr.areaType;
        if (list::isEmpty(region.blockFlds) && type != kAreaDrawnLine && type != kAreaExcluded &&
            type != kAreaFigure)
            result = addFldList(&region.inputFlds, &region.blockFlds);
    }
    if (result == kSuccess) result = moveResultLists(region, current);
    if (result == kSuccess) result = moveResultLists(relayout, current);
    freeLayoutResult(region);
    freeLayoutResult(relayout);
    if (result == kSuccess) {
        cleanMergedResult(current);
        result = putInReadingOrder(current, orderMode);
    }
    if (result != kSuccess) {
        freeLayoutResult(current);
        return result;
    }
    setFieldNum(current.horzSeparators);
    setFieldNum(current.vertSeparators);
    return kSuccess;
}

int layoutDrawnRect(LayoutResult& current, const LayoutRect& rect, const FldAttr& attributes, std::int16_t orderMode,
                    const LayoutImages& images, const RuledLineSet* rules) {
    if (images.image == nullptr || images.image->bits == nullptr || images.lineFreeImage == nullptr ||
        images.lineFreeImage->bits == nullptr || attributes.fixedArea == 1)
        return kSuccess;
    LayoutResult region{};
    int result = addDrawnField(rect, attributes, images, &region.inputFlds);
    if (result == kSuccess && attributes.areaType != kAreaExcluded) result = copyKeptSeparators(current, region);
    if (result == kSuccess) result = layoutOneArea(region, images, rules);
    // The layout consumed the drawn field; the merge needs it again.
    if (result == kSuccess) result = addDrawnField(rect, attributes, images, &region.inputFlds);
    if (result != kSuccess) {
        freeLayoutResult(region);
        return result;
    }
    return mergeDrawnLayout(region, current, orderMode, images, rules);
}

}  // namespace ostrane
