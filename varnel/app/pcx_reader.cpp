#include "app/pcx_reader.h"

#include <QColor>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/image_limits.h"  // for WithinImageLimits

namespace varnel {

namespace {

constexpr unsigned char kPcxMaker = 0x0A;
constexpr std::uint32_t kDcxMagic = 0x3ADE68B1;
constexpr int kDcxMaxPages = 1023;  // the page table's size, ended early by a 0 offset
constexpr int kDcxHeadBytes = 4 + 4 * kDcxMaxPages;  // the magic number and the page table
constexpr int kHeaderSize = 128;
constexpr int kColourMapAt = 16;    // 16 RGB entries in the header
constexpr int kRunMarker = 0xC0;    // a byte with both high bits set starts a run
constexpr int kLongestRun = 0x3F;   // bytes one run (two bytes of data) gives
constexpr int kPaletteTail = 769;   // 0x0C and 256 RGB entries at the end of an 8-bit page
constexpr unsigned char kPaletteMark = 0x0C;
constexpr double kInchesPerMetre = 0.0254;
// Bytes a plane's line may hold beyond its pixels: writers pad lines to an
// even count, some to four bytes; a line claiming more is no picture's and
// would make a few header bytes ask for gigabytes.
constexpr int kMostLinePadding = 4;

std::uint16_t u16(const char* at) { return qFromLittleEndian<std::uint16_t>(at); }
std::uint32_t u32(const char* at) { return qFromLittleEndian<std::uint32_t>(at); }

// The layout of a page as its header gives it.
struct PageHeader {
    int bits = 0;
    int planes = 0;
    int lineBytes = 0;  // of one plane
    int width = 0;
    int height = 0;
    bool coded = false;  // run-length coded
    int xDpi = 0;
    int yDpi = 0;

    bool binary() const { return bits == 1 && planes == 1; }
    bool indexed() const { return bits == 8 && planes == 1; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(lineBytes) * planes; }
    std::size_t decodedBytes() const { return rowBytes() * static_cast<std::size_t>(height); }
    // Most bytes of the page's file data its rows can take (every byte a
    // run of one), with the header and the palette after them.
    std::size_t mostPageBytes() const { return kHeaderSize + 2 * decodedBytes() + kPaletteTail; }
};

// The page's header when it is one of a layout read here, within the image
// limits; nothing otherwise.
std::optional<PageHeader> readHeader(const QByteArray& page) {
    if (page.size() < kHeaderSize || static_cast<unsigned char>(page[0]) != kPcxMaker ||
        static_cast<unsigned char>(page[2]) > 1)
        return std::nullopt;
    const char* h = page.constData();
    PageHeader header;
    header.bits = static_cast<unsigned char>(h[3]);
    header.planes = static_cast<unsigned char>(h[65]);
    header.lineBytes = u16(h + 66);
    header.width = u16(h + 8) - u16(h + 4) + 1;
    header.height = u16(h + 10) - u16(h + 6) + 1;
    header.coded = h[2] == 1;
    header.xDpi = u16(h + 12);
    header.yDpi = u16(h + 14);
    const bool rgb = header.bits == 8 && header.planes == 3;
    if (!header.binary() && !header.indexed() && !rgb) return std::nullopt;
    if (header.width <= 0 || header.height <= 0 ||
        !document::WithinImageLimits(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height)))
        return std::nullopt;
    const int pixelBytes = (header.width * header.bits + 7) / 8;
    if (header.lineBytes < pixelBytes || header.lineBytes > pixelBytes + kMostLinePadding) return std::nullopt;
    return header;
}

// The offsets of a file's pages, each inside the file: {0} for a PCX file,
// the page table of a DCX file; empty for anything else and for a DCX
// table that names one page twice (each entry would be a page of its own).
std::vector<std::uint32_t> pageOffsets(QIODevice& file) {
    if (file.isSequential() || !file.seek(0)) return {};
    const QByteArray head = file.read(std::max(kDcxHeadBytes, kHeaderSize));
    const qint64 size = file.size();
    if (head.size() >= 8 && u32(head.constData()) == kDcxMagic) {
        std::vector<std::uint32_t> offsets;
        for (int i = 0; i < kDcxMaxPages && 4 + 4 * i + 4 <= head.size(); ++i) {
            const std::uint32_t offset = u32(head.constData() + 4 + 4 * i);
            if (offset == 0 || offset >= size) break;
            offsets.push_back(offset);
        }
        std::vector<std::uint32_t> sorted = offsets;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return {};
        return offsets;
    }
    if (readHeader(head.left(kHeaderSize))) return {0};
    return {};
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
// plane; empty when the data ends early. The data is measured against the
// length first: a run gives at most kLongestRun bytes for two.
std::vector<unsigned char> decodeRows(const QByteArray& page, std::size_t length, bool coded) {
    const std::size_t dataBytes = static_cast<std::size_t>(page.size() - kHeaderSize);
    if (length > (coded ? dataBytes / 2 * kLongestRun + dataBytes % 2 : dataBytes)) return {};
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

QImage decodePage(QByteArray page, const PageHeader& header) {
    if (page.size() < kHeaderSize) return {};
    if (header.binary()) repairBinaryColourMap(page);
    const std::size_t rowBytes = header.rowBytes();
    const std::vector<unsigned char> rows = decodeRows(page, header.decodedBytes(), header.coded);
    if (rows.empty()) return {};

    const int width = header.width;
    const int height = header.height;
    QImage image;
    if (header.binary()) {
        image = QImage(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(static_cast<unsigned char>(page[16]), static_cast<unsigned char>(page[17]),
                                  static_cast<unsigned char>(page[18])),
                             qRgb(static_cast<unsigned char>(page[19]), static_cast<unsigned char>(page[20]),
                                  static_cast<unsigned char>(page[21]))});
        for (int y = 0; y < height; ++y)
            std::copy_n(rows.data() + rowBytes * y, (width + 7) / 8, image.scanLine(y));
    } else if (header.indexed()) {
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
                for (int c = 0; c < 3; ++c) out[3 * x + c] = row[header.lineBytes * c + x];
        }
    }
    image.setDotsPerMeterX(static_cast<int>(header.xDpi / kInchesPerMetre + 0.5));
    image.setDotsPerMeterY(static_cast<int>(header.yDpi / kInchesPerMetre + 0.5));
    return image;
}

}  // namespace

int PcxPageCount(QIODevice& file) { return static_cast<int>(pageOffsets(file).size()); }

QImage ReadPcxPage(QIODevice& file, int page) {
    const std::vector<std::uint32_t> offsets = pageOffsets(file);
    if (page < 1 || page > static_cast<int>(offsets.size())) return {};
    const std::uint32_t start = offsets[page - 1];
    // The page ends where the next one in the file starts.
    qint64 end = file.size();
    for (const std::uint32_t offset : offsets)
        if (offset > start) end = std::min<qint64>(end, offset);
    if (!file.seek(start)) return {};
    const std::optional<PageHeader> header = readHeader(file.peek(kHeaderSize));
    if (!header) return {};
    // No more of the file than the rows can take.
    const qint64 bytes = std::min<qint64>(end - start, static_cast<qint64>(header->mostPageBytes()));
    return decodePage(file.read(bytes), *header);
}

}  // namespace varnel
