// Slanted (italic) text lines: the slant of a line in whole degrees, an
// upright copy of the line's image, and the mapping of character boxes found
// in that copy back to the page. The recognition driver's oblique retry
// calls them through its layout-service table.
#pragma once

struct CPICT_INFO;
struct FldLine;

namespace ostrane {

// Largest slant estimated, in degrees.
inline constexpr int kMaxLineSlant = 40;

// The slant of the text of line (leaning right) in whole degrees 0..40: the
// shear that leaves the most empty columns in the line's column profile, a
// later peak winning only when it rises above the best by more than a fifth
// of the dip between them. Returns 1, 0 for a missing line or image, or
// -111 when memory is short.
int estimateLineSlant(const FldLine* line, const CPICT_INFO* image, int* degrees);

// A new 1-bit image (freed by the caller with ClearCPictInfo) of the line's
// rectangle with row i moved right by trunc(i * tan(degrees)), so that
// right-leaning text stands upright. The page image's resolutions are kept.
// Returns 1, or 0 when the image cannot be made (sheared is then untouched).
int shearLineImage(const FldLine* line, int degrees, const CPICT_INFO* image, CPICT_INFO* sheared);

// Moves the boxes of line->chars, found in the sheared image, back to the
// page: each box's black pixels are shifted back by their row's shear and
// offset by (left, top); the box becomes their bounds. Returns 1 (also for
// a null line or one without boxes).
int shearLineCharRects(FldLine* line, const CPICT_INFO* sheared, int degrees, int left, int top);

}  // namespace ostrane
