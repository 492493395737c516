/*
 * Gives the segmentation steps their shared tools: mark cleanup, union rectangles, a size test
 * that can spare an engine call, and readings of a box, a union or a free rectangle. The readings
 * all pass on the line and mode held in SegLine, so callers supply only geometry.
 */
#include "recognition/hseg_context.h"

#include <algorithm>

#include "recg.h"
#include "records/status.h"  // for kOutOfMemory
#include "recognition/box_helpers.h"  // for shrinkToBlackRows, shrinkToBlackColumns
#include "recognition/hseg_rules.h"
#include "recognition/recog_cache.h"  // for recognizeBoxCached, recognizeUnion

namespace ostrane {

void clearStaleMarks(Recg* head) {
    if (head == nullptr) return;
    // The list is a ring closed by head, which carries no mark to clear.
    for (Recg* box = head->next; box != head; box = box->next)
        if (box->segMark >= kSegStaleMarkFrom) box->segMark = kSegUndecided;
}

LayoutRect unionOf(const Recg* a, const Recg* b) {
    return {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
}

bool exceedsEveryCell(const SegLine& seg, const LayoutRect& rect, int tolerance, SizeRule rule) {
    // The rules skip an axis whose measure is not known.
    auto larger = [tolerance](int size, int cell) { return cell > 0 && size * 100 > cell * (100 + tolerance); };
    // With a cell of 40 and tolerance 20, size 48 passes (4800 > 4800 is false) and 49 fails.
    // Under Both, one axis too large is enough.
    return (rule != SizeRule::Height && larger(widthOf(rect), seg.charWidth())) ||
           (rule != SizeRule::Width && larger(heightOf(rect), seg.charHeight()));
}

int passOverPiece(const SegLine& seg, const LayoutRect& rect, PieceShrink shrink, int mode) {
    std::int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    // Narrows the copy r, so the caller's rect stays as it was; on failure nothing is recorded.
    const int shrunk = shrink == PieceShrink::Rows ? shrinkToBlackRows(r, seg.image) : shrinkToBlackColumns(r, seg.image);
    if (shrunk == kOutOfMemory) return kOutOfMemory;
    notePassedOver({r[0], r[1], r[2], r[3]}, mode);
    return 1;
}

int readBox(SegLine& seg, Recg* box) { return recognizeBoxCached(seg.image, box, &recogCache(), seg.line, seg.mode); }

int readUnion(SegLine& seg, const Recg* a, const Recg* b, Recg* out) {
    *out = Recg{};
    // Taken after out is cleared, so out must be neither a nor b.
    const std::int32_t ra[4] = {a->left, a->top, a->right, a->bottom};
    const std::int32_t rb[4] = {b->left, b->top, b->right, b->bottom};
    return recognizeUnion(ra, rb, out, seg.image, seg.line, seg.mode);
}

int readRect(SegLine& seg, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Recg* out) {
    *out = Recg{};
    out->left = left;
    out->top = top;
    out->right = right;
    out->bottom = bottom;
    return readBox(seg, out);
}

}  // namespace ostrane
