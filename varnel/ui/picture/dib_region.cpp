/*
 * Gives pixel access to packed DIBs of several depths through DibPixels, which checks the header
 * and size once on construction and then converts between stored pixels and QRgb. The public
 * functions each build such a view, test isValid() and clip to its bounds before touching pixels,
 * because pixel() and setPixel() check no coordinates. Reading yields an RGB copy; writing works
 * on a copy of the DIB and leaves the given one unchanged.
 */
#include "ui/picture/dib_region.h"

#include <span>
#include <unordered_map>
#include <vector>

#include "dib_layout.h"     // for idrava::parseDibHeader
#include "idrava_result.h"  // for kIdravaOk

namespace varnel::picture {

namespace {

// The pixels of a DIB's bytes with its geometry; Byte is const for reading
// only.
template <class Byte>
class DibPixels {
public:
    // Each early return leaves m_bits null, which is what isValid() reports. Empty input, a header
    // that does not parse, an unsupported format and truncated pixel data all end that way.
    explicit DibPixels(std::span<Byte> bytes) {
        if (bytes.empty()) return;
        m_bytes = bytes.data();
        const std::size_t size = bytes.size();
        if (idrava::parseDibHeader(m_bytes, size, m_geometry) != kIdravaOk || !editable()) return;
        const std::size_t bitsOffset = m_geometry.headerSize + m_geometry.colourTableBytes();
        // All rows must fit in the buffer, since row() later computes addresses without a check.
        if (bitsOffset + m_geometry.rowBytes() * static_cast<std::size_t>(m_geometry.height) > size) return;
        m_bits = m_bytes + bitsOffset;
        for (std::uint32_t i = 0; i < m_geometry.colourCount; ++i) {
            const std::uint8_t* entry = m_bytes + m_geometry.headerSize + i * m_geometry.colourEntrySize;
            // Table entries are stored blue, green, red. The stride is the header's own entry
            // size, so it is not fixed at four bytes.
            m_palette.push_back(qRgb(entry[2], entry[1], entry[0]));
        }
    }

    bool isValid() const { return m_bits != nullptr; }
    QRect bounds() const { return {0, 0, m_geometry.width, m_geometry.height}; }
    int bitCount() const { return m_geometry.bitCount; }

