/*
 * Allocates each layout record as one zero-filled block and releases it with what it owns. Release
 * runs from the inside out: child lists go first, while the record that holds their pointers still
 * exists, then the block itself.
 */
#include "records/record_alloc.h"

#include "records/ruled_line.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "fld.h"
#include "fld_line.h"
#include "morvash.h"
#include "recg.h"

namespace ostrane {

namespace {

// The block an Outline may carry is 4 bytes, as it was allocated by its pass.
constexpr std::size_t kAttachedBlockSize = 4;

// Zero filling leaves the child list pointers null, so a record can be released before its lists
// have been built.
template <class T>
T* allocZeroed() {
    return static_cast<T*>(CALLOC(1, sizeof(T)));
}

}  // namespace

Fld* allocFld() { return allocZeroed<Fld>(); }

void freeFld(Fld* record) {
    if (record == nullptr) return;
    freeLineList(&record->lines);
    freeRecgList(&record->recgs);
    freeFldList(&record->exclusions);
    freeFldList(&record->cells);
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
    // Each sub-outline comes back through freeOutline, so the recursion goes as deep as the lists
    // are nested.
    releaseOutlines(&record->subOutlines);
    FREE(record, sizeof(Outline));
}

RuledLineSegment* allocRuledLine() { return allocZeroed<RuledLineSegment>(); }

void freeRuledLine(RuledLineSegment* segment) { FREE(segment, sizeof(RuledLineSegment)); }

}  // namespace ostrane

Recg* ostrane::newRecg() { return ostrane::allocZeroed<Recg>(); }

void ostrane::deleteRecg(Recg* record) { FREE(record, sizeof(Recg)); }
