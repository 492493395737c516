// The ink of a rendered line, for the tests that hand lines to a reader.
#pragma once

#include "binary_page.h"  // for BinaryPage, RenderedText
#include "ink_image.h"    // for cropInk, InkImage

// The 1-bit ink of a rendered line, cut round its text with margin pixels
// on every side.
inline engine::InkImage inkOf(const RenderedText& line, int dpi, int margin) {
    BinaryPage page(line.image, dpi);
    const QRect ink = line.textBox;
    return engine::cropInk(*page.image(),
                           {ink.left() - margin, ink.top() - margin, ink.right() + margin, ink.bottom() + margin});
}
