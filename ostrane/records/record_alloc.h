// One block per record through the allocator, each released with the size it
// was requested with. Releasing a record releases what it owns.
#pragma once

struct Fld;
struct FldLine;
struct Recg;
struct Outline;
struct RuledLineSegment;

namespace ostrane {

// Zero-filled records, or null when memory is short. Release functions accept null.
Fld* allocFld();
// Releases lines, recgs, exclusions and cells, in this order, then the record.
void freeFld(Fld* record);
FldLine* allocLine();
// Releases text, then chars, then the record.
void freeLine(FldLine* record);
Outline* allocOutline();
// Releases the attached block, the sub-outline list, then the record.
void freeOutline(Outline* record);
RuledLineSegment* allocRuledLine();
void freeRuledLine(RuledLineSegment* segment);

// Zero-filled recognition record, or null.
Recg* newRecg();
// Releases the record alone; its alternatives stay allocated.
void deleteRecg(Recg* record);

}  // namespace ostrane
