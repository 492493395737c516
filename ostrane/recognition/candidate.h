// Operations on the box list of one text line that the line segmenters are
// built from: replacing a box by the pieces of a split, merging a run of
// boxes, copying and reordering recognition candidates. A box list is
// circular with a head whose rectangle is (-1, -1, -1, -1) and is kept in
// reading order by left edge.
#pragma once

#include <cstdint>

struct Recg;

namespace ostrane {

// Mark of a box that replaced a run of boxes; its alternatives link leads to
// the first of them, and the run is a ring back to the merged box.
inline constexpr std::int16_t kMergedMark = 60;
// Mark the pieces' neighbours keep when a box is replaced.
inline constexpr std::int16_t kKeptMark = 5;

// Steps of replaceBoxByPiecesSorted up to the splice; returns the last piece
// (box when *pieces is empty).
Recg* spliceRecgPieces(Recg* box, Recg** pieces, Recg* head);
// Reverses the order of the records of a list in place.
void reverseRecgList(Recg* list);


// 2 when the first code is 0x8141..0x8144, 1 when any candidate is a
// full-width digit, else 0.
int classifyDigitPunct(const Recg* box);
// Makes code the first candidate: exchanged with its place when it is a
// candidate; otherwise the others move one place down (the tenth is dropped)
// and the first score and byte stay. The count does not change.
void promoteCandidate(Recg* box, std::uint16_t code);

// Replaces the run first..last by one new record with united's rectangle and
// result and mark 60; the run's alternatives are released, its boxes get
// mark -1 and form the ring that hangs from the new record.
//   merged  out: the new record, where the caller's walk continues
// Returns 1, or -111 when the record cannot be made (nothing changes).
int mergeIntoGroup(const Recg* united, Recg* first, Recg* last, Recg** merged);

// Releases what hangs from a box: the ring of a merged box, else its chain
// of alternatives; the link is cleared.
void releaseAlternativesOf(Recg* box);

// Replaces box by the records of *pieces (in their order) and empties and
// releases *pieces. The neighbours lose their alternatives (a merged
// neighbour releases its ring) and their mark becomes -1 unless it is 5.
// When a piece starts left of the box before it, or the box after the pieces
// starts left of the last piece, neighbours are exchanged until the list is
// ordered again (a box that moves releases its alternatives first).
// Returns box when *pieces is empty; otherwise the last piece when no
// reordering was needed, else the record before the box that followed box.
Recg* replaceBoxByPiecesSorted(Recg* box, Recg** pieces, Recg* head);

// The same without reordering; what hangs from the neighbours is unlinked,
// not released. Returns box when *pieces is empty, else the last piece.
Recg* replaceBoxByPieces(Recg* box, Recg** pieces, Recg* head);

// Copies the candidates (codes, scores, both byte arrays), their count, the
// mark and the two further result values; not the rectangle.
void copyRecognitionResult(const Recg* source, Recg* target);

// The first record of list with box's rectangle, or null (also for a null list).
Recg* findBoxWithSameRect(const Recg* box, Recg* list);

}  // namespace ostrane
