// List primitives of fields, text lines and recognition records. A list is a
// pointer to its head; a null pointer is an empty list for every operation.
// Records are appended at the end. Results: 1 success, -111 out of memory.
#pragma once

#include "records/status.h"  // for kSuccess, kOutOfMemory: the results of these primitives

struct Fld;
struct FldLine;
struct Recg;
struct LayoutResult;

namespace ostrane {

// Creation: append a zero-filled record, creating the head when *list is null;
// null when memory is short.
Fld* createFld(Fld** list);
FldLine* createLine(FldLine** list);
Recg* createRecg(Recg** list);  // segMark -1, alternatives null

// Removal: unlink and release the record with what it owns; return its
// predecessor so that a forward walk continues from its next link. Null gives null.
Fld* removeFld(Fld* record);
FldLine* removeLine(FldLine* record);
Recg* freeRecgBp(Recg* record);  // the record without its alternatives

// Numbers the records 1, 2, ... into order, column -1; returns the head.
Fld* setFieldNum(Fld* head);

// Release of whole lists; the pointer is nulled.
void freeFldList(Fld** list);
void freeLineList(FldLine** list);
// Also releases the alternatives of records with segMark -1, 150 (a chain through
// alternatives) and 60 (a run through next links back to the owner).
void freeRecgList(Recg** list);
void freeLayoutResult(LayoutResult& result);

// Stable insertion sorts; return the head (null for null).
Fld* sortFldByY(Fld* head);
Fld* sortFldByX(Fld* head);
Fld* sortFldByRightDesc(Fld* head);
Fld* sortFldByCenterX(Fld* head);
Fld* sortFldByCenterY(Fld* head);
FldLine* sortLineByY(FldLine* head);
FldLine* sortLineByRightDesc(FldLine* head);
Recg* sortRecgByX(Recg* head);
Recg* sortRecgByY(Recg* head);

// Copies. A copy that runs out of memory leaves what it made linked into the
// target, which the caller releases.
int appendRecgCopy(const Recg* record, Recg** list);      // alternatives are not copied
int copyRecgList(const Recg* source, Recg** target);      // target set to null first, not released
int replaceRecgList(const Recg* source, Recg** target);   // target released first
int copyFldList(const Fld* source, Fld** target);         // flat: child lists empty; target set to null first
int appendLineCopy(const FldLine* line, FldLine** list);
int copyLineList(const FldLine* source, FldLine** target);
int appendFldCopy(const Fld* field, Fld** list);           // deep: lines, recgs, exclusions, cells
int replaceFldList(const Fld* source, Fld** target);
// Deep copies every list but inputFlds; stops at the first failure.
int copyLayoutResult(const LayoutResult& source, LayoutResult& target);

// Moves: the records of *source go, in order, to the end of *target; the source
// head is released and *source nulled. kOutOfMemory when the target head cannot be made.
int addFldList(Fld** source, Fld** target);
int addLineList(FldLine** source, FldLine** target);
int addRecgList(Recg** source, Recg** target);

// Refitting rectangles to their contents.
int refitLineToRecgs(FldLine* line);
int refitFldToLines(Fld* field);
int refitFldList(Fld* head);

// Records in a list; a null list counts 0.
int countFlds(const Fld* head);
int countLines(const FldLine* head);
int countRecgs(const Recg* head);

}  // namespace ostrane
