/*
 * Allocates and frees the engine's records one at a time. Records start zeroed, and freeing one
 * first releases the lists it owns, then the record itself.
 */
#include "engine/record_alloc.h"

#include "engine/keisen.h"
#include "engine/layout_lists.h"
#include "engine/outline.h"
#include "fld.h"
#include "fld_line.h"
#include "morvash.h"
#include "recg.h"

namespace ostrane {

namespace {

// The block an Outline may carry is 4 bytes, as it was allocated by its pass.
constexpr std::size_t kAttachedBlockSize = 4;

// Zeroed memory leaves the list pointers of a new record null, which stands for an empty list, so
// a record can be freed before it was filled.
template <class T>
T* allocZeroed() {
    return static_cast<T*>(CALLOC(1, sizeof(T)));
}

}  // namespace

Fld* allocFld() { return allocZeroed<Fld>(); }

void freeFld(Fld* record) {
    if (record == nullptr) return;
    // The nested lists go first because their heads are stored in the record. Exclusions and cells
    // are lists of Fld again.
    freeLineList(&record->lines);
    freeRecgList(&record->recgs);
    freeFldList(&record->exclusions);
    freeFldList(&record->cells);
    // FREE takes the block's size, which must match the size allocated.
    FREE(record, sizeof(Fld));
}

FldLine* allocLine() { return allocZeroed<FldLine>(); }

void freeLine(FldLine* record) {
    if (record == nullptr) return;
    freeRecgList(&record->text);
    freeRecgList(&record->chars);
    FREE(record, sizeof(FldLine));
}

Outline* allocOutline() { return allocZeroed<Outline>(); }

void freeOutline(Outline* record) {
    if (record == nullptr) return;
    FREE(record->attached, kAttachedBlockSize);
    freeOutlineList(&record->subOutlines);
    FREE(record, sizeof(Outline));
}

KeisenSegment* allocKeisen() { return allocZeroed<KeisenSegment>(); }

void freeKeisen(KeisenSegment* segment) { FREE(segment, sizeof(KeisenSegment)); }

}  // namespace ostrane

extern "C" Recg* allocRecg() { return ostrane::allocZeroed<Recg>(); }

extern "C" void freeRecg(Recg* record) { FREE(record, sizeof(Recg)); }
