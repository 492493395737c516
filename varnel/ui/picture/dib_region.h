// Reading and writing a rectangle of a page held as a packed DIB: the image
// editing tools paint on an RGB copy of the rectangle and write it back into
// a new DIB of the page's own depth and colour table, so that the page keeps
// its header (size, resolution, colours) exactly.
#pragma once

#include <QImage>
#include <QRect>

#include "document/packed_dib.h"

namespace varnel::picture {

// Pixel size and bit count of a packed DIB; an empty size and 0 when the
// image is not a DIB the tools can edit (uncompressed 1, 4, 8, 24 or 32 bits).
QSize dibPixelSize(const document::PackedDib& dib);
int dibBitCount(const document::PackedDib& dib);

// The rectangle (clipped to the page) as a 32-bit RGB image; null when
// nothing of it lies on the page or the DIB cannot be read.
QImage readDibRegion(const document::PackedDib& dib, const QRect& rect);

// A new DIB: a copy of dib with region written at `at` (clipped to the
// page), each pixel turned into the page's depth (the nearest colour of its
// table for palette pages). No image when the DIB cannot be read.
document::PackedDib writeDibRegion(const document::PackedDib& dib, QPoint at, const QImage& region);

}  // namespace varnel::picture
