/*
 * Reads, copies and converts bitmaps held in global memory blocks, and keeps a page's ruled-line
 * records in a file beside its image. The header functions work on raw bytes laid out as header,
 * palette, pixels, and build on one another: colour count gives palette size, which gives the
 * address of the pixels. They check no bounds themselves, so the caller must know that the block
 * holds what they read. Handles returned by the copy and load functions belong to the caller.
 */
#include "app/dib_helpers.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/file_helpers.h"  // for ChangeFileExtension
#include "app/progress_boxes.h"
#include "bitmap.h"
#include "globalmem.h"
#include "idrava.h"

namespace varnel {
namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr int kBmpFileHeaderBytes = 14;
constexpr uint16_t kTiffPackBits = 32773;

// Sizes above 40, such as the V4 and V5 headers, count as info headers too, since they begin with
// the same fields. Anything smaller is read with the 12-byte core layout.
bool isInfoHeader(const void* header) {
    DWORD size = 0;
    std::memcpy(&size, header, sizeof size);
    return size >= kInfoHeaderSize;
}

// Goes through memcpy because the field may be unaligned and the bytes are not objects of type T.
template <typename T>
T fieldAt(const void* header, size_t offset) {
    T value{};
    std::memcpy(&value, static_cast<const BYTE*>(header) + offset, sizeof value);
    return value;
}

// The core header stores width and height in 16 bits each, which puts its bit count at offset 10
// instead of 14.
WORD bitCountOf(const void* header) { return fieldAt<WORD>(header, isInfoHeader(header) ? 14 : 10); }

DWORD headerSizeOf(const void* header) { return fieldAt<DWORD>(header, 0); }

}  // namespace

int GetDibWidth(const void* header) {
    return isInfoHeader(header) ? fieldAt<int32_t>(header, 4) : fieldAt<uint16_t>(header, 4);
}

// The sign of an info header's height is kept, so a top-down bitmap gives a negative number.
int GetDibHeight(const void* header) {
    return isInfoHeader(header) ? fieldAt<int32_t>(header, 8) : fieldAt<uint16_t>(header, 6);
}

// A nonzero count in an info header wins over the bit depth. Otherwise 8 bits give 256 colours,
// and 24 bits give 0, meaning no palette.
int GetDibColorCount(const void* header) {
    if (isInfoHeader(header)) {
        const DWORD used = fieldAt<DWORD>(header, 32);
        if (used != 0) return static_cast<int>(used);
    }
    switch (bitCountOf(header)) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}

// Palette entries take 4 bytes after an info header and 3 after a core header, so 256 colours take
// 1024 or 768 bytes.
int GetDibPaletteSize(const void* header) { return GetDibColorCount(header) * (isInfoHeader(header) ? 4 : 3); }

// For a 40-byte header with 256 colours the pixels start at 40 + 1024 = 1064.
const BYTE* GetDibBitsAddress(const void* header) {
    return static_cast<const BYTE*>(header) + headerSizeOf(header) + GetDibPaletteSize(header);
}

WORD GetDibBitCount(HGLOBAL block) {
    if (block == nullptr) return 0;
    const void* header = GlobalLock(block);
    if (header == nullptr) return 0;
    const WORD bits = GlobalSize(block) >= 12 ? bitCountOf(header) : 0;
    GlobalUnlock(block);
    return bits;
}

HGLOBAL CopyGlobalMemory(HGLOBAL block) {
    if (block == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    if (copy == nullptr) return nullptr;
    const void* from = GlobalLock(block);
    void* to = GlobalLock(copy);
    // One lock may have succeeded where the other failed, so each is undone on its own test before
    // the copy is freed. The source block stays the caller's.
    if (from == nullptr || to == nullptr) {
        if (from != nullptr) GlobalUnlock(block);
        if (to != nullptr) GlobalUnlock(copy);
        GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to, from, size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    return copy;
}

HGLOBAL ReadDibFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    BYTE fileHeader[kBmpFileHeaderBytes];
    struct stat status {};
    HGLOBAL block = nullptr;
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader && fileHeader[0] == 'B' &&
        fileHeader[1] == 'M' && fstat(fileno(file), &status) == 0 && status.st_size > kBmpFileHeaderBytes + 12) {
        // The 14-byte file header is left out, so the block starts at the bitmap header, where the
        // functions above expect it.
        const auto bytes = static_cast<SIZE_T>(status.st_size - kBmpFileHeaderBytes);
        block = GlobalAlloc(GHND, bytes);
        void* data = block != nullptr ? GlobalLock(block) : nullptr;
        // A file that ends early fails here. The tests below run in order: the header size is
        // compared before the palette size is worked out from fields inside that header.
        const bool whole = data != nullptr && std::fread(data, 1, bytes, file) == bytes;
        // The header must fit the block it came in, or the helpers above would read past it.
        const bool sane = whole && headerSizeOf(data) <= bytes &&
                          headerSizeOf(data) + static_cast<SIZE_T>(GetDibPaletteSize(data)) <= bytes;
        if (data != nullptr) GlobalUnlock(block);
        if (!sane && block != nullptr) {
            GlobalFree(block);
            block = nullptr;
        }
    }
    std::fclose(file);
    return block;
}

