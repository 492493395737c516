// The strength of the separators between two fields and the barriers of a
// horizontal area: blocks nothing stands beside.
#include <algorithm>

#include "records/circular_list.h"  // for list::isEmpty
#include "records/outline.h"
#include "records/status.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout/reading_order/reading_order.h"
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH, segmentMeetsRectV

namespace ostrane {

namespace {

constexpr int kHorzWhiteSpace = workList5;
constexpr int kVertWhiteSpace = workList6;
// White-space separators weigh 70 % of a ruled separator of the same overlap.
constexpr double kWhiteSpaceWeight = 0.7;
// Separation below this percentage counts as none.
constexpr int kMinSeparationPercent = 10;
// Class of the vertical separators that stand between blocks.
constexpr std::int16_t kSeparatingClass = 1;

int overlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0) + 1; }

bool meets(const Outline& s, const LayoutRect& g) {
    return s.left <= g.right && g.left <= s.right && s.top <= g.bottom && g.top <= s.bottom;
}

// Horizontal white-space separators raise h; a virtual one is a full barrier.
void whiteSpaceStrength(const Outline* list, const LayoutRect& g, bool horizontal, int* strength, int* other) {
    if (list == nullptr) return;
    const int extent = horizontal ? widthOf(g) : heightOf(g);
    for (const Outline* s = list->next; s != list; s = s->next) {
        if (!meets(*s, g)) continue;
        if (s->classCode == kVirtualSeparatorClass) {
            *strength = 100;
            *other = 0;
            return;
        }
        const int covered =
            horizontal ? overlap(s->left, s->right, g.left, g.right) : overlap(s->top, s->bottom, g.top, g.bottom);
        *strength = std::max(*strength, static_cast<int>(covered * 100 * kWhiteSpaceWeight / extent));
    }
}

// A horizontal rule divides two blocks only when both stand within its width,
// one above it and one below: it spans the whole gap between their facing
// edges. A rule set in one column (a pull quote's, a caption's) divides that
// column alone, not the blocks of the columns beside it.
bool spansGap(const Outline& s, const LayoutRect& g) { return s.left <= g.left && g.right <= s.right; }

bool anySeparators(const LayoutContext& context) {
    return context.outlineLists[hSeparators] != nullptr || context.outlineLists[vSeparators] != nullptr ||
           context.outlineLists[kHorzWhiteSpace] != nullptr || context.outlineLists[kVertWhiteSpace] != nullptr;
}

bool overlapsRows(const Fld& a, const Fld& b) { return a.top <= b.bottom && b.top <= a.bottom; }
bool overlapsRows(const Outline& s, const Fld& b) { return s.top <= b.bottom && b.top <= s.bottom; }
bool overlapsColumns(const Outline& s, const Fld& b) { return s.left <= b.right && b.left <= s.right; }

bool isBarrier(const Fld& block, const Fld* blocks, const Outline* separators) {
    if (separators != nullptr) {
        for (const Outline* s = separators->next; s != separators; s = s->next) {
            if (s->classCode == kSeparatingClass && overlapsRows(*s, block)) return false;
        }
    }
    for (const Fld* other = blocks->next; other != blocks && other->top <= block.bottom; other = other->next) {
        if (other != &block && overlapsRows(*other, block)) return false;
    }
    return true;
}

// Copies of the vertical ruled and white-space separators, class -1.
int gatherVertSeparators(const LayoutContext& context, Outline** gathered) {
    for (const int id : {static_cast<int>(vSeparators), kVertWhiteSpace}) {
        const Outline* list = context.outlineLists[id];
        if (list == nullptr) continue;
        for (const Outline* s = list->next; s != list; s = s->next) {
            Outline* copy = createOutline(gathered);
            if (copy == nullptr) return kOutOfMemory;
            copy->left = s->left;
            copy->top = s->top;
            copy->right = s->right;
            copy->bottom = s->bottom;
            copy->classCode = -1;
        }
    }
    return kSuccess;
}

}  // namespace

void separatorStrength(const LayoutRect& g, const LayoutContext& context, int* h, int* v) {
    *h = 0;
    *v = 0;
    if (!anySeparators(context)) return;
    whiteSpaceStrength(context.outlineLists[kHorzWhiteSpace], g, true, h, v);
    whiteSpaceStrength(context.outlineLists[kVertWhiteSpace], g, false, v, h);
    const int gw = widthOf(g);
    const int gh = heightOf(g);
    if (const Outline* list = context.outlineLists[hSeparators]) {
        for (const Outline* s = list->next; s != list; s = s->next) {
            const int contact = segmentMeetsRectH(s->left, s->top, s->right, s->bottom, g);
            if (contact == kRectAboveSegment) break;
            if (!spansGap(*s, g)) continue;
            if (contact == 1) *h = std::max(*h, overlap(s->left, s->right, g.left, g.right) * 100 / gw);
        }
    }
    if (const Outline* list = context.outlineLists[vSeparators]) {
        for (const Outline* s = list->next; s != list; s = s->next) {
            const int contact = segmentMeetsRectV(s->left, s->top, s->right, s->bottom, g);
            if (contact == kRectLeftOfSegment) break;
            if (contact == 1) *v = std::max(*v, overlap(s->top, s->bottom, g.top, g.bottom) * 100 / gh);
        }
    }
    if (*h < kMinSeparationPercent) *h = 0;
    if (*v < kMinSeparationPercent) *v = 0;
}

void classifyVertSeparators(const Fld* blocks, Outline* separators) {
    if (separators == nullptr) return;
    for (Outline* s = separators->next; s != separators; s = s->next) {
        s->classCode = -1;
        if (s->bottom - s->top < s->right - s->left || list::isEmpty(blocks)) continue;
        bool left = false;
        bool right = false;
        for (const Fld* b = blocks->next; b != blocks && b->top <= s->bottom; b = b->next) {
            if (b->bottom < s->top) continue;
            if (overlapsColumns(*s, *b)) {
                s->classCode = kSeparatingClass;
                break;
            }
            (b->right < s->left ? left : right) = true;
            if (left && right) {
                s->classCode = kSeparatingClass;
                break;
            }
        }
    }
}

int markOrderBarriers(LayoutContext& context, Fld* blocks) {
    Outline* separators = nullptr;
    if (gatherVertSeparators(context, &separators) != kSuccess) {
        releaseOutlines(&separators);
        return kOutOfMemory;
    }
    classifyVertSeparators(blocks, separators);
    for (Fld* b = blocks->next; b != blocks; b = b->next) b->laidOut = isBarrier(*b, blocks, separators) ? 1 : 0;
    releaseOutlines(&separators);
    return kSuccess;
}

}  // namespace ostrane