    QRgb pixel(int x, int y) const {
        const std::uint8_t* r = row(y);
        switch (m_geometry.bitCount) {
        // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
        case 1: return paletteColour((r[x / 8] >> (7 - x % 8)) & 1);
        // Two pixels share a byte, the even x in the upper four bits.
        case 4: return paletteColour((r[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
        case 8: return paletteColour(r[x]);
        case 24: return qRgb(r[3 * x + 2], r[3 * x + 1], r[3 * x]);
        default: return qRgb(r[4 * x + 2], r[4 * x + 1], r[4 * x]);
        }
    }

    // On palette pages the colour becomes the nearest table index, and pixels sharing the byte
    // keep their bits.
    void setPixel(int x, int y, QRgb colour) {
        std::uint8_t* r = row(y);
        switch (m_geometry.bitCount) {
        case 1: {
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            r[x / 8] = nearestIndex(colour) != 0 ? (r[x / 8] | bit) : (r[x / 8] & ~bit);
            break;
        }
        case 4: {
            const int shift = x % 2 == 0 ? 4 : 0;
            r[x / 2] = static_cast<std::uint8_t>((r[x / 2] & ~(0x0F << shift)) | (nearestIndex(colour) << shift));
            break;
        }
        case 8: r[x] = static_cast<std::uint8_t>(nearestIndex(colour)); break;
        case 24:
            r[3 * x] = static_cast<std::uint8_t>(qBlue(colour));
            r[3 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
            r[3 * x + 2] = static_cast<std::uint8_t>(qRed(colour));
            break;
        // For 32 bits the fourth byte of the pixel stays as it was.
        default:
            r[4 * x] = static_cast<std::uint8_t>(qBlue(colour));
            r[4 * x + 1] = static_cast<std::uint8_t>(qGreen(colour));
            r[4 * x + 2] = static_cast<std::uint8_t>(qRed(colour));
            break;
        }
    }

private:
    // Only uncompressed data has rows of fixed length that can be addressed directly. Palette
    // depths also need at least one colour, or no index could be matched.
    bool editable() const {
        const int bits = m_geometry.bitCount;
        const bool palette = bits <= 8;
        return m_geometry.compression == 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32) &&
               (!palette || m_geometry.colourCount > 0);
    }
    Byte* row(int y) const {
        // Bottom-up DIBs store the last row first: at height 100, y = 0 is stored row 99.
        const int stored = m_geometry.topDown ? y : m_geometry.height - 1 - y;
        return m_bits + m_geometry.rowBytes() * static_cast<std::size_t>(stored);
    }
    QRgb paletteColour(int index) const {
        // Pixel data may hold an index beyond a short colour table; such pixels read as black.
        return index < static_cast<int>(m_palette.size()) ? m_palette[static_cast<std::size_t>(index)] : qRgb(0, 0, 0);
    }
    // The table entry nearest to colour (squared distance), remembered per colour.
    int nearestIndex(QRgb colour) {
        // The search runs over the whole table for each new colour, so the cache matters when a
        // region repeats few colours.
        const auto known = m_nearest.find(colour);
        if (known != m_nearest.end()) return known->second;
        int best = 0;
        long bestDistance = -1;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            const long dr = qRed(colour) - qRed(m_palette[i]);
            const long dg = qGreen(colour) - qGreen(m_palette[i]);
            const long db = qBlue(colour) - qBlue(m_palette[i]);
            const long distance = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win a tie, and the negative start
            // accepts the first entry.
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        m_nearest.emplace(colour, best);
        return best;
    }

    Byte* m_bytes = nullptr;
    Byte* m_bits = nullptr;
    idrava::DibGeometry m_geometry;
    std::vector<QRgb> m_palette;
    std::unordered_map<QRgb, int> m_nearest;
};

DibPixels<const std::uint8_t> pixelsOf(const document::PackedDib& dib) {
    return DibPixels<const std::uint8_t>({dib.data(), dib.byteSize()});
}

}  // namespace

QSize dibPixelSize(const document::PackedDib& dib) {
    const auto locked = pixelsOf(dib);
    return locked.isValid() ? locked.bounds().size() : QSize();
}

int dibBitCount(const document::PackedDib& dib) {
    const auto locked = pixelsOf(dib);
    return locked.isValid() ? locked.bitCount() : 0;
}

QImage readDibRegion(const document::PackedDib& dib, const QRect& rect) {
    const auto locked = pixelsOf(dib);
    if (!locked.isValid()) return {};
    // Clipping makes the result smaller than rect when rect overhangs the page; its first pixel is
    // then the clipped corner, not rect's.
    const QRect part = rect & locked.bounds();
    if (part.isEmpty()) return {};
    QImage region(part.size(), QImage::Format_RGB32);
    if (region.isNull()) return {};
    for (int y = 0; y < part.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(region.scanLine(y));
        for (int x = 0; x < part.width(); ++x) out[x] = locked.pixel(part.x() + x, part.y() + y);
    }
    return region;
}

document::PackedDib writeDibRegion(const document::PackedDib& dib, QPoint at, const QImage& region) {
    if (region.isNull()) return {};
    // The header, colour table and pixels outside the region come over with the copy.
    document::PackedDib copy = dib;
    DibPixels<std::uint8_t> locked({copy.data(), copy.byteSize()});
    if (!locked.isValid()) return {};
    const QImage rgb = region.convertToFormat(QImage::Format_RGB32);
    // A region wholly off the page gives an empty part, the loops do not run and an unchanged copy
    // is returned.
    const QRect part = QRect(at, rgb.size()) & locked.bounds();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        // Source positions count from at, not from part, so a region starting at x = -5
        // contributes its column 5 to page column 0.
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y - at.y()));
        for (int x = part.left(); x <= part.right(); ++x) locked.setPixel(x, y, in[x - at.x()]);
    }
    return copy;
}

}  // namespace varnel::picture
