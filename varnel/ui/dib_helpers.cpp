/*
 * Reads fields of bitmap headers in memory, loads BMP files, converts them to another bit depth,
 * keeps ruled-line records in a file beside an image, and saves part of a page image. The GetDib
 * functions rest on one test that tells the two header layouts apart, and the loader and the
 * converter use them on bytes just read from disk. Those accessors check no bounds, so callers
 * must first make sure the header is complete. The file functions report failure by an empty, zero
 * or false result.
 */
#include "ui/dib_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "base/file_helpers.h"  // for ChangeFileExtension
#include "bitmap.h"
#include "idrava.h"
#include "ui/progress_boxes.h"

namespace varnel {
namespace {

constexpr DWORD kMaxPaletteEntries = 256;

constexpr DWORD kInfoHeaderSize = 40;
constexpr int kBmpFileHeaderBytes = 14;

// Both header layouts begin with their own size. From 40 bytes up, width and height are 32-bit and
// palette entries take 4 bytes; below that, they are 16-bit and 3 bytes.
bool isInfoHeader(const void* header) {
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    return size >= kInfoHeaderSize;
}

// Copies the bytes out because the header may lie at an unaligned address. The caller must know
// that offset plus field size is inside the header.
template <typename T>
T fieldAt(const void* header, size_t offset) {
    T value{};
    std::memcpy(&value, static_cast<const BYTE*>(header) + offset, sizeof value);
    return value;
}

// The depth follows size, width, height and planes: 4+4+4+2 = 14 in the long layout, 4+2+2+2 = 10
// in the short one.
WORD bitCountOf(const void* header) { return fieldAt<WORD>(header, isInfoHeader(header) ? 14 : 10); }

DWORD headerSizeOf(const void* header) { return fieldAt<DWORD>(header, 0); }

}  // namespace

int GetDibWidth(const void* header) {
    return isInfoHeader(header) ? fieldAt<int32_t>(header, 4) : fieldAt<uint16_t>(header, 4);
}

// Negative for a long header whose rows run from the top down. The sign is passed on, so callers
// that need a row count must take the absolute value.
int GetDibHeight(const void* header) {
    return isInfoHeader(header) ? fieldAt<int32_t>(header, 8) : fieldAt<uint16_t>(header, 6);
}

int GetDibColorCount(const void* header) {
    if (isInfoHeader(header)) {
        // A palette has at most 256 entries; a larger count is damage, and
        // the depth's own count stands in for it.
        const DWORD used = fieldAt<DWORD>(header, 32);
        if (used != 0 && used <= kMaxPaletteEntries) return static_cast<int>(used);
    }
    // Reached for short headers, which have no count field, and for a count of zero, which means
    // the full palette of the depth. Depths above 8 then have no palette.
    switch (bitCountOf(header)) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// In bytes: 256 colours take 1024 with a long header and 768 with a short one.
int GetDibPaletteSize(const void* header) { return GetDibColorCount(header) * (isInfoHeader(header) ? 4 : 3); }

// In a packed bitmap the pixels follow header and palette directly. A 40-byte header with 256
// colours puts them at 40 + 1024 = 1064.
const BYTE* GetDibBitsAddress(const void* header) {
    return static_cast<const BYTE*>(header) + headerSizeOf(header) + GetDibPaletteSize(header);
}

WORD GetDibBitCount(const void* header) { return bitCountOf(header); }

// Drops the 14-byte file header and keeps the rest as one block. When the file can't be opened or
// fails a check, the result holds no bytes.
document::PackedDib ReadDibFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return {};
    BYTE fileHeader[kBmpFileHeaderBytes];
    struct stat status {};
    std::vector<std::uint8_t> bytes;
    // More than 14 + 12 bytes are required, so that even the short header is there in full before
    // its fields are read.
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader && fileHeader[0] == 'B' &&
        fileHeader[1] == 'M' && fstat(fileno(file), &status) == 0 && status.st_size > kBmpFileHeaderBytes + 12) {
        bytes.resize(static_cast<std::size_t>(status.st_size - kBmpFileHeaderBytes));
        // The checks below must keep their order. The palette size is computed from fields inside
        // the header, which may be read only once the whole header is known to fit.
        const bool whole = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // The header must fit the bytes it came in, or the helpers above would read past them.
        const bool sane = whole && headerSizeOf(bytes.data()) <= bytes.size() &&
                          headerSizeOf(bytes.data()) + static_cast<std::size_t>(GetDibPaletteSize(bytes.data())) <=
                              bytes.size();
        if (!sane) bytes.clear();
    }
    std::fclose(file);
    return document::PackedDib(std::move(bytes));
}

