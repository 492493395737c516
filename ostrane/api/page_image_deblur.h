// Camera-shake and defocus correction of the page bitmap before it is read.
#pragma once

#include "windef.h"  // for HGLOBAL

namespace ostrane {

// Estimates the shake and defocus of a 24-bit packed DIB and restores its
// rows in place.
//   bitmap         in/out: movable block holding the DIB
//   progressLevel  2 or more: a progress box is shown (with the library's
//                  messages on)
// Returns 0; -1 when the block cannot be locked or holds no 24-bit rows; or
// the correction library's error (kDrevantOutOfMemory when memory is
// short), the rows then unchanged.
int correctShakeAndDefocus(HGLOBAL bitmap, int progressLevel);

// Progress callback of the correction: shows the percentage in the box
// (null: no box, answers 0). Returns 1 for a percentage outside 0..100.
int reportCorrectionProgress(void* dialog, int percent);

}  // namespace ostrane
