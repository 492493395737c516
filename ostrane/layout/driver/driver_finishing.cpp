// The clean-up that ends both pipelines, and the removal of ruby lines.
#include <algorithm>
#include <cstdint>

#include "layout/driver/driver_layout.h"
#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"
#include "records/status.h"
#include "fld.h"
#include "fld_line.h"
#include "fld_line_kind.h"  // for kRubyLine
#include "layout/driver/hpipeline_steps.h"
#include "layout_result.h"
#include "layout/cleanup/result_cleanup.h"

namespace ostrane {

int runFinishingSteps(LayoutContext& context, LayoutResult& subResult) {
    LayoutSteps steps(context);
    // Equal separators and figures count once.
    steps.run("removeDuplicateSeparators", removeDuplicateSeparators, &subResult.horzSeparators);
    steps.run("removeDuplicateSeparators", removeDuplicateSeparators, &subResult.vertSeparators);
    steps.run("removeDuplicateFigures", removeDuplicateFigures, &subResult.blockFlds);
    // Separators found across figures or in excluded sub-areas are no separators.
    steps.run("removeSeparatorsOnFigures", removeSeparatorsOnFigures, &subResult.horzSeparators, subResult.blockFlds);
    steps.run("removeSeparatorsOnFigures", removeSeparatorsOnFigures, &subResult.vertSeparators, subResult.blockFlds);
    steps.run("removeSeparatorsInExclusions", removeSeparatorsInExclusions, &subResult.horzSeparators, context.fields);
    steps.run("removeSeparatorsInExclusions", removeSeparatorsInExclusions, &subResult.vertSeparators, context.fields);
    // Figures too large, nested, overlapping or needle-thin are settled.
    steps.run("filterFigureSizes", filterFigureSizes, subResult.blockFlds, context);
    steps.run("mergeOverlappingFigures", mergeOverlappingFigures, subResult.blockFlds);
    steps.run("removeNeedleFigures", removeNeedleFigures, subResult.blockFlds);
    // Separators crossing text lines go; those at tables are marked.
    steps.run("checkSeparatorsAgainstFields", checkSeparatorsAgainstFields, &subResult.horzSeparators,
              subResult.blockFlds);
    steps.run("checkSeparatorsAgainstFields", checkSeparatorsAgainstFields, &subResult.vertSeparators,
              subResult.blockFlds);
    // The page border is no separator.
    steps.run("removeBorderSeparators", removeBorderSeparators, subResult, context);
    return kSuccess;
}

namespace {

// A speck of dust or grain is at most a third of the page's character in
// width and in height: a lone ruby kana, the smallest thing that stands alone
// on a line, is about half a character (punctuation never stands alone).
constexpr int kSpeckCharDivisor = 3;

// Sets the block's box to the union of its lines' (at least one).
void refitToLines(Fld* block) {
    const FldLine* first = block->lines->next;
    block->left = first->left;
    block->top = first->top;
    block->right = first->right;
    block->bottom = first->bottom;
    for (const FldLine* line = first->next; line != block->lines; line = line->next) {
        block->left = std::min(block->left, line->left);
        block->top = std::min(block->top, line->top);
        block->right = std::max(block->right, line->right);
        block->bottom = std::max(block->bottom, line->bottom);
    }
}

}  // namespace

int removeRubyLines(Fld* blocks) {
    if (blocks == nullptr) return kSuccess;
    for (Fld* block = blocks->next; block != blocks; block = block->next) {
        if (list::isEmpty(block->lines)) continue;
        bool removed = false;
        for (FldLine* line = block->lines->next; line != block->lines; line = line->next) {
            if (line->flag != kRubyLine) continue;
            line = removeLine(line);
            removed = true;
        }
        if (removed && !list::isEmpty(block->lines)) refitToLines(block);
    }
    return kSuccess;
}

int dropSpeckLines(Fld* blocks, const LayoutContext& context) {
    if (blocks == nullptr || context.charWidth <= 0 || context.charHeight <= 0) return kSuccess;
    const std::int32_t speckWidth = context.charWidth / kSpeckCharDivisor;
    const std::int32_t speckHeight = context.charHeight / kSpeckCharDivisor;
    for (Fld* block = blocks->next; block != blocks; block = block->next) {
        if (list::isEmpty(block->lines)) continue;
        bool removed = false;
        for (FldLine* line = block->lines->next; line != block->lines; line = line->next) {
            if (line->right - line->left + 1 > speckWidth || line->bottom - line->top + 1 > speckHeight) continue;
            line = removeLine(line);
            removed = true;
        }
        if (!removed) continue;
        // A field of specks only is no text field.
        if (list::isEmpty(block->lines)) {
            block = removeFld(block);
        } else {
            refitToLines(block);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
