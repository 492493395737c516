// Ruby lines of horizontal blocks, and pictures turned into text blocks for
// the layout-guided binarisation.
#include <cstdint>

#include "layout/blocks/block_output.h"
#include "layout/blocks/block_output_refit.h"
#include "records/outline.h"
#include "records/status.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"  // for lineHeightPercent

namespace ostrane {

namespace {

// A line of more boxes than this whose boxes cover more than the share
// below of its area is dense text, never ruby.
constexpr int kDenseLineBoxCount = 40;
constexpr int kDenseLineCoverPercent = 35;
// The base line under a ruby line is more than this percentage of its height.
constexpr int kBaseLineHeightPercent = 160;
// lineMark of a ruby line.
constexpr std::uint8_t kRubyLineMark = 2;

std::int64_t area(const Outline& r) { return std::int64_t{widthOf(r)} * heightOf(r); }
int height(const Outline& r) { return heightOf(r); }

bool isDenseLine(const Outline& line) {
    if (countOutlines(line.subOutlines) <= kDenseLineBoxCount) return false;
    std::int64_t covered = 0;
    for (const Outline* b = line.subOutlines->next; b != line.subOutlines; b = b->next) covered += area(*b);
    return covered * 100 > area(line) * kDenseLineCoverPercent;
}

// A taller line starts right below the candidate, overlapping it horizontally.
bool hasBaseLineBelow(const Outline& c, const Outline* lines, const LayoutContext& context) {
    const int ch = height(c);
    for (const Outline* s = c.next; s != lines; s = s->next) {
        if (s->top > c.bottom + context.lineSpacing) return false;
        if (s->left >= c.right || c.left >= s->right) continue;
        if (s->top >= c.bottom + context.lineHeight / 2) continue;
        if (height(*s) * 100 <= ch * kBaseLineHeightPercent) continue;
        return true;
    }
    return false;
}

bool meetsAny(const Outline& r, const Outline* list) {
    if (list == nullptr) return false;
    for (const Outline* b = list->next; b != list; b = b->next) {
        if (r.left <= b->right && b->left <= r.right && r.top <= b->bottom && b->top <= r.bottom) return true;
    }
    return false;
}

// A new record of the list with the rectangle and flag of the model.
Outline* appendBox(Outline** list, const Outline& model, std::uint8_t flag) {
    Outline* r = createOutline(list);
    if (r == nullptr) return nullptr;
    r->left = model.left;
    r->top = model.top;
    r->right = model.right;
    r->bottom = model.bottom;
    r->flag = flag;
    return r;
}

}  // namespace

int markHorzRubyLines(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return kSuccess;
    const int limit = context.lineHeight * layoutThresholds[lineHeightPercent] / 100;
    const bool deleteRuby = context.attr.areaType != 255 && context.attr.deleteRuby == 1;
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        Outline* lines = block->subOutlines;
        if (block->flag != 0 || lines == nullptr) continue;
        for (Outline* c = lines->next; c != lines; c = c->next) {
            if (height(*c) >= limit || isDenseLine(*c) || !hasBaseLineBelow(*c, lines, context)) continue;
            if (deleteRuby) {
                c = removeOutline(c);
            } else {
                c->lineMark = kRubyLineMark;
            }
        }
    }
    return refitBlocks(blocks);
}

int picturesToTextBlocks(LayoutContext& context) {
    if (context.attr.fixedArea != kAreaBinarisationPage) return kSuccess;
    Outline* pictureList = context.outlineLists[pictures];
    if (pictureList == nullptr) return kSuccess;
    const std::uint8_t direction = context.attr.direction;
    for (Outline* p = pictureList->next; p != pictureList; p = p->next) {
        if (meetsAny(*p, context.outlineLists[outlines])) continue;
        Outline* block = appendBox(&context.outlineLists[outlines], *p, direction);
        Outline* line = block == nullptr ? nullptr : appendBox(&block->subOutlines, *p, direction);
        if (line == nullptr || appendBox(&line->subOutlines, *p, direction) == nullptr) return kOutOfMemory;
        p = removeOutline(p);
    }
    return kSuccess;
}

}  // namespace ostrane
