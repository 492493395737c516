/*
 * Cuts ruled lines where they cross a rectangle, so that the part inside disappears. Each segment
 * is shortened at one side, removed, or split in two, with the new end point placed on the line's
 * slope; the list is sorted again at the end. The vertical version does the same with x and y
 * exchanged.
 */
#include <cstdint>

#include "records/ruled_line.h"
#include "records/status.h"

namespace ostrane {

namespace {

std::int32_t truncated(double v) { return static_cast<std::int32_t>(v); }

// Appends the far piece of a segment the rectangle crosses; it counts as a
// separator like every piece cut from a detected line.
bool appendPiece(RuledLineSegment** list, const RuledLineSegment& from, std::int32_t x1, std::int32_t y1) {
    RuledLineSegment* piece = createRuledLine(list);
    if (piece == nullptr) return false;
    piece->x1 = x1;
    piece->y1 = y1;
    piece->x2 = from.x2;
    piece->y2 = from.y2;
    piece->kind = from.kind;
    piece->mark = 1;
    return true;
}

}  // namespace

int cutHorizontalRuledLinesAtRect(RuledLineSegment** list, std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) {
    if (list == nullptr || *list == nullptr) return kNothingDone;
    RuledLineSegment* head = *list;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        // Segments clear of the rectangle are skipped, and so are those with x1 == x2, which would
        // divide by zero below. The tests rely on x1 <= x2.
        if (s->x1 == s->x2 || s->y2 <= top || s->y1 >= bottom || s->x2 < left || s->x1 > right) continue;
        const double m = static_cast<double>(s->y2 - s->y1) / (s->x2 - s->x1);
        const bool startInside = left < s->x1 && s->x1 < right;
        const bool endInside = left < s->x2 && s->x2 < right;
        if (s->x1 < left && endInside) {
            s->y2 = truncated(s->y1 + m * (left - s->x1));
            s->x2 = left;
        } else if (startInside && s->x2 > right) {
            // y1 has to be worked out while x1 still holds the old start.
            s->y1 = truncated(0.5 + s->y1 + m * (right - s->x1));
            s->x1 = right;
        } else if (startInside && endInside) {
            s = removeRuledLine(s);
        } else if (s->x1 < left && s->x2 > right) {
            // The copy keeps the far end, which the next lines overwrite in s. For
            // (0,100)-(100,110) cut from 40 to 60, s ends at (40,104) and the new piece runs from
            // (60,106) to (100,110).
            const RuledLineSegment whole = *s;
            s->y2 = truncated(0.5 + whole.y1 + m * (left - whole.x1));
            s->x2 = left;
            // The piece joins the end of the list, so this loop meets it later. Its x1 equals
            // right, which is neither inside nor left of the rectangle, and it passes unchanged.
            if (!appendPiece(list, whole, right, truncated(whole.y1 + m * (right - whole.x1) + 0.5))) {
                return kOutOfMemory;
            }
        }
    }
    // Sorting waits until the walk is over, since reordering would disturb it; an early return for
    // lack of memory leaves the list partly cut and unsorted.
    sortHorizontalRuledLines(head);
    return kSuccess;
}

int cutVerticalRuledLinesAtRect(RuledLineSet& set, std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) {
    if (set.vertical == nullptr) return kNothingDone;
    RuledLineSegment* head = set.vertical;
    for (RuledLineSegment* s = head->next; s != head; s = s->next) {
        if (s->y1 == s->y2 || s->x2 <= left || s->x1 >= right || s->y2 < top || s->y1 > bottom) continue;
        const double m = static_cast<double>(s->x2 - s->x1) / (s->y2 - s->y1);
        const bool startInside = top < s->y1 && s->y1 < bottom;
        const bool endInside = top < s->y2 && s->y2 < bottom;
        if (s->y1 < top && endInside) {
            s->x2 = truncated(s->x1 + m * (top - s->y1));
            s->y2 = top;
        } else if (startInside && s->y2 > bottom) {
            s->x1 = truncated(s->x1 + m * (bottom - s->y1));
            s->y1 = bottom;
        } else if (startInside && endInside) {
            // removeRuledLine returns the predecessor, from which the loop goes on to the next
            // segment.
            s = removeRuledLine(s);
        } else if (s->y1 < top && s->y2 > bottom) {
            const RuledLineSegment whole = *s;
            // The fraction is dropped: (100,0)-(103,100) cut at top 50 gives x 101.5, stored as
            // 101.
            s->x2 = truncated(whole.x1 + m * (top - whole.y1));
            s->y2 = top;
            if (!appendPiece(&set.vertical, whole, truncated(whole.x1 + m * (bottom - whole.y1)), bottom)) {
                return kOutOfMemory;
            }
        }
    }
    sortVerticalRuledLines(head);
    return kSuccess;
}

}  // namespace ostrane
