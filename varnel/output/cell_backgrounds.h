// Background colours of rectangles of a colour page image, for the cell
// fills of the spreadsheet saves: the colour most of a rectangle's pixels
// share, so that the characters and ruled lines on it do not count.
#pragma once

#include <cstdint>
#include <string>

#include "document/dib_pict.h"  // for ScopedPict
#include "textchar.h"           // for TextRect

namespace varnel::document {

class CellBackgroundSampler {
public:
    // False when the image cannot be read or holds no colour (1-bit or
    // grey pages have no cell colours).
    bool Load(const std::string& imagePath);
    // The rectangle's background as a COLORREF (red in the low byte); white
    // (0xFFFFFF) when it lies outside the image.
    std::int32_t Sample(const TextRect& rect) const;

private:
    ScopedPict image_;
};

}  // namespace varnel::document