// The eight extra bytes leave room for ".drw" and the final NUL even when the image name has no
// extension. The name is changed in place, and the string is then cut at its first NUL.
std::string RuledLineFilePath(const char* imagePath) {
    std::string path(std::strlen(imagePath) + 8, '\0');
    std::memcpy(path.data(), imagePath, std::strlen(imagePath) + 1);
    ChangeFileExtension(path.data(), path.size(), ".drw");
    path.resize(std::strlen(path.c_str()));
    return path;
}

// The file is a two-byte count, low byte first, followed by the raw records. 300 records give the
// bytes 2C 01. The count is a signed 16-bit number, hence the limit of 32767.
int WriteRuledLineFile(const char* imagePath, std::span<const RuledLineRecord> records) {
    if (records.size() > INT16_MAX) return 0;
    std::FILE* file = std::fopen(RuledLineFilePath(imagePath).c_str(), "wb");
    if (file == nullptr) return 0;
    const auto count = static_cast<int16_t>(records.size());
    const uint8_t countBytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
    bool written = std::fwrite(countBytes, 1, 2, file) == 2;
    // After one failed write the short circuit skips the remaining ones.
    for (const RuledLineRecord& record : records) written = written && std::fwrite(record.data(), 1, record.size(), file) == record.size();
    // fclose stands first so that it runs even after a failed write. Its result counts too, since
    // buffered data may reach the disk only then.
    written = std::fclose(file) == 0 && written;
    return written ? 1 : 0;
}

// The caller's vector is replaced only when every record was read; on failure it keeps its old
// content.
int ReadRuledLineFile(const char* imagePath, std::vector<RuledLineRecord>& records) {
    std::FILE* file = std::fopen(RuledLineFilePath(imagePath).c_str(), "rb");
    if (file == nullptr) return 0;
    uint8_t countBytes[2];
    int result = 0;
    if (std::fread(countBytes, 1, 2, file) == 2) {
        const auto count = static_cast<int16_t>(countBytes[0] | countBytes[1] << 8);
        // A negative count must not reach the cast, where it would become a huge size. It yields
        // an empty vector here and is rejected through whole.
        std::vector<RuledLineRecord> read(count > 0 ? static_cast<size_t>(count) : 0);
        bool whole = count >= 0;
        for (RuledLineRecord& record : read) whole = whole && std::fread(record.data(), 1, record.size(), file) == record.size();
        if (whole) {
            records = std::move(read);
            result = 1;
        }
    }
    std::fclose(file);
    return result;
}

