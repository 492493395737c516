// Writing direction by laying an area out both ways and comparing how
// regular the lines come out.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cpict_info.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/driver/block_directions.h"
#include "layout/driver/driver_layout.h"  // for layoutArea, LayoutImages
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/layout_lists.h"  // for freeLayoutResult
#include "records/status.h"

namespace ostrane {

namespace {

// The table trial settles on vertical when its weighted score falls below this.
constexpr double kTableVerticalMargin = -6;
// Line areas are summed in square pixels and weighed in millions.
constexpr double kAreaWeightUnit = 1000000;

// Running mean and spread of line extents (Welford), with the summed line area.
struct LineSpread {
    int count = 0;
    double mean = 0;
    double m2 = 0;
    double area = 0;

    void add(double extent, double lineArea) {
        ++count;
        const double previous = mean;
        mean += (extent - previous) / count;
        m2 += (extent - previous) * (extent - previous) * (count - 1) / count;
        area += lineArea;
    }
    double deviation() const { return count > 1 ? std::sqrt(m2 / (count - 1)) : 0; }
};

bool isTextField(const Fld& f) { return f.attr.classCode == kClassText || f.attr.classCode == kClassLineOrCell; }

// Adds every line of the field: its height, or its width when across is set.
void addLines(const Fld& field, bool across, LineSpread& spread) {
    const FldLine* lines = field.lines;
    if (lines == nullptr) return;
    for (const FldLine* l = lines->next; l != lines; l = l->next) {
        const double w = l->right - l->left + 1;
        const double h = l->bottom - l->top + 1;
        spread.add(across ? w : h, w * h);
    }
}

// One trial: the rectangle laid out alone as an area with the attributes, in
// a context of its own; measure(fields) runs on what it gives. Returns 1, 0
// when the trial gives no field, or -111.
template <class Measure>
int layOutTrial(const LayoutRect& rect, const FldAttr& attributes, LayoutContext& context, Measure measure) {
    LayoutResult sub{};
    int status = kSuccess;
    {
        ScopedLayoutContext trial;
        CPICT_INFO reduced{};
        const LayoutImages images{context.image, context.lineFreeImage, context.altImage, &reduced};
        status = layoutArea(AreaRects{rect, rect}, sub, images, context.rules, attributes, context.fields,
                            context.recgs, kLayoutBlocksOnly, trial.get());
        std::free(reduced.bits);
    }
    int answer = status == kOutOfMemory ? kOutOfMemory : 0;
    if (answer == 0 && sub.blockFlds != nullptr && sub.blockFlds->next != sub.blockFlds) {
        measure(sub.blockFlds);
        answer = kSuccess;
    }
    freeLayoutResult(sub);
    return answer;
}

// How unevenly the text lines of a trial run across the reading direction.
int mixedTrialMeasure(const LayoutRect& rect, const FldAttr& attributes, bool vertical, LayoutContext& context,
                      double* measure) {
    return layOutTrial(rect, attributes, context, [&](const Fld* fields) {
        LineSpread spread;
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            if (isTextField(*f)) addLines(*f, vertical, spread);
        }
        *measure = spread.deviation() * spread.count;
    });
}

// How well the cells' lines of a table trial fit the character size, weighed
// by their area.
int tableTrialScore(const LayoutRect& rect, const FldAttr& attributes, bool vertical, LayoutContext& context,
                    double* score) {
    return layOutTrial(rect, attributes, context, [&](const Fld* fields) {
        LineSpread spread;
        for (const Fld* g = fields->next; g != fields; g = g->next) {
            if (g->attr.classCode != kClassGroup || g->cells == nullptr) continue;
            for (const Fld* c = g->cells->next; c != g->cells; c = c->next) {
                if (isTextField(*c)) addLines(*c, vertical, spread);
            }
        }
        const int size = vertical ? context.charWidth : context.charHeight;
        const double fit = (spread.mean + spread.deviation()) / (size < 1 ? 1 : size);
        *score = spread.area * spread.count / kAreaWeightUnit * fit;
    });
}

// The attributes both trials share.
FldAttr trialAttributes(const LayoutContext& context, std::uint8_t areaType) {
    FldAttr a = context.attr;
    a.areaType = areaType;
    a.removeUnreadable = 0;
    a.smallFieldCheck = 0;
    a.hDottedCellLines = 1;
    a.vDottedCellLines = 1;
    a.hDottedLines = 1;
    a.vDottedLines = 1;
    a.removeTouchingLines = 0;
    return a;
}

}  // namespace

int decideDirectionByTrialLayoutMixed(std::uint8_t* direction, const LayoutRect& rect, int singleColumn,
                                      LayoutContext& context) {
    *direction = kDirectionMeasuredHorizontal;
    LayoutRect r = rect;
    clampRectToImage(r, *context.image);
    FldAttr a = trialAttributes(context, kAreaText);
    a.language = context.origAttr.language;
    a.splitAtIndentation = 0;
    a.splitAtLineSize = 0;
    a.removeUnderlines = 1;
    a.directionFlag = static_cast<std::uint8_t>(singleColumn);
    a.deleteRuby = 1;

    double horizontal = 0;
    a.direction = kDirectionHorizontal;
    int status = mixedTrialMeasure(r, a, false, context, &horizontal);
    if (status != kSuccess) return status == kOutOfMemory ? kOutOfMemory : kSuccess;
    double vertical = 0;
    a.direction = kDirectionVertical;
    status = mixedTrialMeasure(r, a, true, context, &vertical);
    if (status != kSuccess) return status == kOutOfMemory ? kOutOfMemory : kSuccess;
    if (horizontal >= vertical) *direction = kDirectionMeasuredVertical;
    return kSuccess;
}

int decideDirectionByTrialLayout(const LayoutRect& rect, LayoutContext& context) {
    LayoutRect r = rect;
    clampRectToImage(r, *context.image);
    FldAttr a = trialAttributes(context, kAreaTable);
    a.layoutOpt1 = 1;
    a.removeUnderlines = 0;

    double horizontal = 0;
    a.layoutOpt2 = 1;
    a.layoutOpt3 = 0;
    a.direction = kDirectionHorizontal;
    int status = tableTrialScore(r, a, false, context, &horizontal);
    if (status != kSuccess) return status == kOutOfMemory ? kOutOfMemory : kSuccess;
    double vertical = 0;
    a.layoutOpt2 = 0;
    a.layoutOpt3 = 1;
    a.direction = kDirectionVertical;
    status = tableTrialScore(r, a, true, context, &vertical);
    if (status == kOutOfMemory) return kOutOfMemory;
    context.attr.direction =
        vertical - horizontal < kTableVerticalMargin ? kDirectionMeasuredVertical : kDirectionMeasuredHorizontal;
    return kSuccess;
}

}  // namespace ostrane
