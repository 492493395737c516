#include "recognition/hseg_context.h"

#include "recg.h"
#include "recognition/hseg_rules.h"
#include "recognition/recog_cache.h"  // for recognizeBoxCached, recognizeUnion

namespace ostrane {

void clearStaleMarks(Recg* head) {
    if (head == nullptr) return;
    for (Recg* box = head->next; box != head; box = box->next)
        if (box->segMark >= kSegStaleMarkFrom) box->segMark = kSegUndecided;
}

int readBox(SegLine& seg, Recg* box) { return recognizeBoxCached(seg.image, box, &recogCache(), seg.line, seg.mode); }

int readUnion(SegLine& seg, const Recg* a, const Recg* b, Recg* out) {
    *out = Recg{};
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
