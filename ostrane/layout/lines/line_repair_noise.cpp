// Blocks that are noise: too small in either direction to hold a character,
// or a stack of lines far narrower than a character (a column of specks).
#include <algorithm>
#include <cstdint>

#include "records/status.h"  // for kSuccess
#include "layout/lines/line_repair.h"
#include "layout/lines/strings_area.h"  // for areaDpi, tenthsOfMillimetre, rectangle helpers

namespace ostrane {

namespace {

// Blocks narrower or lower than this are no text, 0.1 mm.
constexpr double kMinBlockTenths = 4;
// Lines narrower than this share of a character are no text, percent ...
constexpr int kNarrowLinePercent = 30;
// ... and one such line is noise when its block is higher than this, percent of a character.
constexpr int kTallNarrowPercent = 300;

bool isNoise(const Outline& block, std::int32_t minSize, const LayoutContext& context) {
    if (widthOf(block) < minSize || heightOf(block) < minSize) return true;
    int lineCount = 0;
    std::int32_t widest = 0;
    if (block.subOutlines != nullptr) {
        for (const Outline* line = block.subOutlines->next; line != block.subOutlines; line = line->next) {
            ++lineCount;
            widest = std::max(widest, widthOf(*line));
        }
    }
    if (widest >= context.charWidth * kNarrowLinePercent / 100) return false;
    return lineCount > 1 || (lineCount == 1 && heightOf(block) > context.charHeight * kTallNarrowPercent / 100);
}

// Deletes the small components overlapping the block, walking them in order up
// to the first one that starts below it.
void dropSmallComponentsOn(const Outline& block, Outline* small) {
    if (small == nullptr) return;
    const LayoutRect rect = rectOf(block);
    for (Outline* s = small->next; s != small && s->top <= block.bottom; s = s->next) {
        if (overlaps(rect, *s)) s = removeOutline(s);
    }
}

}  // namespace

int dropNoiseBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return kSuccess;
    const std::int32_t minSize = tenthsOfMillimetre(areaDpi(context), kMinBlockTenths);
    for (Outline* block = head->next; block != head; block = block->next) {
        block->mark = 0;
        if (!isNoise(*block, minSize, context)) continue;
        dropSmallComponentsOn(*block, context.outlineLists[smallOutlines]);
        block = removeOutline(block);
    }
    return kSuccess;
}

}  // namespace ostrane
