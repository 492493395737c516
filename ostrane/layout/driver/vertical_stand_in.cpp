/*
 * Marks the blocks vertical before blocksToFields turns them into fields, then sorts each line's
 * character boxes by y so that the text reads downwards.
 */
#include "layout/driver/vertical_stand_in.h"

#include <cstdint>

#include "fld.h"
#include "fld_line.h"
#include "layout/blocks/block_output.h"  // for blocksToFields
#include "layout/layout_context.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

// A block's flag byte: vertical writing.
constexpr std::uint8_t kVerticalBlock = 1;

}  // namespace

void markBlocksVertical(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    if (blocks == nullptr) return;
    for (Outline* b = blocks->next; b != blocks; b = b->next) b->flag = kVerticalBlock;
}

int verticalBlocksToFields(LayoutContext& context, Fld** blockFlds) {
    markBlocksVertical(context);
    const int made = blocksToFields(context, blockFlds);
    // A failure goes back unchanged; success with a null list means there is nothing to sort.
    if (made != kSuccess || *blockFlds == nullptr) return made;
    for (Fld* f = (*blockFlds)->next; f != *blockFlds; f = f->next) {
        // A field may have no line list, and the inner walk would dereference the null.
        if (f->lines == nullptr) continue;
        for (FldLine* line = f->lines->next; line != f->lines; line = line->next) sortRecgByY(line->text);
    }
    return kSuccess;
}

}  // namespace ostrane
