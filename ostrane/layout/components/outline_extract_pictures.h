// Picture candidates found among the components of a reduced page, handed to
// the layout analysis of an area.
#pragma once

struct Outline;

namespace ostrane {

struct LayoutContext;

// Gives each picture outline large enough for the context's character size
// and writing direction a place in the context's first outline list: an
// outline there with all four edges within tol of the picture's takes the
// picture's class and mark, and the picture leaves pictureList; otherwise a
// copy of the picture (rectangle, class, mark, pixelCount) is appended to the
// first list and the picture stays. Pictures too small are removed from
// pictureList. tol is 16 pixels at 400 dpi, scaled with the context image's
// resolution. Returns 1, or -111 when memory is short.
// Notes:
//  1. Horizontal or mixed writing (direction 0 or 2) asks for at least 15
//     character widths by 2 character heights; other directions for 2
//     widths by 15 heights.
//  2. The walk of the first list ends at the first outline whose top lies
//     2 x tol or more below the picture's top: the list is expected to run
//     top to bottom.
int mergePictureOutlines(Outline* pictureList, LayoutContext& context);

}  // namespace ostrane
