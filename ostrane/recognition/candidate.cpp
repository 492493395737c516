/*
 * Edits the list of character boxes: puts pieces in a box's place, folds a run of boxes into one
 * group record, and releases or rearranges what a box carries. The alternatives field has two
 * shapes, told apart by segMark. On a record marked kMergedMark it leads to the first box of a
 * ring linked through next that closes on the group; otherwise it leads to a chain linked through
 * alternatives. Code that releases alternatives therefore has to do so before it changes segMark.
 * The replacing functions reset both neighbours first and then splice the pieces in.
 */
#include "recognition/candidate.h"

#include <algorithm>
#include <vector>

#include "records/circular_list.h"  // for list::linkBefore, unlink, makeEmpty
#include "records/record_alloc.h"   // for newRecg, deleteRecg
#include "records/rect.h"           // for sameRect
#include "records/status.h"         // for kSuccess, kOutOfMemory
#include "recg.h"

namespace ostrane {

namespace {

constexpr std::int16_t kNoMark = -1;
constexpr std::uint16_t kFirstPunctuation = 0x8141, kLastPunctuation = 0x8144;
constexpr std::uint16_t kFirstFullWidthDigit = 0x824F, kLastFullWidthDigit = 0x8258;

// Walks from the second record until next comes back to merged, then releases the first. The
// records' own alternatives need no care here, as mergeIntoGroup released them when it closed the
// ring.
void releaseRing(Recg* merged) {
    Recg* first = merged->alternatives;
    for (Recg* r = first->next; r != nullptr && r != merged;) {
        Recg* following = r->next;
        deleteRecg(r);
        r = following;
    }
    deleteRecg(first);
    merged->alternatives = nullptr;
}

void releaseChain(Recg* box) {
    for (Recg* alternative = box->alternatives; alternative != nullptr;) {
        Recg* following = alternative->alternatives;
        deleteRecg(alternative);
        alternative = following;
    }
    box->alternatives = nullptr;
}

// A neighbour of a replaced box starts its segmentation afresh.
void resetNeighbour(Recg* neighbour, Recg* head, bool releaseMergedRing) {
    // The box was first or last in the list, so this neighbour is the head and holds no
    // segmentation state.
    if (neighbour == head) return;
    if (releaseMergedRing && neighbour->segMark == kMergedMark && neighbour->alternatives != nullptr)
        releaseRing(neighbour);
    neighbour->alternatives = nullptr;
    if (neighbour->segMark != kKeptMark) neighbour->segMark = kNoMark;
}

// Links the records of *pieces in box's place and releases box and the
// pieces' head; returns the pieces in order.
std::vector<Recg*> splicePieces(Recg* box, Recg** pieces, bool releaseMergedRing) {
    // Noted before the splice, because afterwards nothing in the list tells the pieces from the
    // boxes around them.
    std::vector<Recg*> placed;
    for (Recg* r = (*pieces)->next; r != *pieces; r = r->next) placed.push_back(r);
    list::spliceBefore(box, *pieces);
    deleteRecg(*pieces);
    *pieces = nullptr;
    if (releaseMergedRing && box->segMark == kMergedMark && box->alternatives != nullptr) releaseRing(box);
    list::unlink(box);
    deleteRecg(box);
    return placed;
}

// Callers return the box untouched in this case; beyond it they rely on at least one piece for
// front() and back().
bool piecesEmpty(Recg** pieces) { return pieces == nullptr || *pieces == nullptr || list::isEmpty(*pieces); }

bool isPiece(const std::vector<Recg*>& pieces, const Recg* r) {
    return std::find(pieces.begin(), pieces.end(), r) != pieces.end();
}

// Turns A r n into A n r.
void swapWithNext(Recg* r) {
    Recg* next = r->next;
    list::unlink(next);
    list::linkBefore(r, next);
}

}  // namespace

void releaseAlternativesOf(Recg* box) {
    if (box->alternatives == nullptr) return;
    if (box->segMark == kMergedMark)
        releaseRing(box);
    else
        releaseChain(box);
}

// Returns the last piece, so that a walk can go on after it; box is released and must not be used
// again.
Recg* spliceRecgPieces(Recg* box, Recg** pieces, Recg* head) {
    if (piecesEmpty(pieces)) return box;
    resetNeighbour(box->prev, head, true);
    resetNeighbour(box->next, head, true);
    return splicePieces(box, pieces, true).back();
}



void reverseRecgList(Recg* list) {
    if (list == nullptr) return;
    Recg* r = list;
    do {
        // After the swap the former next is in prev. The head is swapped too, so H A B reads H B
        // A.
        std::swap(r->prev, r->next);
        r = r->prev;  // the former next
    } while (r != list);
}



// Punctuation counts in first place only and wins over digits, while a digit counts at any rank:
// codes 0x8260, 0x8250 give 1.
int classifyDigitPunct(const Recg* box) {
    if (box->codes[0] >= kFirstPunctuation && box->codes[0] <= kLastPunctuation) return 2;
    const int count = std::clamp<int>(box->candCount, 0, Recg::kMaxCandidates);
    for (int i = 0; i < count; ++i)
        if (box->codes[i] >= kFirstFullWidthDigit && box->codes[i] <= kLastFullWidthDigit) return 1;
    return 0;
}

void promoteCandidate(Recg* box, std::uint16_t code) {
    if (box->codes[0] == code) return;
    const int count = std::clamp<int>(box->candCount, 0, Recg::kMaxCandidates);
    for (int i = 1; i < count; ++i) {
        if (box->codes[i] != code) continue;
        std::swap(box->codes[0], box->codes[i]);
        std::swap(box->scores[0], box->scores[i]);
        std::swap(box->candBytes[0], box->candBytes[i]);
        return;
    }
    // Runs downwards so that each entry is read before it is overwritten; the last one falls out.
    // The new first code takes over the score and bytes of the former first: scores 200, 500, 900
    // become 200, 200, 500. candCount stays the same.
    for (int i = Recg::kMaxCandidates - 1; i > 0; --i) {
        box->codes[i] = box->codes[i - 1];
        box->scores[i] = box->scores[i - 1];
        box->candBytes[i] = box->candBytes[i - 1];
    }
    box->codes[0] = code;
}

int mergeIntoGroup(const Recg* united, Recg* first, Recg* last, Recg** merged) {
    // Allocated before anything is changed, so a failure leaves the list as it was.
    Recg* group = newRecg();
    if (group == nullptr) return kOutOfMemory;
    group->left = united->left;
    group->top = united->top;
    group->right = united->right;
    group->bottom = united->bottom;
    copyRecognitionResult(united, group);
    // Must follow the copy, which brings over the mark of united as well.
    group->segMark = kMergedMark;

    for (Recg* r = first;; r = r->next) {
        // Has to come before the mark is reset, since the mark decides between ring and chain.
        releaseAlternativesOf(r);
        r->segMark = kNoMark;
        if (r == last) break;
    }
    // The new record takes the run's place; the run closes into a ring on it.
    group->prev = first->prev;
    // The outer links are read here and in the next two lines, before first->prev and last->next
    // are turned to the group.
    group->next = last->next;
    first->prev->next = group;
    last->next->prev = group;
    first->prev = group;
    last->next = group;
    group->alternatives = first;
    if (merged != nullptr) *merged = group;
    return kSuccess;
}


Recg* replaceBoxByPiecesSorted(Recg* box, Recg** pieces, Recg* head) {
    if (piecesEmpty(pieces)) return box;
    Recg* before = box->prev;
    Recg* after = box->next;
    resetNeighbour(before, head, true);
    resetNeighbour(after, head, true);
    const std::vector<Recg*> placed = splicePieces(box, pieces, true);
    // Only the outer pieces are compared with the neighbours; when both sides are in order by left
    // edge, no box has to move.
    const bool firstInOrder = before == head || placed.front()->left >= before->left;
    const bool nextInOrder = after == head || after->left >= placed.back()->left;
    if (firstInOrder && nextInOrder) return placed.back();

    // Each piece moves back past the boxes before it that start right of it.
    for (Recg* piece : placed) {
        // Stopping at another piece keeps the pieces in their given order. With a box at 30 before
        // pieces at 10 and 20, the first piece passes it, then the second does, giving 10 20 30.
        while (piece->prev != head && !isPiece(placed, piece->prev) && piece->left < piece->prev->left) {
            releaseAlternativesOf(piece->prev);
            swapWithNext(piece->prev);
        }
    }
    // Boxes after the pieces that start left of a piece move before it.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Recg* piece = *it;
        while (piece->next != head && !isPiece(placed, piece->next) && piece->next->left < piece->left) {
            releaseAlternativesOf(piece->next);
            swapWithNext(piece);
        }
    }
    // Not necessarily a piece: a caller that steps to next resumes at the box that followed the
    // replaced one, even if that box has moved left.
    return after->prev;
}