bool SavePageImageFile(HGLOBAL dib, const char* path) {
    const void* header = dib != nullptr ? GlobalLock(dib) : nullptr;
    if (header == nullptr) return false;
    CPICT_INFO picture{};
    InitCPictInfo(&picture);
    const bool converted =
        ConvertDIBToCPict(&picture, static_cast<const BITMAPINFOHEADER*>(header), GetDibBitsAddress(header)) > 0;
    GlobalUnlock(dib);
    // The picture only points into name, so name must stay unchanged while the picture is in use.
    std::string name = path;
    picture.fileName = name.data();
    picture.saveType = kSaveTiff;
    picture.compression = kTiffPackBits;
    // A failed conversion skips the save but still reaches the clearing below.
    const bool saved = converted && SaveImageFileProc(&picture) > 0;
    ClearCPictInfo(&picture);
    return saved;
}

HGLOBAL LoadPageImageFile(const char* path) {
    CPICT_INFO picture{};
    InitCPictInfo(&picture);
    std::string name = path;
    picture.fileName = name.data();
    HGLOBAL header = nullptr;
    HGLOBAL packed = nullptr;
    if (LoadImageFileProc(&picture, 0, 0) > 0 && ConvertCPictToDIB(&picture, &header) > 0) {
        const SIZE_T headerBytes = GlobalSize(header);
        // The conversion yields the header in a block of its own while the rows stay in the
        // picture, so both are joined here. A 48-byte header block and 100 rows of 200 bytes make
        // 20,048 bytes.
        const SIZE_T rowBytes = static_cast<SIZE_T>(picture.bytesPerRow) * static_cast<SIZE_T>(picture.height);
        packed = GlobalAlloc(GHND, headerBytes + rowBytes);
        auto* to = packed != nullptr ? static_cast<BYTE*>(GlobalLock(packed)) : nullptr;
        const void* from = GlobalLock(header);
        if (to != nullptr && from != nullptr) {
            std::memcpy(to, from, headerBytes);
            std::memcpy(to + headerBytes, picture.bits, rowBytes);
        }
        if (from != nullptr) GlobalUnlock(header);
        if (to != nullptr) GlobalUnlock(packed);
        // Without both locks nothing was copied, so the caller gets nullptr instead of a zeroed
        // block.
        if ((to == nullptr || from == nullptr) && packed != nullptr) {
            GlobalFree(packed);
            packed = nullptr;
        }
        MIClearDIBHeader(&header);
    }
    ClearCPictInfo(&picture);
    return packed;
}

std::string RuledLineFilePath(const char* imagePath) {
    // The extension is changed in place, so the buffer needs spare room: a path without one grows
    // by 4 characters plus the terminator. The final resize drops the padding.
    std::string path(std::strlen(imagePath) + 8, '\0');
    std::memcpy(path.data(), imagePath, std::strlen(imagePath) + 1);
    ChangeFileExtension(path.data(), path.size(), ".drw");
    path.resize(std::strlen(path.c_str()));
    return path;
}

int WriteRuledLineFile(const char* imagePath, std::span<const RuledLineRecord> records) {
    // The count is stored as a signed 16-bit number, low byte first: 300 records give the bytes 2C
    // 01.
    if (records.size() > INT16_MAX) return 0;
    std::FILE* file = std::fopen(RuledLineFilePath(imagePath).c_str(), "wb");
    if (file == nullptr) return 0;
    const auto count = static_cast<int16_t>(records.size());
    const uint8_t countBytes[2] = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>((count >> 8) & 0xFF)};
    bool written = std::fwrite(countBytes, 1, 2, file) == 2;
    for (const RuledLineRecord& record : records) written = written && std::fwrite(record.data(), 1, record.size(), file) == record.size();
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered bytes may fail only at that point.
    written = std::fclose(file) == 0 && written;
    return written ? 1 : 0;
}

int ReadRuledLineFile(const char* imagePath, std::vector<RuledLineRecord>& records) {
    std::FILE* file = std::fopen(RuledLineFilePath(imagePath).c_str(), "rb");
    if (file == nullptr) return 0;
    uint8_t countBytes[2];
    int result = 0;
    if (std::fread(countBytes, 1, 2, file) == 2) {
        const auto count = static_cast<int16_t>(countBytes[0] | countBytes[1] << 8);
        // Records go into a local list that replaces the caller's only when all were read. A
        // negative count or a short file returns 0 and leaves records alone; a count of 0 succeeds
        // with an empty list.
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

int ImageProgressCallback(int phase, int done, int total, HWND, void* progressBox) {
    constexpr int kRowsPhase = 1;
    auto* box = static_cast<CProgShow*>(progressBox);
    if (phase == kRowsPhase && box != nullptr && total > 0) {
        // Multiplying in long long keeps large row counts from overflowing; 30 of 120 rows set the
        // bar to 25.
        box->m_progress.SetPos(static_cast<int>(static_cast<long long>(done) * 100 / total));
        box->IsCancelled();
    }
    return 1;
}

}  // namespace varnel
