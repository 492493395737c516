// Components that lie on ruled lines: marked for the segment filters, or
// removed as fragments of long separators.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "records/circular_list.h"  // for list::unlink
#include "records/ruled_line.h"         // for RuledLineSegment
#include "records/outline.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/components/outline_filters.h"
#include "layout/resolution_scale.h"           // for millimetresToPixels
#include "layout/lines/strings_area.h"               // for areaDpi, tenthsOfMillimetre, widthOf, heightOf
#include "layout/lines/strings_separator_contact.h"  // for segmentMeetsRectH, segmentMeetsRectV

namespace ostrane {

namespace {

// Class of a component a ruled line runs through.
constexpr std::int16_t kOnSegmentClass = 1;
// Slack added across a component before the segment test, tenths of a millimetre.
constexpr int kSegmentSlackTenths = 3;
// Separators at least this long carry fragments worth removing, millimetres.
constexpr int kFragmentSeparatorMm = 15;

LayoutRect widened(const Outline& r, int dx, int dy) { return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy}; }

// Flat: at least twice as long as thick, counting the shared pixel once.
bool isFlat(int length, int thickness) { return length >= 2 * (thickness - 1) + 2; }

// Removes the records that `candidate` accepts and whose box, widened by dx
// and dy, the separator meets by `meets`.
template <class Meets, class Candidate>
void removeOnSeparator(Outline* head, const Outline& separator, int dx, int dy, Meets meets, Candidate candidate) {
    if (head == nullptr) return;
    for (Outline* c = head->next; c != head; c = c->next) {
        if (!candidate(*c)) continue;
        if (meets(separator.left, separator.top, separator.right, separator.bottom, widened(*c, dx, dy)) == 1) {
            c = removeOutline(c);
        }
    }
}

}  // namespace

int markOutlinesOnSegmentH(const RuledLineSegment& segment, LayoutContext& context, int widthLimit) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return 1;
    const int slack = tenthsOfMillimetre(areaDpi(context), kSegmentSlackTenths);
    for (Outline* c = head->next; c != head;) {
        Outline* following = c->next;
        if (widthOf(*c) <= widthLimit) {
            const int contact =
                segmentMeetsRectH(segment.x1, segment.y1, segment.x2, segment.y2, widened(*c, slack, 0));
            if (contact == kRectBelowSegment) break;
            if (contact == 1) {
                c->classCode = kOnSegmentClass;
                list::unlink(c);
            }
        }
        c = following;
    }
    return 1;
}

int markOutlinesOnSegmentV(const RuledLineSegment& segment, LayoutContext& context, int heightLimit) {
    Outline* head = context.outlineLists[outlines];
    if (head == nullptr) return 1;
    const int slack = tenthsOfMillimetre(areaDpi(context), kSegmentSlackTenths);
    const int lowerEnd = std::max(segment.y1, segment.y2);
    for (Outline* c = head->next; c != head;) {
        Outline* following = c->next;
        if (heightOf(*c) <= heightLimit) {
            const LayoutRect box = widened(*c, 0, slack);
            // Components come by top: none from here on reaches up to the segment.
            if (lowerEnd < box.top) break;
            if (segmentMeetsRectV(segment.x1, segment.y1, segment.x2, segment.y2, box) == 1) {
                c->classCode = kOnSegmentClass;
                list::unlink(c);
            }
        }
        c = following;
    }
    return 1;
}

int removeFragmentsOnSeparators(LayoutContext& context) {
    const int minLength = millimetresToPixels(areaDpi(context), kFragmentSeparatorMm);
    Outline* components = context.outlineLists[outlines];
    Outline* small = context.outlineLists[smallOutlines];
    auto any = [](const Outline&) { return true; };

    if (Outline* hs = context.outlineLists[hSeparators]; hs != nullptr) {
        const int margin = layoutThresholds[sepFragmentMarginH];
        const int maxHeight = layoutThresholds[sepFragmentMaxHeightH];
        auto flatPiece = [&](const Outline& c) { return heightOf(c) <= maxHeight && isFlat(widthOf(c), heightOf(c)); };
        for (const Outline* s = hs->next; s != hs; s = s->next) {
            if (s->mark != 0 || std::abs(s->right - s->left) + 1 < minLength) continue;
            removeOnSeparator(components, *s, 0, margin, segmentMeetsRectH, flatPiece);
            removeOnSeparator(small, *s, 0, margin, segmentMeetsRectH, any);
        }
    }
    if (Outline* vs = context.outlineLists[vSeparators]; vs != nullptr) {
        const int margin = layoutThresholds[sepFragmentMarginV];
        const int maxWidth = layoutThresholds[sepFragmentMaxWidthV];
        auto uprightPiece = [&](const Outline& c) { return widthOf(c) <= maxWidth && isFlat(heightOf(c), widthOf(c)); };
        for (const Outline* s = vs->next; s != vs; s = s->next) {
            if (s->mark != 0 || std::abs(s->bottom - s->top) + 1 < minLength) continue;
            removeOnSeparator(components, *s, margin, 0, segmentMeetsRectV, uprightPiece);
            removeOnSeparator(small, *s, margin, 0, segmentMeetsRectV, any);
        }
    }
    return 1;
}

}  // namespace ostrane
