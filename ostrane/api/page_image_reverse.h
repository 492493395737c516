// Reverse-video normalisation of a 1-bit page: large white-on-black areas
// become black-on-white so that layout and recognition see ordinary text.
#pragma once

struct CPICT_INFO;

namespace ostrane {

// Finds the large, nearly solid black regions of the page on a grid of cells
// of 8/200 inch, inverts their inside and clears a rim of two cells around
// them (where the inverted ground would leave a frame).
//   image  in/out: a 1-bit page; its resolution (else its effective
//          resolution, else 200 dpi) sets the cell side
//   painted out, optional: whether any region was inverted or cleared; when
//          not, the page is as it was
// Returns 0, or -111 when memory is short (the page unchanged).
// Notes:
//  1. A region counts when it is at least 50 cells long one way and 6 the
//     other, and its cells with the white islands inside it fill at least
//     0.7 of its bounding box.
//  2. A page smaller than 50 x 6 cells either way is left alone.
//  3. A region whose white is mostly specks of at most 0.5 mm (the paper
//     between the dots of a halftone screen) is a photograph, left alone.
//  4. A region holding fewer than three white shapes clear of its edges,
//     higher than 0.5 mm and at most 15 mm high, holds no white text: a dark
//     picture such as a chart's ground with its bars, left alone.
int normalizeReverseVideo(CPICT_INFO* image, bool* painted = nullptr);

}  // namespace ostrane
