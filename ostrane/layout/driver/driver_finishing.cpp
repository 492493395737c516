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
        if (!removed || list::isEmpty(block->lines)) continue;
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
    return kSuccess;
}

}  // namespace ostrane
