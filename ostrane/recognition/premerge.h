// Box pre-merging of a text field before its lines are segmented: the
// broken pieces of a character (boxes that overlap or nearly touch along the
// line) are joined in each line's segmentation list (FldLine::text).
#pragma once

struct Fld;
struct FldLine;

namespace ostrane {

// For each line, mergeOverlappingBoxesFully (mergeCloseBoxesFully) with the
// expected character size E = standard width x (line height x 100 / typical
// size) / 100; vertical fields use the standard height and the line width.
// Return 1.
// Notes:
//  1. A typical size of 0 or less makes E the line height (width).
int premergeFieldLines(Fld* field);
int premergeFieldLinesClose(Fld* field);
int premergeFieldLinesV(Fld* field);
int premergeFieldLinesCloseV(Fld* field);

// Runs one merge pass, then repeats it while a pass changes the number of
// boxes. Every remaining box has mark -1 and the list is sorted along the line.
void mergeOverlappingBoxesFully(int expected, FldLine* line);
void mergeCloseBoxesFully(int expected, FldLine* line);
void mergeOverlappingBoxesFullyV(int expected, FldLine* line);
void mergeCloseBoxesFullyV(int expected, FldLine* line);

}  // namespace ostrane
