/*
 * Merges picture candidates into the context's outline list in one pass over pictureList. Each
 * candidate is tested for size first, then compared with the outlines already there. A match takes
 * the class and mark but keeps its own rectangle and pixelCount; without a match a new record is
 * made. The list is read afresh for each candidate, so a copy made for one picture can serve as
 * the match of a later one.
 */
#include "layout/components/outline_extract_pictures.h"

#include <cstdlib>

#include "records/outline.h"
#include "records/status.h"
#include "layout/image/bitimage.h"
#include "layout/layout_context.h"

namespace ostrane {

namespace {

// Minimum picture size in characters across and along the writing direction.
constexpr int kPictureLengthInChars = 15;
constexpr int kPictureDepthInChars = 2;

// With characters 20 wide and 24 high, horizontal writing asks for 300 x 48 pixels and the other
// directions for 40 x 360.
bool largeEnough(const Outline& p, const LayoutContext& context) {
    const int width = widthOf(p);
    const int height = heightOf(p);
    const bool horizontal = isHorizontalDirection(context.attr.direction);
    if (horizontal) {
        return width >= kPictureLengthInChars * context.charWidth && height >= kPictureDepthInChars * context.charHeight;
    }
    return width >= kPictureDepthInChars * context.charWidth && height >= kPictureLengthInChars * context.charHeight;
}

// The comparison is strict: at tol 16, edges 15 apart agree and edges 16 apart do not; a tol of 0
// matches nothing.
bool sameBox(const Outline& a, const Outline& b, int tol) {
    return std::abs(a.left - b.left) < tol && std::abs(a.top - b.top) < tol && std::abs(a.right - b.right) < tol &&
           std::abs(a.bottom - b.bottom) < tol;
}

// The outline of the first list that already stands for the picture, or null.
Outline* matchingOutline(Outline* head, const Outline& picture, int tol) {
    if (head == nullptr) return nullptr;
    for (Outline* q = head->next; q != head; q = q->next) {
        if (q->top >= picture.top + 2 * tol) break;
        if (sameBox(*q, picture, tol)) return q;
    }
    return nullptr;
}

}  // namespace

int mergePictureOutlines(Outline* pictureList, LayoutContext& context) {
    if (pictureList == nullptr) return kSuccess;
    // Comes to 4 % of the resolution, cut to a whole number: 300 dpi gives 12.
    const int tol = static_cast<int>(pageResolution(context.image) * 10 * 4 / 100.0 / 10);
    Outline** first = &context.outlineLists[outlines];
    for (Outline* p = pictureList->next; p != pictureList; p = p->next) {
        if (!largeEnough(*p, context)) {
            p = removeOutline(p);
            continue;
        }
        if (Outline* q = matchingOutline(*first, *p, tol)) {
            q->classCode = p->classCode;
            q->mark = p->mark;
            p = removeOutline(p);
            continue;
        }
        Outline* copy = createOutline(first);
        if (copy == nullptr) return kOutOfMemory;
        copy->left = p->left;
        copy->top = p->top;
        copy->right = p->right;
        copy->bottom = p->bottom;
        copy->classCode = p->classCode;
        copy->mark = p->mark;
        copy->pixelCount = p->pixelCount;
    }
    return kSuccess;
}

}  // namespace ostrane
