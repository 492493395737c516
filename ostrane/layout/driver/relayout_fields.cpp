// Text fields of the other writing direction than their area's, laid out
// again on their own by the pipeline of their direction.
#include <cstdint>
#include <cstdlib>

#include "cpict_info.h"
#include "fld.h"
#include "layout/driver/block_directions.h"
#include "layout/driver/driver_layout.h"  // for layoutUserFlds, LayoutImages
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/circular_list.h"  // for list::spliceBefore, list::isEmpty
#include "records/layout_lists.h"
#include "records/status.h"

namespace ostrane {

namespace {

// What stands in the result when the field's layout gives no block list.
enum class WhenNothing { KeepField, DropField };

// Lays the field out as an area of its own with the given attributes and puts
// the fields it gives in its place. Returns the next field to look at, or
// null when memory runs out (the field then stays).
Fld* relayoutInPlace(Fld* field, const FldAttr& attributes, LayoutContext& context, WhenNothing whenNothing) {
    LayoutResult sub{};
    Fld* area = createFld(&sub.inputFlds);
    if (area == nullptr) return nullptr;
    area->left = field->left;
    area->top = field->top;
    area->right = field->right;
    area->bottom = field->bottom;
    area->column = -1;
    area->attr = attributes;
    area->laidOut = field->laidOut;
    if (copyFldList(field->exclusions, &area->exclusions) != kSuccess ||
        copyRecgList(field->recgs, &area->recgs) != kSuccess) {
        freeLayoutResult(sub);
        return nullptr;
    }
    CPICT_INFO reduced{};
    const LayoutImages images{context.image, context.lineFreeImage, context.altImage, &reduced};
    const int status = layoutUserFlds(sub, images, context.rules, kLayoutBlocksOnly);
    std::free(reduced.bits);
    if (status != kSuccess) {
        freeLayoutResult(sub);
        return nullptr;
    }
    Fld* next = field->next;
    const bool nothing = sub.blockFlds == nullptr;
    if (!(nothing && whenNothing == WhenNothing::KeepField)) {
        if (!nothing) list::spliceBefore(next, sub.blockFlds);
        removeFld(field);
    }
    freeLayoutResult(sub);
    return next;
}

bool isTextFieldOf(const Fld& f, std::uint8_t direction) {
    return f.attr.classCode == kClassText && f.attr.areaType != kAreaTable && f.attr.direction == direction;
}

// Every text field of the direction is laid out again with the attributes
// adjust makes of its own; then the fields are numbered in list order.
template <class Adjust>
int relayoutFieldsOf(LayoutResult& subResult, LayoutContext& context, std::uint8_t direction, WhenNothing whenNothing,
                     Adjust adjust) {
    Fld* fields = subResult.blockFlds;
    if (fields == nullptr) return kSuccess;
    for (Fld* f = fields->next; f != fields;) {
        if (!isTextFieldOf(*f, direction)) {
            f = f->next;
            continue;
        }
        FldAttr attributes = f->attr;
        adjust(attributes);
        f = relayoutInPlace(f, attributes, context, whenNothing);
        if (f == nullptr) return kOutOfMemory;
    }
    std::int32_t order = 1;
    for (Fld* f = fields->next; f != fields; f = f->next) f->order = order++;
    return kSuccess;
}

}  // namespace

int relayoutHorizontalFields(LayoutContext& context, LayoutResult& subResult) {
    if (context.attr.areaType == kAreaTable || context.attr.direction != kDirectionMeasuredVertical) return kSuccess;
    return relayoutFieldsOf(subResult, context, kDirectionHorizontal, WhenNothing::DropField, [](FldAttr& a) {
        a.directionFlag2 = 0;
        a.detectLanguage = 0;
    });
}

int relayoutVerticalBlocks(LayoutContext& context, LayoutResult& subResult) {
    if (context.attr.areaType == kAreaTable || context.attr.direction != kDirectionMeasuredHorizontal) return kSuccess;
    return relayoutFieldsOf(subResult, context, kDirectionVertical, WhenNothing::KeepField, [](FldAttr& a) {
        a.directionFlag2 = 0;
        a.directionFlag3 = 0;
        a.detectLanguage = 0;
    });
}

}  // namespace ostrane
