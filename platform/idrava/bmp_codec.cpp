// BMP files: the file header, then a DIB (header, colour table, rows).
// Read: uncompressed 1, 4, 8, 24 and 32 bits. Written bottom-up, as most
// readers expect.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap.h"  // for BITMAPFILEHEADER, kBitmapFileType
#include "codec.h"
#include "dib_layout.h"
#include "file_bytes.h"
#include "idrava_image.h"  // for CalculateCje
#include "idrava_result.h"
#include "image_buffer.h"

namespace idrava {

namespace {

// Serves BMP files to the library through the ImageCodec interface. Looking and loading both go
// through parseFile, which fills a DibGeometry; looking turns that into an ImageFileInfo from the
// head of the file alone, while loading hands it to imageFromDib with the colour table and the
// pixels. Saving takes the header bytes from dibHeaderFor and streams the rows after them. The
// codec keeps no state between calls.
constexpr std::size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);
constexpr std::size_t kLongestHeader = 124;
constexpr double kMetresPerInch = 0.0254;

// The DIB header behind the file header.
int parseFile(const std::vector<std::uint8_t>& bytes, DibGeometry& dib) {
    // The 4 extra bytes are the size field that opens every DIB header, so parseDibHeader always
    // has at least that much to look at.
    if (bytes.size() < kFileHeaderSize + 4) return kIdravaDamagedFile;
    return parseDibHeader(bytes.data() + kFileHeaderSize, bytes.size() - kFileHeaderSize, dib);
}

ImageFileInfo infoOf(const DibGeometry& dib) {
    ImageFileInfo info;
    info.width = dib.width;
    info.height = dib.height;
    // 32-bit files are reported as 24, the deepest format a CPICT_INFO holds.
    info.bitsPerPixel = static_cast<std::int16_t>(dib.bitCount == 32 ? 24 : dib.bitCount);
    info.paletteCount = static_cast<std::int16_t>(dib.bitCount <= 8 ? dib.colourCount : 0);
    // The file stores pixels per metre: 11811 * 0.0254 gives 299.9994, which dpiFromFile takes as
    // the resolution.
    info.xDpi = dpiFromFile(dib.xPelsPerMeter * kMetresPerInch);
    info.yDpi = dpiFromFile(dib.yPelsPerMeter * kMetresPerInch);
    return info;
}

class BmpCodec final : public ImageCodec {
public:
    CPictSaveType saveType() const override { return kSaveBmp; }

    bool canRead(std::span<const std::uint8_t> head) const override {
        return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
    }

    int readInfo(const char* path, int pageIndex, ImageFileInfo& info) const override {
        if (pageIndex != 0) return kIdravaNoSuchPage;
        std::vector<std::uint8_t> head;
        int result = readFileHead(path, kFileHeaderSize + kLongestHeader, head);
        DibGeometry dib;
        if (result == kIdravaOk) result = parseFile(head, dib);
        if (result == kIdravaOk) info = infoOf(dib);
        return result;
    }

    int read(const char* path, int pageIndex, CPICT_INFO& out, Progress& progress) const override {
        if (pageIndex != 0) return kIdravaNoSuchPage;
        std::vector<std::uint8_t> bytes;
        int result = readWholeFile(path, bytes);
        DibGeometry dib;
        if (result == kIdravaOk) result = parseFile(bytes, dib);
        if (result != kIdravaOk) return result;
        if (!progress.begin(dib.height)) return kIdravaStopped;
        BITMAPFILEHEADER fileHeader;
        // parseFile has already made sure that bytes holds a whole file header, so this copy stays
        // inside it.
        std::memcpy(&fileHeader, bytes.data(), kFileHeaderSize);
        const std::size_t tableStart = kFileHeaderSize + dib.headerSize;
        if (tableStart + dib.colourTableBytes() > bytes.size()) return kIdravaDamagedFile;
        // The pixels start where the file header says, which may leave a gap after the colour
        // table. An offset inside the headers or past the end of the file is refused, so the
        // length passed on below cannot wrap around.
        if (fileHeader.bfOffBits < tableStart || fileHeader.bfOffBits > bytes.size()) return kIdravaDamagedFile;
        result = imageFromDib(dib, bytes.data() + tableStart, bytes.data() + fileHeader.bfOffBits,
                              bytes.size() - fileHeader.bfOffBits, out);
        if (result == kIdravaOk && !progress.end(dib.height)) return kIdravaStopped;
        return result;
    }

    int write(std::FILE* file, const CPICT_INFO& image, Progress& progress) const override {
        const std::vector<std::uint8_t> header = dibHeaderFor(image, false);
        const auto rowBytes = static_cast<std::size_t>(CalculateCje(image.width, image.bitsPerPixel));
        BITMAPFILEHEADER fileHeader{};
        fileHeader.bfType = kBitmapFileType;
        fileHeader.bfOffBits = static_cast<DWORD>(kFileHeaderSize + header.size());
        fileHeader.bfSize = static_cast<DWORD>(fileHeader.bfOffBits + rowBytes * image.height);
        if (std::fwrite(&fileHeader, kFileHeaderSize, 1, file) != 1 || std::fwrite(header.data(), header.size(), 1, file) != 1)
            return kIdravaWriteFailed;
        std::vector<std::uint8_t> row(rowBytes, 0);
        // The image's rows may be longer or shorter than the file's. With 10 pixels of 24 bits a
        // file row is 32 bytes: from a 30-byte source row 30 are copied and the last two stay
        // zero, from a 40-byte one only 32 are taken.
        const std::size_t used = std::min(rowBytes, static_cast<std::size_t>(image.bytesPerRow));
        for (std::int32_t i = 0; i < image.height; ++i) {
            // Memory has the top row first, so a height of 3 writes rows 2, 1, 0.
            std::memcpy(row.data(), rowOf(image, image.height - 1 - i), used);
            if (std::fwrite(row.data(), rowBytes, 1, file) != 1) return kIdravaWriteFailed;
            if (!progress.rows(i + 1, image.height)) return kIdravaStopped;
        }
        return kIdravaOk;
    }
};

}  // namespace

const ImageCodec& bmpCodec() {
    static const BmpCodec codec;
    return codec;
}

}  // namespace idrava
