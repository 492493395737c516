// The steps the layout entry points share around the layout drivers: moving
// laid-out fields into the current result at a list position, turning the
// result into the program's area list, and the layout options of an area.
#pragma once

struct Fld;
struct FldAttr;
struct LayoutResult;

namespace ostrane {

// Moves all records of *source into *target after its n-th record (n 0: at
// the front; -1, or a target with fewer than n records: at the end), making
// the target head when it is missing, and releases the source head.
// Returns 1, or -111 when the target head cannot be made (source untouched).
int insertFldListAfter(Fld** source, Fld** target, int n);

// A new area list from result.blockFlds, one area per laid-out field in
// order (figures kept): tables and groups as table areas (taking the
// rectangle of an input table area that strictly contains them), figures as
// figure areas, the rest as text areas; each area is laidOut 1 without lines,
// character boxes or cells, with the field's exclusions and the input areas'
// exclusions clipped to it. Language-1 fields (and the cells of groups) are
// marked for blanks and multilingual output in blockFlds too.
//   areas  out: the new list (null when there are no fields)
// Returns 0, or -111 (*areas null, nothing made kept).
int convertResultToAreas(LayoutResult& result, Fld** areas);

// Adds to field's exclusions the non-empty intersections of field with the
// exclusion rectangles of every input area but figures. Returns 1, or -111
// (the intersections added so far stay).
int addClippedExclusions(const Fld* inputs, Fld& field);

// Sets the layout options, the multilingual flag and the user patterns of
// attributes from its own choices, as every layout entry point does.
void deriveLayoutOptions(FldAttr& attributes);

}  // namespace ostrane
