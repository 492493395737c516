// The scan a 1-bit page was made from. The layout library binarises gray and
// colour pages for layout and segmentation, but a line's language model reads
// a scan better from its gray pixels than from a binarisation made for the
// whole page (thin strokes, blur and uneven light survive in gray). The
// library registers its gray page around a recognition run; the readers then
// take the gray pixels of the rectangle they read.
#pragma once

#include <cstdint>
#include <vector>

#include "ink_image.h"  // for BoxRect

struct CPICT_INFO;

namespace engine {

// Gray pixels cut out of a page, row by row, 0 black to 255 white.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Registers the gray page (8 bits, no palette) of the 1-bit page the next
// readings use, or forgets it (null, or an image of another kind). The
// descriptor and its pixels must stay valid until it is forgotten.
// enlargement: the factor by which the layout library enlarged the scan
// (a low-resolution page) before it made the 1-bit page, gray or not; 1 for a
// page at the scan's own scale, and so for anything not above 1.
void setSourcePage(const CPICT_INFO* gray, double enlargement);

// The enlargement registered with the page; 1 when none is.
double sourceEnlargement();

// The gray pixels of box (clipped to the page) when a gray page of the 1-bit
// page's size is registered: a page of another size is the source of another
// page and is not used. Empty otherwise; clipped receives the rectangle cut.
// Where the 1-bit page's ink lies on the cut's light pixels (a white-on-black
// area that the layout turned round) the cut comes inverted, dark on light.
GrayImage cropSource(const CPICT_INFO& binary, const BoxRect& box, BoxRect* clipped);

// The ground of a gray line is the gray that this share of its pixels is no
// lighter than: any share above the ink's lies in the ground, and 80 % keeps
// clear of its lightest specks (noise, JPEG ringing).
constexpr double kGroundShare = 0.8;

// Paints a rule that runs along a line of text out of the line's gray cut
// (cut, the pixels of cutBox), in the cut's ground gray: the rule's pixels,
// found on the 1-bit page in the cut's margins, and all beyond them. The
// layout cuts such a rule (an underline under a horizontal line, a side line
// beside a vertical column) out of the text, but its gray is still in the
// margin, and the reader takes it for part of the line. Pixels between the
// line and the rule stay: characters that touch the rule have their strokes
// there. vertical: line is a column of vertical writing.
void paintOutSideRules(GrayImage& cut, const BoxRect& cutBox, const CPICT_INFO& binary, const BoxRect& line,
                       bool vertical);

// Whether the 1-bit page's ink in box is barely darker (or lighter) than its
// ground in the registered gray page: uneven light or noise that the
// binarisation took for ink, no print. False without a gray page.
bool isFaintInk(const CPICT_INFO& binary, const BoxRect& box);

}  // namespace engine
