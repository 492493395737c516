#include "layout/driver/vertical_stand_in.h"

#include <algorithm>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/blocks/block_output.h"     // for blocksToFields
#include "layout/driver/driver_layout.h"     // for runFinishingSteps
#include "layout/driver/hpipeline_steps.h"   // for LayoutSteps
#include "layout/layout_context.h"
#include "layout_result.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A white band at least this share of a character height separates tiers;
// a column is split where it is white for this long.
constexpr int kTierGapPercentOfCharHeight = 150;
constexpr int kColumnGapPercentOfCharHeight = 200;
// Columns closer than this share of a character width belong to one block.
constexpr int kBlockGapPercentOfCharWidth = 150;
// A block's flag byte: vertical writing.
constexpr std::uint8_t kVerticalBlock = 1;

struct Box {
    std::int32_t left, top, right, bottom;
    std::int32_t pixelCount;
    std::int16_t mark;
};

struct Span {
    std::int32_t from, to;  // inclusive
};

// The runs of covered positions of [first, last], merged across gaps shorter than minGap.
std::vector<Span> coveredRuns(const std::vector<Box>& boxes, bool alongX, std::int32_t first, std::int32_t last,
                              std::int32_t minGap) {
    std::vector<Span> extents;
    for (const Box& b : boxes) extents.push_back(alongX ? Span{b.left, b.right} : Span{b.top, b.bottom});
    std::sort(extents.begin(), extents.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> runs;
    for (const Span& e : extents) {
        const Span clipped{std::max(e.from, first), std::min(e.to, last)};
        if (clipped.from > clipped.to) continue;
        if (!runs.empty() && clipped.from - runs.back().to - 1 < minGap) {
            runs.back().to = std::max(runs.back().to, clipped.to);
        } else {
            runs.push_back(clipped);
        }
    }
    return runs;
}

// Boxes whose centre lies in the span.
std::vector<Box> boxesIn(const std::vector<Box>& boxes, const Span& span, bool alongX) {
    std::vector<Box> in;
    for (const Box& b : boxes) {
        const std::int32_t centre = alongX ? (b.left + b.right) / 2 : (b.top + b.bottom) / 2;
        if (centre >= span.from && centre <= span.to) in.push_back(b);
    }
    return in;
}

std::vector<Box> boxesOf(const Outline* list) {
    std::vector<Box> boxes;
    if (list == nullptr) return boxes;
    for (const Outline* o = list->next; o != list; o = o->next) {
        boxes.push_back({o->left, o->top, o->right, o->bottom, o->pixelCount, o->mark});
    }
    return boxes;
}

void fit(Outline& o, const Box& b) {
    o.left = std::min(o.left, b.left);
    o.top = std::min(o.top, b.top);
    o.right = std::max(o.right, b.right);
    o.bottom = std::max(o.bottom, b.bottom);
}

Outline* newEmptyOutline(Outline** list) {
    Outline* o = createOutline(list);
    if (o == nullptr) return nullptr;
    o->left = o->top = INT32_MAX;
    o->right = o->bottom = INT32_MIN;
    return o;
}

// One column becomes a line of its block, its boxes top to bottom.
int appendColumn(Outline& block, std::vector<Box> column) {
    std::sort(column.begin(), column.end(), [](const Box& a, const Box& b) { return a.top < b.top; });
    Outline* line = newEmptyOutline(&block.subOutlines);
    if (line == nullptr) return kOutOfMemory;
    line->flag = kVerticalBlock;
    for (const Box& b : column) {
        Outline* box = createOutline(&line->subOutlines);
        if (box == nullptr) return kOutOfMemory;
        box->left = b.left, box->top = b.top, box->right = b.right, box->bottom = b.bottom;
        box->pixelCount = b.pixelCount;
        box->mark = b.mark;
        fit(*line, b);
    }
    fit(block, {line->left, line->top, line->right, line->bottom, 0, 0});
    return kSuccess;
}

// The blocks of the area, tier by tier from the top, right to left.
int buildColumnBlocks(LayoutContext& context, const std::vector<Box>& boxes, Outline** blocks,
                      std::vector<Span>& tiers) {
    const std::int32_t charHeight = std::max(1, context.charHeight);
    const std::int32_t charWidth = std::max(1, context.charWidth);
    const LayoutRect& area = context.areaRect;
    tiers = coveredRuns(boxes, false, area.top, area.bottom, charHeight * kTierGapPercentOfCharHeight / 100);
    for (const Span& tier : tiers) {
        const std::vector<Box> inTier = boxesIn(boxes, tier, false);
        std::vector<Span> columns = coveredRuns(inTier, true, area.left, area.right, 1);
        std::reverse(columns.begin(), columns.end());
        Outline* block = nullptr;
        std::int32_t previousLeft = 0;
        for (const Span& column : columns) {
            const std::vector<Box> inColumn = boxesIn(inTier, column, true);
            for (const Span& piece :
                 coveredRuns(inColumn, false, tier.from, tier.to, charHeight * kColumnGapPercentOfCharHeight / 100)) {
                const bool joins = block != nullptr && previousLeft - column.to - 1 <
                                                           charWidth * kBlockGapPercentOfCharWidth / 100;
                if (!joins) {
                    block = newEmptyOutline(blocks);
                    if (block == nullptr) return kOutOfMemory;
                    block->flag = kVerticalBlock;
                }
                if (appendColumn(*block, boxesIn(inColumn, piece, false)) != kSuccess) return kOutOfMemory;
            }
            previousLeft = column.from;
        }
    }
    return kSuccess;
}

// Fields in reading order: by tier, then right to left; the boxes of every
// line top to bottom (block output leaves them left to right).
void orderVerticalFields(Fld* head, const std::vector<Span>& tiers) {
    if (head == nullptr) return;
    for (Fld* f = head->next; f != head; f = f->next) {
        if (f->lines == nullptr) continue;
        for (FldLine* line = f->lines->next; line != f->lines; line = line->next) sortRecgByY(line->text);
    }
    const auto tierOf = [&](const Fld& f) {
        const std::int32_t centre = (f.top + f.bottom) / 2;
        for (std::size_t i = 0; i < tiers.size(); ++i)
            if (centre <= tiers[i].to) return static_cast<int>(i);
        return static_cast<int>(tiers.size());
    };
    std::vector<Fld*> fields;
    for (Fld* f = head->next; f != head; f = f->next) fields.push_back(f);
    std::stable_sort(fields.begin(), fields.end(), [&](const Fld* a, const Fld* b) {
        const int ta = tierOf(*a), tb = tierOf(*b);
        return ta != tb ? ta < tb : a->right > b->right;
    });
    Fld* previous = head;
    for (Fld* f : fields) {
        previous->next = f;
        f->prev = previous;
        previous = f;
    }
    previous->next = head;
    head->prev = previous;
}

int searchColumns(LayoutContext& context, std::vector<Span>& tiers) {
    std::vector<Box> boxes = boxesOf(context.outlineLists[outlines]);
    const std::vector<Box> small = boxesOf(context.outlineLists[smallOutlines]);
    boxes.insert(boxes.end(), small.begin(), small.end());
    Outline* blocks = nullptr;
    if (ensureOutlineList(&blocks) != kSuccess) return kOutOfMemory;
    const int built = buildColumnBlocks(context, boxes, &blocks, tiers);
    releaseOutlines(&context.outlineLists[outlines]);
    releaseOutlines(&context.outlineLists[smallOutlines]);
    context.outlineLists[outlines] = blocks;
    return built;
}

}  // namespace

int layOutVerticalColumns(LayoutContext& context, LayoutResult& subResult) {
    LayoutSteps steps(context);
    std::vector<Span> tiers;
    steps.run("searchVerticalColumns", searchColumns, context, tiers);
    steps.run("blocksToFields", blocksToFields, context, &subResult.blockFlds);
    releaseOutlines(&context.outlineLists[outlines]);
    releaseOutlines(&context.outlineLists[pictures]);
    if (steps.failed()) return steps.status();
    orderVerticalFields(subResult.blockFlds, tiers);
    steps.run("runFinishingSteps", runFinishingSteps, context, subResult);
    return steps.status();
}

}  // namespace ostrane