namespace {

// Rows are converted in bands of this many, which bounds the memory used and sets how often the
// progress bar moves.
constexpr int kBmpBandRows = 100;
constexpr uint32_t kInfoHeaderBytes = 40;

struct Bgr {
    uint8_t blue, green, red;
    bool operator==(const Bgr&) const = default;
};

// Rows are padded to a multiple of four bytes. 33 pixels of 1 bit give (33 + 31) / 32 * 4 = 8
// bytes.
uint32_t rowBytes(int bits, int width) { return static_cast<uint32_t>((bits * width + 31) / 32 * 4); }

// One source pixel through its colour table, or from its bits.
Bgr readPixel(const uint8_t* row, int x, int bits, const std::vector<Bgr>& table) {
    // An index beyond a short colour table reads as black instead of running past its end.
    auto fromTable = [&](size_t index) { return index < table.size() ? table[index] : Bgr{0, 0, 0}; };
    switch (bits) {
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of row[1].
        case 1: return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
        case 4: return fromTable(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
        case 8: return fromTable(row[x]);
        case 16: {
            const uint16_t value = static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
            return {static_cast<uint8_t>(value & 0x1F), static_cast<uint8_t>((value >> 5) & 0x1F),
                    static_cast<uint8_t>((value >> 10) & 0x1F)};
        }
        case 24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        default: return {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    }
}

// Depths up to 8 store the index, deeper ones the colour. Depths 1 and 4 only add bits with OR, so
// the row must be zeroed beforehand.
void writePixel(uint8_t* row, int x, int bits, const Bgr& colour, size_t index) {
    switch (bits) {
        case 1:
            if (index != 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            break;
        case 4:
            // The even pixel takes the upper half: index 5 at x = 2 makes row[1] 0x50.
            row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
            break;
        case 8:
            row[x] = static_cast<uint8_t>(index);
            break;
        case 16: {
            // Five bits a channel, as the channels' top bits.
            const uint16_t value = static_cast<uint16_t>((colour.blue >> 3) | (colour.green >> 3) << 5 | (colour.red >> 3) << 10);
            // The low byte goes first. A red of 255 alone gives 0x7C00, stored as 00 7C.
            row[2 * x] = static_cast<uint8_t>(value);
            row[2 * x + 1] = static_cast<uint8_t>(value >> 8);
            break;
        }
        case 24:
            row[3 * x] = colour.blue;
            row[3 * x + 1] = colour.green;
            row[3 * x + 2] = colour.red;
            break;
        default:
            row[4 * x] = colour.blue;
            row[4 * x + 1] = colour.green;
            row[4 * x + 2] = colour.red;
            row[4 * x + 3] = 0;
            break;
    }
}

// Closes the file on every early return. unique_ptr doesn't call it for a null pointer, so a
// failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

template <typename T>
void putField(std::vector<uint8_t>& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

// Returns 1 on success, otherwise 0. The target is created only after the source header has passed
// its checks, and a later failure deletes it again. The paths must name different files, because
// opening the target empties it while the source is still to be read. For depths up to 8 the
// palette is collected from the colours met, in order of first appearance.
int ConvertBmpFileBitCount(const char* sourcePath, const char* targetPath, int bitCount, CProgressCtrl* progress) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return 0;
    File source(std::fopen(sourcePath, "rb"));
    if (!source) return 0;
    struct stat status {};
    fstat(fileno(source.get()), &status);
    if (progress != nullptr) {
        // The range is the source's size in bytes, because the position is later taken from ftell.
        progress->SetRange32(0, static_cast<int>(status.st_size));
        progress->SetPos(0);
    }
    uint8_t fileHeader[kBmpFileHeaderBytes];
    if (std::fread(fileHeader, 1, sizeof fileHeader, source.get()) != sizeof fileHeader || fileHeader[0] != 'B' ||
        fileHeader[1] != 'M') {
        return 0;
    }
    uint32_t pixelOffset = 0;
    std::memcpy(&pixelOffset, fileHeader + 10, 4);
    // The pixels can't start before byte 54, the end of the two headers, nor beyond the end of the
    // file. This also keeps the subtraction below from wrapping.
    if (pixelOffset < kBmpFileHeaderBytes + kInfoHeaderBytes || pixelOffset > static_cast<uint64_t>(status.st_size)) return 0;
    std::vector<uint8_t> header(pixelOffset - kBmpFileHeaderBytes);
    if (std::fread(header.data(), 1, header.size(), source.get()) != header.size()) return 0;
    if (!isInfoHeader(header.data()) || fieldAt<uint32_t>(header.data(), 16) != 0) return 0;  // compressed
    const int width = GetDibWidth(header.data());
    const int height = GetDibHeight(header.data());
    const int sourceBits = bitCountOf(header.data());
    // Only the row count drops the sign. The signed height is copied to the target and rows are
    // written in the order read, so a top-down image stays top-down.
    const int rows = std::abs(height);
    if (width <= 0 || rows == 0 || (sourceBits != 1 && sourceBits != 4 && sourceBits != 8 && sourceBits != 16 &&
                                    sourceBits != 24 && sourceBits != 32)) {
        return 0;
    }
    std::vector<Bgr> sourceTable;
    const int sourceColours = sourceBits <= 8 ? GetDibColorCount(header.data()) : 0;
    const size_t headerSize = headerSizeOf(header.data());
    // Stops early when the pixel offset cuts the table short; readPixel gives black for the
    // missing entries.
    for (int i = 0; i < sourceColours && headerSize + 4 * static_cast<size_t>(i) + 3 <= header.size(); ++i) {
        const uint8_t* entry = header.data() + headerSize + 4 * i;
        sourceTable.push_back({entry[0], entry[1], entry[2]});
    }

    const size_t tableEntries = bitCount <= 8 ? size_t{1} << bitCount : 0;
    const uint32_t targetRowBytes = rowBytes(bitCount, width);
    const uint32_t imageSize = targetRowBytes * static_cast<uint32_t>(rows);
    // For 8 bits this is 14 + 40 + 256 * 4 = 1078; above 8 bits there is no table and it is 54.
    const uint32_t targetOffset = kBmpFileHeaderBytes + kInfoHeaderBytes + static_cast<uint32_t>(tableEntries * 4);
    std::vector<uint8_t> outHeader(targetOffset, 0);
    outHeader[0] = 'B';
    outHeader[1] = 'M';
    putField<uint32_t>(outHeader, 2, targetOffset + imageSize);
    putField<uint32_t>(outHeader, 10, targetOffset);
    std::memcpy(outHeader.data() + kBmpFileHeaderBytes, header.data(), kInfoHeaderBytes);
    putField<uint16_t>(outHeader, kBmpFileHeaderBytes + 14, static_cast<uint16_t>(bitCount));
    putField<uint32_t>(outHeader, kBmpFileHeaderBytes + 20, imageSize);
    putField<uint32_t>(outHeader, kBmpFileHeaderBytes + 32, static_cast<uint32_t>(tableEntries));
    putField<uint32_t>(outHeader, kBmpFileHeaderBytes + 36, static_cast<uint32_t>(tableEntries));
    // Unused table entries are white.
    std::memset(outHeader.data() + kBmpFileHeaderBytes + kInfoHeaderBytes, 0xFF, tableEntries * 4);

    File target(std::fopen(targetPath, "wb"));
    if (!target) return 0;
    // The file is closed before it is removed, since some systems refuse to delete an open one.
    // Returning 0 lets callers write "return fail()".
    auto fail = [&] {
        target.reset();
        std::remove(targetPath);
        if (progress != nullptr) progress->SetPos(0);
        return 0;
    };
    // The palette goes out as a placeholder here, because its colours are known only after the
    // last row.
    if (std::fwrite(outHeader.data(), 1, outHeader.size(), target.get()) != outHeader.size()) return fail();
    if (std::fseek(source.get(), pixelOffset, SEEK_SET) != 0) return fail();

    std::vector<Bgr> table;
    const uint32_t sourceRowBytes = rowBytes(sourceBits, width);
    std::vector<uint8_t> band(static_cast<size_t>(sourceRowBytes) * kBmpBandRows);
    std::vector<uint8_t> outRow(targetRowBytes);
    for (int first = 0; first < rows; first += kBmpBandRows) {
        const int bandRows = std::min(kBmpBandRows, rows - first);
        const size_t bandBytes = static_cast<size_t>(sourceRowBytes) * bandRows;
        if (std::fread(band.data(), 1, bandBytes, source.get()) != bandBytes) return fail();
        // A first pass over the band adds its new colours. Entries are only appended, so indices
        // already written for earlier bands stay right.
        if (tableEntries != 0) {
            for (int y = 0; y < bandRows; ++y) {
                for (int x = 0; x < width; ++x) {
                    const Bgr colour = readPixel(band.data() + static_cast<size_t>(y) * sourceRowBytes, x, sourceBits, sourceTable);
                    if (std::find(table.begin(), table.end(), colour) != table.end()) continue;
                    // One colour too many ends the conversion, such as the 17th for 4 bits;
                    // colours are not merged to fit.
                    if (table.size() == tableEntries) return fail();
                    table.push_back(colour);
                }
            }
        }
        for (int y = 0; y < bandRows; ++y) {
            // Clears the bits of the previous row, which writePixel would otherwise mix in, and
            // keeps the padding bytes zero.
            std::fill(outRow.begin(), outRow.end(), 0);
            const uint8_t* row = band.data() + static_cast<size_t>(y) * sourceRowBytes;
            for (int x = 0; x < width; ++x) {
                const Bgr colour = readPixel(row, x, sourceBits, sourceTable);
                // The first pass has put every colour of this band into the table, so the search
                // always finds one.
                const size_t index = tableEntries != 0 ? static_cast<size_t>(std::find(table.begin(), table.end(), colour) - table.begin()) : 0;
                writePixel(outRow.data(), x, bitCount, colour, index);
            }
            if (std::fwrite(outRow.data(), 1, outRow.size(), target.get()) != outRow.size()) return fail();
        }
        if (progress != nullptr) progress->SetPos(static_cast<int>(std::ftell(source.get())));
    }
    if (tableEntries != 0) {
        std::vector<uint8_t> entries(tableEntries * 4, 0xFF);
        for (size_t i = 0; i < table.size(); ++i) {
            entries[4 * i] = table[i].blue;
            entries[4 * i + 1] = table[i].green;
            entries[4 * i + 2] = table[i].red;
            entries[4 * i + 3] = 0;
        }
        // Goes back over the placeholder palette with the real colours; entries beyond those found
        // stay white.
        if (std::fseek(target.get(), kBmpFileHeaderBytes + kInfoHeaderBytes, SEEK_SET) != 0 ||
            std::fwrite(entries.data(), 1, entries.size(), target.get()) != entries.size()) {
            return fail();
        }
    }
    // release() hands the file over so that it is not closed twice. A failed close counts as
    // failure, and fail() then finds no open file and only removes the target.
    if (std::fclose(target.release()) != 0) return fail();
    if (progress != nullptr) progress->SetPos(0);
    return 1;
}

// Loads the page, cuts out the area, shrinks it when a lower resolution is wanted, and saves it.
// Each step runs only if the one before succeeded.
bool SaveImageAreaToFile(const PageImageRef& page, const RECT& rect, const char* targetPath, int resolution,
                         int format, int quality) {
    constexpr int kDraftQuality = 30;
    constexpr double kDraftScale = 0.4;
    constexpr int kFairQuality = 75;
    constexpr double kFairScale = 0.7;
    constexpr int kLowestResolution = 73;
    constexpr int kScreenResolution = 72;
    constexpr double kSmallestScale = 0.1;

    CPICT_INFO picture{};
    InitCPictInfo(&picture);
    // fileName takes a writable pointer, so it gets a local copy, which must live as long as the
    // picture uses it.
    std::string name = page.path;
    picture.fileName = name.data();
    if (LoadImageFileProc(&picture, 0, 0) <= 0) {
        ClearCPictInfo(&picture);
        return false;
    }
    const int imageDpi = picture.xDpi > 0 ? picture.xDpi : page.dpi;
    int chosen = resolution;
    // For 1-bit pictures the resolution argument is ignored and the quality decides: at 300 dpi,
    // quality 30 gives 120.
    if (picture.bitsPerPixel == 1) {
        chosen = quality == kDraftQuality  ? static_cast<int>(imageDpi * kDraftScale)
                 : quality == kFairQuality ? static_cast<int>(imageDpi * kFairScale)
                                           : imageDpi;
    }
    // Never above the picture's own resolution, except that results below 73 become 72. For a 300
    // dpi picture, a request of 600 gives 300 and one of 50 gives 72.
    chosen = std::min(chosen, imageDpi) < kLowestResolution ? kScreenResolution : std::min(chosen, imageDpi);
    // An unknown resolution gives 1.0, which avoids dividing by zero and means no shrinking.
    const double scale = imageDpi > 0 ? static_cast<double>(chosen) / imageDpi : 1.0;

    CPICT_INFO area{};
    InitCPictInfo(&area);
    bool done = MakeSubPictImageFromPict(&picture, &rect, &area) > 0;
    ClearCPictInfo(&picture);
    CPICT_INFO* result = &area;
    CPICT_INFO shrunk{};
    // Initialised even if no shrinking follows, because the clean-up at the end clears it in
    // either case.
    InitCPictInfo(&shrunk);
    // A scale of 0.1 or less is not applied: 1200 dpi with 100 chosen is about 0.08, so the area
    // is saved at full size and marked 1200.
    if (done && scale < 1.0 && scale > kSmallestScale) {
        done = MakeShrinkImageFromPict(&area, &shrunk, scale, 1) > 0;
        result = &shrunk;
    }
    if (done) {
        // The saved file states the resolution it was shrunk to.
        const int saved = scale >= 1.0 || scale <= kSmallestScale ? imageDpi : chosen;
        result->xDpi = result->yDpi = static_cast<int16_t>(saved);
        std::string target = targetPath;
        result->fileName = target.data();
        result->saveType = static_cast<int16_t>(format);
        if (format == kSaveJpeg) result->quality = static_cast<int16_t>(quality);
        done = SaveImageFileProc(result) > 0;
    }
    ClearCPictInfo(&area);
    ClearCPictInfo(&shrunk);
    return done;
}

// Turns finished rows into a percentage: 250 of 1000 sets 25. The product is computed in 64 bits
// so that large counts don't overflow, and a total of zero is skipped before the division.
// progressBox must be null or point to a CProgShow, as the cast can't check it.
int ImageProgressCallback(int phase, int done, int total, HWND, void* progressBox) {
    constexpr int kRowsPhase = 1;
    auto* box = static_cast<CProgShow*>(progressBox);
    if (phase == kRowsPhase && box != nullptr && total > 0) {
        box->m_progress.SetPos(static_cast<int>(static_cast<long long>(done) * 100 / total));
        box->IsCancelled();
    }
    return 1;
}

}  // namespace varnel
