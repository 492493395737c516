/*
 * Works from the boxes upwards: a line is shrunk to its boxes or deleted before its block is
 * measured, so a block's rectangle never takes in a line that is about to go.
 */
#include "layout/blocks/block_output_refit.h"

#include <algorithm>
#include <limits>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

bool hasMembers(const Outline* record) { return !list::isEmpty(record->subOutlines); }

}  // namespace

int fitBoxToMembers(Outline* record) {
    // These starting values let the first member set the edges: boxes (10, 20, 30, 40) and (25,
    // 15, 50, 35) give (10, 15, 50, 40).
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    record->left = record->top = kLargest;
    record->right = record->bottom = 0;
    const Outline* head = record->subOutlines;
    if (head == nullptr) return kSuccess;
    for (const Outline* m = head->next; m != head; m = m->next) {
        record->left = std::min(record->left, m->left);
        record->top = std::min(record->top, m->top);
        record->right = std::max(record->right, m->right);
        record->bottom = std::max(record->bottom, m->bottom);
    }
    return kSuccess;
}

int refitBlock(Outline* block) {
    Outline* lines = block->subOutlines;
    if (lines != nullptr) {
        for (Outline* line = lines->next; line != lines; line = line->next) {
            if (hasMembers(line)) {
                fitBoxToMembers(line);
            } else {
                // The loop steps on through line->next, so line must take the record removeOutline
                // returns instead of keeping the deleted one.
                line = removeOutline(line);
            }
        }
    }
    return fitBoxToMembers(block);
}

int refitBlocks(Outline* blocks) {
    if (blocks == nullptr) return kSuccess;
    for (Outline* block = blocks->next; block != blocks; block = block->next) {
        if (hasMembers(block)) {
            refitBlock(block);
        } else {
            block = removeOutline(block);
        }
    }
    return kSuccess;
}

}  // namespace ostrane
