// Long blank stretches taken out of a line before the language model reads
// it. The model's work grows with the length of the line it is handed,
// blank or not, and it scales every line to its own height: a thin line
// (ruby, the small readings set beside a line of Japanese only where a word
// needs them) costs per pixel of length several times a body line, and
// most of a ruby line is blank. Every blank stretch longer than a quarter of
// the line's thickness is shortened to that: what the model reads of each
// run is unchanged.
#pragma once

#include <vector>

#include "ink_image.h"    // for InkImage, BoxRect
#include "line_reader.h"  // for Writing
#include "source_page.h"  // for GrayImage

namespace engine {

// Pixels taken out along the reading direction: the span first..last
// (inclusive, in the line image's coordinates before closing).
struct Cut {
    int first = 0, last = -1;
};

// The cuts that shorten the blank stretches of ink (a line image, its
// reading direction writing) longer than a quarter of its thickness, in reading order;
// the stretches before the first ink and after the last are not cut (the
// crop's border). Coordinates are those of ink.
std::vector<Cut> longGapCuts(const InkImage& ink, Writing writing);

// The image without the cuts (coordinates shifted by offset first: the
// cuts' origin in the image's coordinates).
GrayImage withoutCuts(const GrayImage& image, const std::vector<Cut>& cuts, int offset, Writing writing);
InkImage withoutCuts(const InkImage& image, const std::vector<Cut>& cuts, int offset, Writing writing);

// A box of the closed image back in the image's coordinates before closing.
BoxRect beforeCuts(BoxRect box, const std::vector<Cut>& cuts, int offset, Writing writing);

}  // namespace engine
