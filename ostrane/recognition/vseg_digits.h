// Two digits set side by side inside one box of a vertical line (a number
// written across the column): the box is split at a clean white band and
// both halves are read as digits.
#pragma once

struct Recg;

namespace ostrane {

struct SegLine;

// True when one of box's first three candidates is a fullwidth digit, I or l.
bool hasDigitCandidate(const Recg* box);
// Puts the first such candidate first; an I or l becomes the digit one.
void promoteDigitCandidate(Recg* box);

// Splits box into its left and right digit (mark 10) when a white band
// parts them and both read as digits; *resume is the last piece then.
// Returns 1, the engine's result of 0 or less, or -111.
int splitHorizontalDigits(SegLine& seg, Recg* box, Recg** resume);
// Tries every undecided box of about one character's height that reads
// poorly or does not fit across the line.
int splitHorizontalDigitsPass(SegLine& seg);

}  // namespace ostrane
