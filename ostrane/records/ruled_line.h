// Ruled lines as straight segments: the segment record, the page's pair of
// lists and the list operations every ruled-line step uses. Unlike the other
// records, a segment keeps its next link first and its previous link last.
#pragma once

#include <cstdint>

struct RuledLineSegment {
    RuledLineSegment* next;
    std::int32_t x1, x2, y1, y2;  // end points (x1, y1) and (x2, y2), page pixels
    std::uint16_t kind;           // 0 found in the image, 1 auxiliary or void line, others from the program
    std::int16_t mark;            // non-zero: the line counts as a separator
    RuledLineSegment* prev;
};

struct RuledLineSet {
    RuledLineSegment* horizontal;
    RuledLineSegment* vertical;
};

namespace ostrane {

// Appends a zero-filled segment, creating the head when *list is null; null when memory is short.
RuledLineSegment* createRuledLine(RuledLineSegment** list);
// Unlinks and frees the segment; returns its predecessor.
RuledLineSegment* removeRuledLine(RuledLineSegment* segment);
// Frees every segment and the head, nulls the pointer; 0 for a null pointer, else 1.
int freeRuledLineList(RuledLineSegment** list);
int countRuledLines(const RuledLineSegment* head);
// Moves every segment of *source to the end of *destination (created when missing).
int appendRuledLineList(RuledLineSegment** source, RuledLineSegment** destination);
void offsetRuledLineSet(RuledLineSet& set, std::int32_t dx, std::int32_t dy);
void removeShortHorizontalRuledLines(RuledLineSegment* head, std::int32_t minLength);
void removeShortVerticalRuledLines(RuledLineSegment* head, std::int32_t minLength);
void removeSlantedRuledLines(RuledLineSet& set, double degrees);
int cutHorizontalRuledLinesAtRect(RuledLineSegment** list, std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom);
int cutVerticalRuledLinesAtRect(RuledLineSet& set, std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom);

// Normalise (horizontal x1 <= x2, vertical y1 <= y2, swapping end points as pairs), then sort.
void sortHorizontalRuledLines(RuledLineSegment* head);
void sortVerticalRuledLines(RuledLineSegment* head);
int sortHorizontalRuledLinesByX(RuledLineSegment* head);
int sortVerticalRuledLinesByMidY(RuledLineSegment* head);
int sortVerticalRuledLinesByTop(RuledLineSegment* head);
// No normalisation.
int sortRuledLinesByYSum(RuledLineSegment* head);

}  // namespace ostrane
