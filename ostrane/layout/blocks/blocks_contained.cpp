// Blocks inside blocks and boxes inside boxes: the inner one belongs to, or
// is part of, the outer one.
#include "records/status.h"  // for kSuccess, kOutOfMemory
#include "layout/blocks/layout_blocks.h"
#include "layout/lines/strings_area.h"  // for liesInside, moveMembersAndDelete

namespace ostrane {

namespace {

// Deletes every box of the line lying inside another; the scan of each box
// stops at the first box starting right of it.
void dropBoxesInsideBoxes(Outline* boxes) {
    if (boxes == nullptr) return;
    for (Outline* x = boxes->next; x != boxes; x = x->next) {
        for (Outline* y = boxes->next; y != boxes && y->left <= x->right; y = y->next) {
            if (y != x && liesInside(*y, *x)) y = removeOutline(y);
        }
    }
}

}  // namespace

int absorbContainedBlocks(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* b = head->next; b != head; b = b->next) {
        for (Outline* c = head->next; c != head && c->top <= b->bottom; c = c->next) {
            if (c == b || !liesInside(*c, *b)) continue;
            if (moveMembersAndDelete(c, b) == nullptr) return kOutOfMemory;
            c = head;
        }
    }
    return kSuccess;
}

int dropContainedBoxes(LayoutContext& context) {
    Outline* head = context.outlineLists[outlines];
    if (isEmptyList(head)) return kSuccess;
    for (Outline* block = head->next; block != head; block = block->next) {
        if (block->subOutlines == nullptr) continue;
        for (Outline* line = block->subOutlines->next; line != block->subOutlines; line = line->next) {
            dropBoxesInsideBoxes(line->subOutlines);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
