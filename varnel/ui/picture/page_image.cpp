/*
 * Turns a page's DIB into a picture descriptor and wraps the descriptor's rows in a QImage,
 * without copying them where Qt can read the pixel format directly. PageImage holds both, and as
 * its image may point into the descriptor's pixels, the image is let go before the descriptor is
 * cleared. imageOfDib() and reduced() work on descriptors that end with the call, so they ask
 * imageOfPict() for a deep copy.
 */
#include "ui/picture/page_image.h"

#include "document/dib_pict.h"
#include "idrava_image.h"
#include "idrava_transform.h"

namespace varnel::picture {

namespace {

// An entry is three 16-bit values, of which the high byte is kept: 0xFF00 becomes 255. Without a
// palette the table is a grey ramp of 256 steps.
QVector<QRgb> paletteOf(const CPICT_INFO& pict) {
    QVector<QRgb> table;
    if (pict.palette != nullptr && pict.paletteCount > 0) {
        for (int i = 0; i < pict.paletteCount; ++i) {
            const std::uint16_t* c = pict.palette + 3 * i;
            table.push_back(qRgb(c[0] >> 8, c[1] >> 8, c[2] >> 8));
        }
        return table;
    }
    for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
    return table;
}

}  // namespace

QImage imageOfDib(const document::PackedDib& dib) {
    document::ScopedPict pict;
    if (document::ConvertDibToPict(dib, &pict) != 1) return {};
    return imageOfPict(pict, true);
}

QImage imageOfPict(const CPICT_INFO& pict, bool copy) {
    if (pict.bits == nullptr || pict.width <= 0 || pict.height <= 0) return {};
    const uchar* bits = pict.bits;
    const qsizetype stride = pict.bytesPerRow;
    QImage image;
    switch (pict.bitsPerPixel) {
    case 1:
        image = QImage(bits, pict.width, pict.height, stride, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // a set bit is black
        break;
    case 8:
        image = QImage(bits, pict.width, pict.height, stride, QImage::Format_Indexed8);
        image.setColorTable(paletteOf(pict));
        break;
    case 24: image = QImage(bits, pict.width, pict.height, stride, QImage::Format_BGR888); break;
    // QImage has no 4-bit format, so each pixel gets a byte of its own. The high nibble is the
    // left pixel: 0xA3 gives 10 at x 0 and 3 at x 1. The result owns its pixels, whatever copy
    // says.
    case 4: {
        image = QImage(pict.width, pict.height, QImage::Format_Indexed8);
        if (image.isNull()) return {};
        image.setColorTable(paletteOf(pict));
        for (int y = 0; y < pict.height; ++y) {
            const uchar* row = bits + y * stride;
            uchar* out = image.scanLine(y);
            for (int x = 0; x < pict.width; ++x) out[x] = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F;
        }
        return image;
    }
    default: return {};
    }
    return copy ? image.copy() : image;
}

PageImage::PageImage() { InitCPictInfo(&m_pict); }

PageImage::~PageImage() { clear(); }

void PageImage::clear() {
    m_image = QImage();  // it may share the descriptor's rows
    ClearCPictInfo(&m_pict);
    InitCPictInfo(&m_pict);
}

bool PageImage::load(const document::PackedDib& dib) {
    clear();
    if (document::ConvertDibToPict(dib, &m_pict) != 1) {
        clear();
        return false;
    }
    m_image = imageOfPict(m_pict, false);
    // A DIB that converts but has a depth imageOfPict() does not take leaves no descriptor behind
    // either.
    if (m_image.isNull()) clear();
    return !m_image.isNull();
}

QImage PageImage::reduced(int r, const ReductionChoice& choice) const {
    if (r <= 1 || m_image.isNull()) return {};
    const bool bilevel = m_pict.bitsPerPixel == 1;
    if (bilevel && choice.bilevelStretched) return {};
    CPICT_INFO target;
    InitCPictInfo(&target);
    const double factor = 1.0 / r;
    const int made = bilevel ? MakeShrink8BitPictFrom1BitPict(&m_pict, &target, factor)
                             : MakeShrinkImageFromPict(&m_pict, &target, factor, choice.smooth ? 1 : 0);
    QImage result = made == 1 ? imageOfPict(target, true) : QImage();
    ClearCPictInfo(&target);
    return result;
}

}  // namespace varnel::picture
