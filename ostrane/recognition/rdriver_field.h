// Recognition of one text field: the field preparation, the engine options,
// the line loop (segmentation and single-character reading), the field
// reading by the engine, and the retry of slanted lines.
#pragma once

struct CPICT_INFO;
struct Fld;
struct FldLine;

namespace ostrane {

struct FieldRunOptions {
    bool pollStop = true;        // the stop box is polled after each line
    bool drawProgress = true;    // each read line is inverted on the layout window
    bool skipRubyLines = false;  // ruby lines are not read
    bool obliqueRetry = true;    // slanted lines are retried when oblique recognition is on
};

// Reads a 'd' or 'g' field with lines that is not yet recognised; any other
// field returns 1 at once. The characters end in the lines' result lists
// (FldLine::chars).
// Returns 1, kStoppedByUser (99) when the user stopped, or the first failing step's result
// (an engine or segmentation result below 1, -111).
int recognizeFieldLines(Fld* field, const CPICT_INFO* image, const FieldRunOptions& options = {});

// Retries every line of a recognised horizontal field whose slant is above
// the limit on an upright sheared image, and keeps the new reading when it
// scores clearly better. Returns 1, -111, or a failing step's result.
int retryObliqueLines(Fld* field, const CPICT_INFO* image);

// The decision of the retry: keep the new reading of a line?
//   oldMean, newMean   the weighted mean scores (lower is better)
//   slant              degrees
//   oldCount, newCount the numbers of characters of the two readings
bool keepObliqueReading(int oldMean, int newMean, int slant, int oldCount, int newCount);
// The weighted mean scores of the old and of the new reading of a line.
int oldReadingMean(const FldLine& line, bool mixedEuropean, int* count);
int newReadingMean(const FldLine& line, int* count);

}  // namespace ostrane
