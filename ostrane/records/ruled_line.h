// Ruled lines as straight segments: the segment record, the page's pair of
// lists and the list operations every ruled-line step uses. Unlike the other
// records, a segment keeps its next link first and its previous link last.
#pragma once

#include <cstdint>

struct KeisenSegment {
    KeisenSegment* next;
    std::int32_t x1, x2, y1, y2;  // end points (x1, y1) and (x2, y2), page pixels
    std::uint16_t kind;           // 0 found in the image, 1 auxiliary or void line, others from the program
    std::int16_t mark;            // non-zero: the line counts as a separator
    KeisenSegment* prev;
};

struct KeisenSet {
    KeisenSegment* horizontal;
    KeisenSegment* vertical;
};

namespace ostrane {

// Appends a zero-filled segment, creating the head when *list is null; null when memory is short.
KeisenSegment* createKeisen(KeisenSegment** list);
// Unlinks and frees the segment; returns its predecessor.
KeisenSegment* removeKeisen(KeisenSegment* segment);
// Frees every segment and the head, nulls the pointer; 0 for a null pointer, else 1.
int freeKeisenList(KeisenSegment** list);
int numberOfKeisen(const KeisenSegment* head);
// Moves every segment of *source to the end of *destination (created when missing).
int appendKeisenList(KeisenSegment** source, KeisenSegment** destination);
void offsetKeisenSet(KeisenSet& set, std::int32_t dx, std::int32_t dy);
void removeShortHorizontalKeisen(KeisenSegment* head, std::int32_t minLength);
void removeShortVerticalKeisen(KeisenSegment* head, std::int32_t minLength);
void removeSlantedKeisen(KeisenSet& set, double degrees);
int cutHorizontalKeisenAtRect(KeisenSegment** list, std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom);
int cutVerticalKeisenAtRect(KeisenSet& set, std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom);

// Normalise (horizontal x1 <= x2, vertical y1 <= y2, swapping end points as pairs), then sort.
void sortHorizontalKeisen(KeisenSegment* head);
void sortVerticalKeisen(KeisenSegment* head);
int sortHorizontalKeisenByX(KeisenSegment* head);
int sortVerticalKeisenByMidY(KeisenSegment* head);
int sortVerticalKeisenByTop(KeisenSegment* head);
// No normalisation.
int sortKeisenByYSum(KeisenSegment* head);

}  // namespace ostrane
