#include "app/pcx_reader.h"

#include <QColor>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace varnel {

namespace {

constexpr unsigned char kPcxMaker = 0x0A;
constexpr std::uint32_t kDcxMagic = 0x3ADE68B1;
constexpr int kDcxMaxPages = 1023;  // the page table's size, ended early by a 0 offset
constexpr int kHeaderSize = 128;
constexpr int kColourMapAt = 16;    // 16 RGB entries in the header
constexpr int kRunMarker = 0xC0;    // a byte with both high bits set starts a run
constexpr int kPaletteTail = 769;   // 0x0C and 256 RGB entries at the end of an 8-bit page
constexpr unsigned char kPaletteMark = 0x0C;
constexpr double kInchesPerMetre = 0.0254;

std::uint16_t u16(const QByteArray& data, int at) {
    return qFromLittleEndian<std::uint16_t>(data.constData() + at);
}

std::uint32_t u32(const QByteArray& data, int at) {
    return qFromLittleEndian<std::uint32_t>(data.constData() + at);
}

bool isDcx(const QByteArray& file) { return file.size() >= 8 && u32(file, 0) == kDcxMagic; }

// The page offsets of a DCX file, each inside the file.
std::vector<std::uint32_t> dcxOffsets(const QByteArray& file) {
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < kDcxMaxPages && 4 + 4 * i + 4 <= file.size(); ++i) {
        const std::uint32_t offset = u32(file, 4 + 4 * i);
        if (offset == 0 || offset >= static_cast<std::uint32_t>(file.size())) break;
        offsets.push_back(offset);
    }
    return offsets;
}

bool isPcx(const QByteArray& data) {
    return data.size() > kHeaderSize && static_cast<unsigned char>(data[0]) == kPcxMaker &&
           static_cast<unsigned char>(data[2]) <= 1;
}

// A 1-bit page's first two colour-map entries as black and white unless
// they are white and black: writers often leave them empty, which would
// read as a black page.
void repairBinaryColourMap(QByteArray& page) {
    static const unsigned char kWhiteBlack[] = {0xFF, 0xFF, 0xFF, 0, 0, 0};
    static const unsigned char kBlackWhite[] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    if (std::equal(std::begin(kWhiteBlack), std::end(kWhiteBlack), page.constData() + kColourMapAt,
                   [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return;
    std::copy(std::begin(kBlackWhite), std::end(kBlackWhite), page.data() + kColourMapAt);
}

// The run-length coded (or plain) rows of the page, each plane after
// plane; empty when the data ends early.
std::vector<unsigned char> decodeRows(const QByteArray& page, std::size_t length, bool coded) {
    std::vector<unsigned char> out;
    out.reserve(length);
    int at = kHeaderSize;
    while (out.size() < length && at < page.size()) {
        const auto byte = static_cast<unsigned char>(page[at++]);
        if (!coded || (byte & kRunMarker) != kRunMarker) {
            out.push_back(byte);
            continue;
        }
        if (at >= page.size()) break;
        const auto value = static_cast<unsigned char>(page[at++]);
        out.insert(out.end(), std::min<std::size_t>(byte & ~kRunMarker, length - out.size()), value);
    }
    if (out.size() < length) out.clear();
    return out;
}

QImage decodePage(QByteArray page) {
    if (!isPcx(page)) return {};
    const int bits = static_cast<unsigned char>(page[3]);
    const int planes = static_cast<unsigned char>(page[65]);
    const int lineBytes = u16(page, 66);
    const int width = u16(page, 8) - u16(page, 4) + 1;
    const int height = u16(page, 10) - u16(page, 6) + 1;
    if (width <= 0 || height <= 0 || lineBytes * 8 < width * bits) return {};
    const bool binary = bits == 1 && planes == 1;
    const bool indexed = bits == 8 && planes == 1;
    const bool rgb = bits == 8 && planes == 3;
    if (!binary && !indexed && !rgb) return {};
    if (binary) repairBinaryColourMap(page);
    const std::size_t rowBytes = static_cast<std::size_t>(lineBytes) * planes;
    const std::vector<unsigned char> rows = decodeRows(page, rowBytes * height, page[2] == 1);
    if (rows.empty()) return {};

    QImage image;
    if (binary) {
        image = QImage(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(static_cast<unsigned char>(page[16]), static_cast<unsigned char>(page[17]),
                                  static_cast<unsigned char>(page[18])),
                             qRgb(static_cast<unsigned char>(page[19]), static_cast<unsigned char>(page[20]),
                                  static_cast<unsigned char>(page[21]))});
        for (int y = 0; y < height; ++y)
            std::copy_n(rows.data() + rowBytes * y, (width + 7) / 8, image.scanLine(y));
    } else if (indexed) {
        if (page.size() < kHeaderSize + kPaletteTail ||
            static_cast<unsigned char>(page[page.size() - kPaletteTail]) != kPaletteMark)
            return {};
        QList<QRgb> colours;
        const auto* palette = reinterpret_cast<const unsigned char*>(page.constData() + page.size() - kPaletteTail + 1);
        for (int i = 0; i < 256; ++i) colours.push_back(qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        image = QImage(width, height, QImage::Format_Indexed8);
        image.setColorTable(colours);
        for (int y = 0; y < height; ++y) std::copy_n(rows.data() + rowBytes * y, width, image.scanLine(y));
    } else {
        image = QImage(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = rows.data() + rowBytes * y;
            unsigned char* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) out[3 * x + c] = row[lineBytes * c + x];
        }
    }
    image.setDotsPerMeterX(static_cast<int>(u16(page, 12) / kInchesPerMetre + 0.5));
    image.setDotsPerMeterY(static_cast<int>(u16(page, 14) / kInchesPerMetre + 0.5));
    return image;
}

}  // namespace

int PcxPageCount(const QByteArray& file) {
    if (isDcx(file)) return static_cast<int>(dcxOffsets(file).size());
    return isPcx(file) ? 1 : 0;
}

QImage ReadPcxPage(const QByteArray& file, int page) {
    if (!isDcx(file)) return page == 1 ? decodePage(file) : QImage();
    const std::vector<std::uint32_t> offsets = dcxOffsets(file);
    if (page < 1 || page > static_cast<int>(offsets.size())) return {};
    const std::uint32_t start = offsets[page - 1];
    // The page ends where the next one in the file starts.
    std::uint32_t end = static_cast<std::uint32_t>(file.size());
    for (const std::uint32_t offset : offsets)
        if (offset > start) end = std::min(end, offset);
    return decodePage(file.mid(start, end - start));
}

}  // namespace varnel
