// The page image as the picture view paints it: the document's DIB turned
// once into the image library's descriptor, a QImage over the same pixels,
// and reduced copies for the zoom steps.
#pragma once

#include <QImage>

#include "cpict_info.h"           // for CPICT_INFO, held by value
#include "document/packed_dib.h"

namespace varnel::picture {

// How the reduced copy of a page is made.
struct ReductionChoice {
    bool bilevelStretched = false;  // 1-bit pages get no reduced copy
    bool smooth = false;            // averaged rather than nearest pixels
};

class PageImage {
public:
    PageImage();
    ~PageImage();
    PageImage(const PageImage&) = delete;
    PageImage& operator=(const PageImage&) = delete;

    // Takes a copy of the DIB's pixels; false (and empty) when the DIB
    // cannot be read.
    bool load(const document::PackedDib& dib);
    void clear();
    bool isNull() const { return m_image.isNull(); }
    const QImage& image() const { return m_image; }
    int bitsPerPixel() const { return m_pict.bitsPerPixel; }
    // The page reduced by 1/r; a null image at r 1, for bilevel pages when
    // they are stretched, and when the reduction fails.
    QImage reduced(int r, const ReductionChoice& choice) const;

private:
    CPICT_INFO m_pict{};
    QImage m_image;
};

// A QImage of a descriptor: shares the rows when the format allows it,
// copies them otherwise (4-bit). Null for a descriptor without pixels.
QImage imageOfPict(const CPICT_INFO& pict, bool copy);
// A QImage copy of a packed DIB; null when the DIB cannot be read.
QImage imageOfDib(const document::PackedDib& dib);

}  // namespace varnel::picture
