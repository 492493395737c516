// Segmentation of one text line of a horizontally written field into
// character boxes: the line's segmentation list (FldLine::text) is read box
// by box, its measures estimated, and merge and split passes leave every box
// with a decision mark and, where the choice stays open, chains of
// alternative boxes for the field's engine.
#pragma once

struct CPICT_INFO;
struct FldAttr;
struct FldLine;

namespace ostrane {

// Segments line (of the field with attributes attr) on the 1-bit page image.
// Returns 1, -111 when memory runs out, or an engine result of 0 or less
// unchanged. The recognition cache is empty afterwards.
// Notes:
//  1. European text (the text-kind byte 1, or 0 with the English language)
//     is only split, with no merges and no lattice.
//  2. A line without a segmentation list is left alone (1).
int recognizeHorizontalLine(FldLine* line, const FldAttr* attr, const CPICT_INFO* image);

// Recognises every box of the line and marks it -1: without the line (the
// engine's body-text size), a ruby line (kind kRubyLine) at its own ink
// thickness across the writing (mode kBoxHorizontalLine or kBoxVerticalLine).
int recognizeAllBoxes(FldLine* line, const CPICT_INFO* image, int mode);

}  // namespace ostrane
