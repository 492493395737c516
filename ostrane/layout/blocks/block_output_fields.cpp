// Blocks, pictures and table regions of an area become the fields of its
// sub-result. Horizontal and vertical areas differ only in the metrics their
// text fields carry, the order of a line's boxes and the order of the fields.
#include <cstdint>

#include "layout/blocks/block_output.h"
#include "layout/blocks/block_output_refit.h"
#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/layout_context.h"
#include "layout/pictures/picture_separation.h"  // for TableForm
#include "recg.h"

namespace ostrane {

namespace {

// Blocks with more lines, and lines with at least this many boxes, are not
// text: they get no lines.
constexpr int kMaxLinesPerBlock = 5000;
constexpr int kMaxBoxesPerLine = 5001;

// The writing of the area whose blocks become fields.
struct Writing {
    bool vertical;
};

template <class Box>
void setRect(Fld& field, const Box& box) {
    field.left = box.left;
    field.top = box.top;
    field.right = box.right;
    field.bottom = box.bottom;
}

// A field of the area: its attributes, order and the copies every output
// field carries (the area's exclusions and registered boxes).
Fld* appendField(Fld** list, const LayoutContext& context, int order, std::uint8_t classLetter) {
    Fld* field = createFld(list);
    if (field == nullptr) return nullptr;
    field->order = order;
    field->column = -1;
    field->attr = context.attr;
    field->attr.classCode = classLetter;
    if (copyFldList(context.fields, &field->exclusions) != kSuccess ||
        copyRecgList(context.recgs, &field->recgs) != kSuccess) {
        return nullptr;
    }
    return field;
}

// Vertical text: the gap along a column and the column width.
void setMetrics(Fld& field, const LayoutContext& context, Writing writing) {
    field.charWidth = static_cast<std::int16_t>(context.charWidth);
    field.charHeight = static_cast<std::int16_t>(context.charHeight);
    field.charGap = static_cast<std::int16_t>(writing.vertical ? context.gapV : context.gapH);
    field.lineHeight = static_cast<std::int16_t>(writing.vertical ? context.columnWidth : context.lineHeight);
}

int appendLine(Fld& field, const Outline& line, Writing writing) {
    FldLine* out = createLine(&field.lines);
    if (out == nullptr) return kOutOfMemory;
    out->left = line.left;
    out->top = line.top;
    out->right = line.right;
    out->bottom = line.bottom;
    out->lineValues[0] = field.attr.language;
    if (countOutlines(line.subOutlines) >= kMaxBoxesPerLine) {
        removeLine(out);
        return kSuccess;
    }
    if (line.subOutlines == nullptr) return kSuccess;
    for (const Outline* box = line.subOutlines->next; box != line.subOutlines; box = box->next) {
        Recg* r = createRecg(&out->text);
        if (r == nullptr) return kOutOfMemory;
        r->left = box->left;
        r->top = box->top;
        r->right = box->right;
        r->bottom = box->bottom;
        r->segValue = box->mark;
    }
    if (writing.vertical) sortRecgByY(out->text);
    else sortRecgByX(out->text);
    return kSuccess;
}

int appendLines(Fld& field, const Outline& block, Writing writing) {
    if (countOutlines(block.subOutlines) > kMaxLinesPerBlock || block.subOutlines == nullptr) return kSuccess;
    for (const Outline* line = block.subOutlines->next; line != block.subOutlines; line = line->next) {
        if (appendLine(field, *line, writing) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

// A block as a text field or a table cell, with its lines.
int appendBlockField(Fld** list, const LayoutContext& context, const Outline& block, int order,
                     std::uint8_t classLetter, Writing writing) {
    Fld* field = appendField(list, context, order, classLetter);
    if (field == nullptr) return kOutOfMemory;
    setRect(*field, block);
    field->attr.direction = block.flag;
    if (classLetter == kClassText && context.attr.areaType == kAreaAuto) field->attr.areaType = kAreaText;
    setMetrics(*field, context, writing);
    field->laidOut = block.classCode;
    return appendLines(*field, block, writing);
}

// The ruled-line options of a table group made from a region: by the
// region's form, whether to look for row gaps (layoutOpt2) and column gaps
// (layoutOpt3).
void setRegionOptions(FldAttr& attr, std::int16_t form) {
    switch (form) {
    case kUnlined: attr.layoutOpt2 = 0, attr.layoutOpt3 = 0; break;
    case kColumnsLined: attr.layoutOpt2 = 0, attr.layoutOpt3 = 1; break;
    case kRowsLined: attr.layoutOpt2 = 1, attr.layoutOpt3 = 0; break;
    default: attr.layoutOpt2 = 1, attr.layoutOpt3 = 1; break;
    }
    attr.layoutOpt1 = 1;
}

Fld* appendTableGroup(Fld** list, const LayoutContext& context, int order) {
    Fld* group = appendField(list, context, order, kClassGroup);
    if (group != nullptr) group->attr.areaType = kAreaTable;
    return group;
}

int appendRegionGroups(Fld** list, const LayoutContext& context, int* order) {
    const Outline* regions = context.outlineLists[tables];
    for (const Outline* r = regions->next; r != regions; r = r->next) {
        Fld* group = appendTableGroup(list, context, (*order)++);
        if (group == nullptr) return kOutOfMemory;
        setRect(*group, *r);
        group->attr.direction = r->flag;
        if (context.attr.layoutOpt1 != 1) setRegionOptions(group->attr, r->mark);
        // Dotted rules bound the cells of a table ruled with them, whatever
        // the area asks of dotted lines elsewhere.
        if (r->mark == kLinedByDottedRules)
            group->attr.hDottedLines = group->attr.vDottedLines = group->attr.hDottedCellLines =
                group->attr.vDottedCellLines = 1;
    }
    return kSuccess;
}

int tableAreaToFields(const LayoutContext& context, Fld** list, Writing writing) {
    const Outline* blocks = context.outlineLists[outlines];
    if (context.attr.layoutOpt1 == 1) {
        Fld* group = appendTableGroup(list, context, 1);
        if (group == nullptr) return kOutOfMemory;
        setRect(*group, context.areaRect);
        group->attr.layoutOpt1 = 1;
        if (list::isEmpty(blocks)) return kSuccess;
        int order = 2;
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            if (appendBlockField(&group->cells, context, *b, order++, kClassLineOrCell, writing) != kSuccess)
                return kOutOfMemory;
        }
        return kSuccess;
    }
    int order = 1;
    if (!list::isEmpty(context.outlineLists[tables])) return appendRegionGroups(list, context, &order);
    Fld* group = appendTableGroup(list, context, 1);
    if (group == nullptr) return kOutOfMemory;
    setRect(*group, context.areaRect);
    return kSuccess;
}

int otherAreaToFields(const LayoutContext& context, Fld** list, Writing writing) {
    const Outline* blocks = context.outlineLists[outlines];
    const Outline* pictureList = context.outlineLists[pictures];
    int order = 1;
    if (!list::isEmpty(blocks)) {
        for (const Outline* b = blocks->next; b != blocks; b = b->next) {
            if (appendBlockField(list, context, *b, order++, kClassText, writing) != kSuccess) return kOutOfMemory;
        }
    } else if (list::isEmpty(pictureList) && list::isEmpty(context.outlineLists[tables])) {
        Fld* field = appendField(list, context, order++, kClassText);
        if (field == nullptr) return kOutOfMemory;
        setRect(*field, context.areaRect);
        field->attr.direction = context.attr.direction;
        field->attr.areaType = kAreaText;
        setMetrics(*field, context, writing);
    }
    if (context.attr.areaType != kAreaText && !list::isEmpty(pictureList)) {
        for (const Outline* p = pictureList->next; p != pictureList; p = p->next) {
            Fld* figure = appendField(list, context, order++, kClassFigure);
            if (figure == nullptr) return kOutOfMemory;
            setRect(*figure, *p);
        }
    }
    if (context.attr.areaType == kAreaAuto && !list::isEmpty(context.outlineLists[tables])) {
        return appendRegionGroups(list, context, &order);
    }
    return kSuccess;
}

int toFields(LayoutContext& context, Fld** blockFlds, Writing writing) {
    refitBlocks(context.outlineLists[outlines]);
    const int result = context.attr.areaType == kAreaTable ? tableAreaToFields(context, blockFlds, writing)
                                                           : otherAreaToFields(context, blockFlds, writing);
    if (result != kSuccess) return result;
    refitFldList(*blockFlds);
    if (writing.vertical) sortFldByRightDesc(*blockFlds);
    else sortFldByY(*blockFlds);
    return kSuccess;
}

}  // namespace

int blocksToFields(LayoutContext& context, Fld** blockFlds) { return toFields(context, blockFlds, Writing{false}); }

int outputVerticalBlocks(LayoutContext& context, Fld** blockFlds) {
    return toFields(context, blockFlds, Writing{true});
}

}  // namespace ostrane
