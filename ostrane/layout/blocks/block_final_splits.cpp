// Blocks that two columns or two tiers of text ran into are cut apart at the
// white column or white row between them.
#include <cstdint>
#include <utility>

#include "records/circular_list.h"  // for list::unlink
#include "records/outline.h"        // for createOutline, removeOutline, qsortOutlineByY
#include "records/status.h"         // for kSuccess, kOutOfMemory
#include "layout/blocks/block_final_passes.h"
#include "layout/blocks/block_output_refit.h"  // for refitBlock, refitBlocks
#include "layout/layout_context.h"      // for LayoutContext
#include "layout/lines/layout_strings.h"      // for appendOutlineNode
#include "layout/lines/strings_area.h"        // for areaDpi, tenthsOfMillimetre, rectangle helpers

namespace ostrane {

namespace {

// Class word of a block already cut by the running pass.
constexpr std::int16_t kCut = 1;
// Blocks narrower than this are not cut at white columns (2 inches) nor at
// white rows (1.2 inches), 0.1 mm.
constexpr double kWideBlockTenths = 500;
constexpr double kTallBlockTenths = 300;
// Blocks with fewer lines are left whole.
constexpr int kMinLines = 4;
// Boxes at least this tall reaching into a white column are dropped, 0.1 mm.
constexpr double kTallBoxTenths = 8;
// White rows lower than this many line pitches cut nothing.
constexpr int kRowPitches = 3;

void setClassWords(Outline* blocks, std::int16_t value) {
    for (Outline* b = blocks->next; b != blocks; b = b->next) b->classCode = value;
}

bool mayCut(const Outline& block, std::int32_t minWidth) {
    return block.classCode != kCut && block.flag == 0 && widthOf(block) >= minWidth &&
           countOutlines(block.subOutlines) >= kMinLines;
}

// A new block at the end of the list with the mark and flag of the block it is cut from.
Outline* appendPiece(Outline* blocks, const Outline& from) {
    Outline* piece = createOutline(&blocks);
    if (piece == nullptr) return nullptr;
    piece->mark = from.mark;
    piece->flag = from.flag;
    piece->classCode = kCut;
    return piece;
}

// A new line at the end of the block's lines, with the kind and mark of `like`
// and an empty box list.
Outline* appendLine(Outline* block, const Outline& like) {
    Outline* line = createOutline(&block->subOutlines);
    if (line == nullptr) return nullptr;
    line->classCode = like.classCode;
    line->mark = like.mark;
    if (ensureOutlineList(&line->subOutlines) != kSuccess) return nullptr;
    return line;
}

// Moves a record to the end of a list that already has its head.
void moveTo(Outline* record, Outline* head) {
    list::unlink(record);
    appendOutlineNode(record, &head);
}

// The block's first `lead` lines, each as a new line with the old line's
// rectangle and boxes, become a block of their own.
int splitOffLeadLines(Outline* blocks, Outline* block, int lead) {
    Outline* piece = appendPiece(blocks, *block);
    if (piece == nullptr) return kOutOfMemory;
    Outline* lines = block->subOutlines;
    for (int n = 0; n < lead && !isEmptyList(lines); ++n) {
        Outline* old = lines->next;
        Outline* line = createOutline(&piece->subOutlines);
        if (line == nullptr) return kOutOfMemory;
        setRect(*line, rectOf(*old));
        line->classCode = old->classCode;
        line->mark = old->mark;
        line->subOutlines = old->subOutlines;
        old->subOutlines = nullptr;
        removeOutline(old);
    }
    refitBlock(piece);
    refitBlock(block);
    return kSuccess;
}

// The boxes of the block left of the gap move into a new block, line by line;
// the tall boxes reaching into the gap are dropped.
int cutAtGap(Outline* blocks, Outline* block, const Outline& gap, std::int32_t tallBox) {
    Outline* piece = appendPiece(blocks, *block);
    if (piece == nullptr) return kOutOfMemory;
    Outline* lines = block->subOutlines;
    for (Outline* line = lines->next; line != lines; line = line->next) {
        Outline* boxes = line->subOutlines;
        if (boxes == nullptr) continue;
        Outline* target = nullptr;
        for (Outline* box = boxes->next; box != boxes; box = box->next) {
            if (box->right >= gap.left) continue;
            if (target == nullptr && (target = appendLine(piece, *line)) == nullptr) return kOutOfMemory;
            Outline* previous = box->prev;
            moveTo(box, target->subOutlines);
            box = previous;
        }
        for (Outline* box = boxes->next; box != boxes; box = box->next) {
            if (heightOf(*box) >= tallBox && gap.left < box->right && box->left < gap.right) box = removeOutline(box);
        }
    }
    return kSuccess;
}

// The pass's frame: class words cleared and the blocks refitted before, then
// cut(block, next) for every block, then refit, sort and clear again.
template <class Cut>
int runSplitPass(Outline* blocks, Cut cut) {
    if (isEmptyList(blocks)) return kSuccess;
    setClassWords(blocks, 0);
    refitBlocks(blocks);
    // Blocks appended by a cut carry the cut mark, so the walk passes over them.
    for (Outline* block = blocks->next; block != blocks;) {
        Outline* next = block->next;
        if (const int result = cut(block); result != kSuccess) return result;
        block = next;
    }
    refitBlocks(blocks);
    if (qsortOutlineByY(blocks) != kSuccess) return kOutOfMemory;
    setClassWords(blocks, 0);
    return kSuccess;
}

// Of two overlapping gaps of the two lists the narrower goes (the one of
// `first` when they are as wide).
void keepWiderOfOverlapping(Outline* first, Outline* second) {
    for (Outline* g = first->next; g != first; g = g->next) {
        for (Outline* h = second->next; h != second; h = h->next) {
            if (!overlaps(rectOf(*g), *h)) continue;
            if (widthOf(*g) < widthOf(*h)) {
                g = removeOutline(g);
                break;
            }
            h = removeOutline(h);
        }
    }
}

// Keeps the gaps that contain the x.
void keepGapsAt(Outline* gaps, std::int32_t x) {
    for (Outline* g = gaps->next; g != gaps; g = g->next) {
        if (g->left > x || g->right < x) g = removeOutline(g);
    }
}

// Which gaps cut the block, and how many of its lines to set apart first:
// the gaps of all lines, or those without the first line (a heading across
// the columns), or those without two lines that run through the block's middle.
int chooseColumnGaps(Outline** gaps, int* lead, const Outline& block, const LayoutContext& context) {
    Outline* all = nullptr;
    Outline* belowFirst = nullptr;
    int result = findBlockColumnGaps(&all, block, context, 0);
    if (result == kSuccess) result = findBlockColumnGaps(&belowFirst, block, context, 1);
    if (result == kSuccess) {
        if (!isEmptyList(all) && !isEmptyList(belowFirst)) keepWiderOfOverlapping(all, belowFirst);
        if (!isEmptyList(all)) {
            std::swap(*gaps, all);
            *lead = 0;
        } else if (!isEmptyList(belowFirst)) {
            std::swap(*gaps, belowFirst);
            *lead = 1;
        } else {
            result = findBlockColumnGaps(gaps, block, context, 2);
            if (result == kSuccess && *gaps != nullptr) keepGapsAt(*gaps, (block.left + block.right) / 2);
            *lead = 2;
        }
    }
    releaseOutlines(&all);
    releaseOutlines(&belowFirst);
    return result;
}

}  // namespace

int splitBlockAtGaps(Outline* blocks, Outline* block, const Outline* gaps, int lead, const LayoutContext& context) {
    if (isEmptyList(gaps) || block->subOutlines == nullptr) return kSuccess;
    block->classCode = kCut;
    if (lead > 0) {
        if (const int result = splitOffLeadLines(blocks, block, lead); result != kSuccess) return result;
    }
    const std::int32_t tallBox = tenthsOfMillimetre(areaDpi(context), kTallBoxTenths);
    for (const Outline* gap = gaps->next; gap != gaps; gap = gap->next) {
        if (const int result = cutAtGap(blocks, block, *gap, tallBox); result != kSuccess) return result;
    }
    return refitBlocks(blocks);
}

int splitBlockAtRows(Outline* blocks, Outline* block, const Outline* rows) {
    if (isEmptyList(rows) || block->subOutlines == nullptr) return kSuccess;
    Outline* lines = block->subOutlines;
    auto takeLinesAbove = [&](bool all, std::int32_t y) {
        Outline* piece = appendPiece(blocks, *block);
        if (piece == nullptr || ensureOutlineList(&piece->subOutlines) != kSuccess) return kOutOfMemory;
        while (!isEmptyList(lines) && (all || lines->next->top <= y)) moveTo(lines->next, piece->subOutlines);
        return kSuccess;
    };
    for (const Outline* row = rows->next; row != rows; row = row->next) {
        if (const int result = takeLinesAbove(false, (row->top + row->bottom) / 2); result != kSuccess) return result;
    }
    return takeLinesAbove(true, 0);
}

int splitWideBlocks(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const std::int32_t minWidth = tenthsOfMillimetre(areaDpi(context), kWideBlockTenths);
    return runSplitPass(blocks, [&](Outline* block) -> int {
        if (!mayCut(*block, minWidth)) return kSuccess;
        Outline* gaps = nullptr;
        int lead = 0;
        int result = chooseColumnGaps(&gaps, &lead, *block, context);
        if (result == kSuccess && !isEmptyList(gaps)) {
            block->classCode = kCut;
            result = splitBlockAtGaps(blocks, block, gaps, lead, context);
        }
        releaseOutlines(&gaps);
        return result;
    });
}

int splitTallBlocks(LayoutContext& context) {
    Outline* blocks = context.outlineLists[outlines];
    const std::int32_t minWidth = tenthsOfMillimetre(areaDpi(context), kTallBlockTenths);
    const std::int64_t minRow = std::int64_t{kRowPitches} * (context.lineSpacing + context.lineHeight);
    return runSplitPass(blocks, [&](Outline* block) -> int {
        if (!mayCut(*block, minWidth)) return kSuccess;
        Outline* rows = nullptr;
        int result = whiteRowsForTierSplit(&rows, *block, context, 0);
        if (result == kSuccess && rows != nullptr) {
            for (Outline* r = rows->next; r != rows; r = r->next) {
                if (heightOf(*r) < minRow) r = removeOutline(r);
            }
        }
        if (result == kSuccess && !isEmptyList(rows)) {
            block->classCode = kCut;
            result = splitBlockAtRows(blocks, block, rows);
            if (result == kSuccess) removeOutline(block);
        }
        releaseOutlines(&rows);
        return result;
    });
}

}  // namespace ostrane