// Passes false, so releaseRing is not called. A caller that still needs the records of a merged
// ring must hold its own pointer, since the neighbours' alternatives are cleared and box is
// released.
Recg* replaceBoxByPieces(Recg* box, Recg** pieces, Recg* head) {
    if (piecesEmpty(pieces)) return box;
    resetNeighbour(box->prev, head, false);
    resetNeighbour(box->next, head, false);
    return splicePieces(box, pieces, false).back();
}

// Rectangle and links are not copied, so target keeps its place in the list. Entries of target
// beyond the copied count keep their old values.
void copyRecognitionResult(const Recg* source, Recg* target) {
    const int count = std::clamp<int>(source->candCount, 0, Recg::kMaxCandidates);
    for (int i = 0; i < count; ++i) {
        target->codes[i] = source->codes[i];
        target->scores[i] = source->scores[i];
        target->candBytes[i] = source->candBytes[i];
        target->candSizes[i] = source->candSizes[i];
    }
    target->candCount = source->candCount;
    target->segMark = source->segMark;
    target->segValue = source->segValue;
    target->charFlags = source->charFlags;
}

// Gives the first match in list order, which is box itself if it is in the list and no equal one
// comes earlier.
Recg* findBoxWithSameRect(const Recg* box, Recg* list) {
    if (list == nullptr) return nullptr;
    for (Recg* r = list->next; r != list; r = r->next) {
        if (sameRect(*r, *box)) return r;
    }
    return nullptr;
}

}  // namespace ostrane
