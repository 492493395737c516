// The layout engine's record for one rectangle on the page: a connected
// component, or a box a layout pass builds from several. Outline lists use
// the shared list form (circular, doubly linked, with a head).
#pragma once

#include "records/rect.h"  // for LayoutRect, widthOf, heightOf
#include <cstdint>

struct Fld;

struct Outline {
    Outline* prev;
    std::int32_t left, top, right, bottom;  // inclusive, full-resolution page pixels
    std::int16_t classCode;                 // -1 not classified; area kinds of the classifier
    std::int16_t mark;                      // tag of the current pass
    std::int32_t pixelCount;                // black pixels counted during extraction
    void* attached;                         // 4-byte block owned by the record, or null
    std::uint8_t flag;                      // pass-specific
    std::uint8_t lineMark;                  // ruby mark of a vertical line: 1 narrow, 2 ruby
    Outline* subOutlines;                   // owned outline list, or null
    Outline* next;
};

namespace ostrane {

// Area kinds of Outline::classCode, as the text-or-picture classifier gives
// them: text or picture, each plain or made of lines.
enum ClassifierKind : std::int16_t {
    kAreaKindText = 100,
    kAreaKindPicture = 101,
    kAreaKindTextLines = 103,
    kAreaKindPictureLines = 104,
};

inline bool isPictureKind(std::int16_t kind) { return kind == kAreaKindPicture || kind == kAreaKindPictureLines; }
inline bool isTextKind(std::int16_t kind) { return kind == kAreaKindText || kind == kAreaKindTextLines; }

// Rectangle of the outline removal operations, inclusive.
using OutlineRect = LayoutRect;

// Appends a new record (class -1), creating the head when *list is null; null when memory is short.
Outline* createOutline(Outline** list);
// Unlinks and releases the record with what it owns; returns its predecessor.
Outline* removeOutline(Outline* record);
// Creates an empty head when *list is null; kSuccess or kOutOfMemory.
int ensureOutlineList(Outline** list);
// Frees the list and leaves a fresh empty head (all zero but its links).
int resetOutlineList(Outline** list);
// Moves the records of *source, in order, directly after record; frees the source head.
int insertOutlineListAfter(Outline** source, Outline* record);
// Flat copy (rectangle, class, mark, pixelCount, flag) into a new list; *destination is set to null first.
int copyOutlineList(const Outline* source, Outline** destination);
void setOutlineClass(Outline* head, std::int16_t value);
void setOutlineMark(Outline* head, std::int16_t value);
// Removes records with another mark; frees the list when none is left. Returns the records left.
int keepMarkedOutlines(Outline** list, std::int16_t mark);
void removeOutlinesCenteredIn(const OutlineRect& rect, Outline* head);
void removeOutlinesOverlapping(const OutlineRect& rect, Outline* head);
void removeOutlinesInFldList(const Fld* fields, Outline* head);

// Stable insertion sorts; return the head.
Outline* sortOutlineByX(Outline* head);
Outline* sortOutlineByY(Outline* head);
Outline* sortOutlineByCenterX(Outline* head);
Outline* sortOutlineByCenterY(Outline* head);
// Array sorts; kSuccess, or kOutOfMemory with the list unchanged.
int qsortOutlineByXY(Outline* head);
int qsortOutlineByY(Outline* head);
int qsortOutlineByYX(Outline* head);
int sortOutlineList(Outline* head);  // right descending
int qsortOutlineByRightY(Outline* head);

// Records in a list; a null list counts 0.
int countOutlines(const Outline* head);
// Releases every record and the head, then nulls the pointer.
void releaseOutlines(Outline** list);
// Moves the source records to the end of the destination and releases the
// source head: 1, or -111 when the destination head cannot be made.
int appendOutlineList(Outline** source, Outline** destination);

}  // namespace ostrane
