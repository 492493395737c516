// Thin dotted rules are drawn with dots as small as specks. Where the page's
// type measures finer than the scan, the speck size of the type would erase
// them; a speck is then kept only where it lines up with other dots.
#pragma once

struct CPICT_INFO;
struct Outline;

namespace ostrane {

// Removes from the list every outline smaller than speckSize (width + height,
// pixels) that belongs to no dot run, and clears its rectangle in image and,
// unless it is null, in otherImage (the page's closed image). A
// dot run is a row or a column of at least eight outlines no wider and no
// higher than speckSize, each blank between neighbours at most two speck
// sizes long, their centres in line within a pixel, most of their pitches
// equal. Returns the number of outlines removed.
int dropSpecksOffDotRuns(Outline* head, int speckSize, CPICT_INFO* image, CPICT_INFO* otherImage);

}  // namespace ostrane
