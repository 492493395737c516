// Reading order of the fields of a vertical area: right to left and top to
// bottom within a tier, tiers one after the other; between diagonal
// neighbours the separators between them decide. Fields that nothing stands
// above or below (a column over the whole height) are barriers no field
// moves across.
#include <algorithm>
#include <cstdint>

#include "fld.h"
#include "fld_attr.h"  // for isHorizontalDirection
#include "layout/layout_context.h"
#include "layout/reading_order/reading_order.h"
#include "layout/reading_order/reading_order_insertion.h"
#include "records/circular_list.h"  // for list::isEmpty
#include "records/layout_lists.h"   // for sortFldByRightDesc
#include "records/outline.h"
#include "records/status.h"

namespace ostrane {

namespace {

constexpr int kHorzWhiteSpace = workList5;
// Class of the horizontal separators that stand between fields.
constexpr std::int16_t kDividingClass = 1;

bool overlapsColumns(const Outline& s, const Fld& f) { return s.left <= f.right && f.left <= s.right; }
bool overlapsColumns(const Fld& a, const Fld& b) { return a.left <= b.right && b.left <= a.right; }
bool isHorizontalText(const Fld& f) { return f.attr.classCode == kClassText && isHorizontalDirection(f.attr.direction); }

// Copies of the horizontal ruled and white-space separators, y in order.
int gatherHorzSeparators(const LayoutContext& context, Outline** gathered) {
    for (const int id : {static_cast<int>(hSeparators), kHorzWhiteSpace}) {
        const Outline* list = context.outlineLists[id];
        if (list == nullptr) continue;
        for (const Outline* s = list->next; s != list; s = s->next) {
            Outline* copy = createOutline(gathered);
            if (copy == nullptr) return kOutOfMemory;
            copy->left = s->left;
            copy->right = s->right;
            copy->top = std::min(s->top, s->bottom);
            copy->bottom = std::max(s->top, s->bottom);
        }
    }
    return kSuccess;
}

bool isBarrier(const Fld& field, const Fld* fields, const Outline* separators) {
    if (separators != nullptr) {
        for (const Outline* s = separators->next; s != separators; s = s->next) {
            if (s->classCode == kDividingClass && overlapsColumns(*s, field)) return false;
        }
    }
    for (const Fld* other = fields->next; other != fields; other = other->next) {
        if (other == &field || other->left > field.right) continue;
        if (other->right < field.left) return true;
        return false;  // it overlaps the field's columns
    }
    return true;
}

}  // namespace

bool sharesMoreHeightThanWidth(const Fld& a, const Fld& b) {
    const std::int64_t commonWidth = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
    const std::int64_t commonHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
    const std::int64_t narrower = std::min(a.right - a.left, b.right - b.left) + 1;
    const std::int64_t shorter = std::min(a.bottom - a.top, b.bottom - b.top) + 1;
    return commonHeight * narrower > commonWidth * shorter;
}

void markDividingSeparators(const Fld* fields, Outline* separators) {
    if (separators == nullptr) return;
    setOutlineClass(separators, -1);
    if (list::isEmpty(fields)) return;
    for (Outline* s = separators->next; s != separators; s = s->next) {
        if (widthOf(*s) < heightOf(*s)) continue;
        bool above = false, below = false;
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            if (f->left > s->right) continue;
            if (f->right < s->left) break;
            if (f->bottom < s->top) {
                if (below) s->classCode = kDividingClass;
                above = true;
            } else {
                if (f->top <= s->bottom || above) s->classCode = kDividingClass;
                below = true;
            }
            if (s->classCode == kDividingClass) break;
        }
    }
}

int markBarrierFields(LayoutContext& context, Fld* fields) {
    Outline* separators = nullptr;
    if (gatherHorzSeparators(context, &separators) != kSuccess) {
        releaseOutlines(&separators);
        return kOutOfMemory;
    }
    markDividingSeparators(fields, separators);
    for (Fld* f = fields->next; f != fields; f = f->next) f->laidOut = isBarrier(*f, fields, separators) ? 1 : 0;
    releaseOutlines(&separators);
    return kSuccess;
}

int compareVerticalOrder(const Fld& a, const Fld& b, const LayoutContext& context) {
    constexpr int kAFirst = -1, kBFirst = 1;
    int h = 0, v = 0;
    if (a.bottom < b.top) {
        if (a.right >= b.left) return kAFirst;
        separatorStrength(LayoutRect{a.right, a.bottom, b.left, b.top}, context, &h, &v);
        return h < v ? kBFirst : kAFirst;
    }
    if (b.bottom < a.top) {
        if (b.right >= a.left) return kBFirst;
        separatorStrength(LayoutRect{b.right, b.bottom, a.left, a.top}, context, &h, &v);
        return h < v ? kAFirst : kBFirst;
    }
    if (!overlapsColumns(a, b)) {
        // Side by side: columns read from the right, but two pieces of one
        // line set across (a caption split at its wide space) from the left.
        const bool across = isHorizontalText(a) && isHorizontalText(b);
        return (a.left < b.left) == across ? kAFirst : kBFirst;
    }
    // The two overlap. Fields that share more of their height than of their
    // width stand side by side (a speck of a rule glued to one block may
    // reach into its neighbour's columns): the one further right goes first.
    // Otherwise one stands on the other: the upper one goes first.
    if (sharesMoreHeightThanWidth(a, b)) return a.left + a.right > b.left + b.right ? kAFirst : kBFirst;
    return a.top < b.top ? kAFirst : kBFirst;
}

int orderVerticalFields(Fld* fields, LayoutContext& context) {
    if (list::isEmpty(fields)) return kSuccess;
    sortFldByRightDesc(fields);
    if (markBarrierFields(context, fields) != kSuccess) return kOutOfMemory;
    insertInReadingOrder(fields, [&](const Fld& earlier, const Fld& later) {
        return compareVerticalOrder(earlier, later, context) > 0;
    });
    return kSuccess;
}

}  // namespace ostrane
