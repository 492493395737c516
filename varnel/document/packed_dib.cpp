/*
 * Reads the geometry of a packed bitmap out of its own bytes and copies such bitmaps to and from
 * global memory blocks. Every accessor goes through header(), which checks that the header and
 * colour table fit the buffer; bitsOffset() does not repeat that check, so its callers make it
 * first. Pixel rows are not covered by header(): rowsFit() has to be asked before rows are read.
 */
#include "document/packed_dib.h"

#include <cstring>

#include "globalmem.h"  // for GlobalAlloc, GlobalLock, GlobalSize

namespace varnel::document {

int GetDibColorCount(const BITMAPINFOHEADER& header) {
    // A colour count of 1 to 256 is taken as it stands. Otherwise 4 bits give 1 << 4 = 16 entries
    // and 24 bits give none.
    if (header.biClrUsed > 0 && header.biClrUsed <= 256) return static_cast<int>(header.biClrUsed);
    return header.biBitCount <= 8 ? 1 << header.biBitCount : 0;
}

PackedDib PackedDib::fromGlobalBlock(HGLOBAL block) {
    if (block == nullptr) return {};
    const auto* from = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (from == nullptr) return {};
    PackedDib copy(std::vector<std::uint8_t>(from, from + GlobalSize(block)));
    GlobalUnlock(block);
    if (copy.header() == nullptr) return {};
    return copy;
}

HGLOBAL PackedDib::toGlobalBlock() const {
    if (empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    if (block == nullptr) return nullptr;
    void* to = GlobalLock(block);
    if (to == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, bytes_.data(), bytes_.size());
    GlobalUnlock(block);
    return block;
}

const BITMAPINFOHEADER* PackedDib::header() const {
    if (bytes_.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(bytes_.data());
    // The fixed part is known to fit by now, so biSize can be read. It may exceed the plain header
    // for longer header forms, and the colour table then starts behind it.
    if (h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > bytes_.size()) return nullptr;
    if (h->biSize + sizeof(RGBQUAD) * static_cast<std::size_t>(GetDibColorCount(*h)) > bytes_.size()) return nullptr;
    return h;
}

int PackedDib::width() const {
    const auto* h = header();
    return h != nullptr ? h->biWidth : 0;
}

int PackedDib::height() const {
    const auto* h = header();
    return h == nullptr ? 0 : h->biHeight < 0 ? -h->biHeight : h->biHeight;
}

int PackedDib::bitCount() const {
    const auto* h = header();
    return h != nullptr ? h->biBitCount : 0;
}

std::span<const RGBQUAD> PackedDib::colorTable() const {
    const auto* h = header();
    if (h == nullptr) return {};
    return {reinterpret_cast<const RGBQUAD*>(bytes_.data() + h->biSize), static_cast<std::size_t>(GetDibColorCount(*h))};
}

std::size_t PackedDib::stride() const {
    const auto* h = header();
    if (h == nullptr || h->biWidth <= 0) return 0;
    // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes.
    return (static_cast<std::size_t>(h->biWidth) * h->biBitCount + 31) / 32 * 4;
}

bool PackedDib::rowsFit() const {
    const auto* h = header();
    if (h == nullptr || h->biCompression != BI_RGB || stride() == 0) return false;
    return bitsOffset() + stride() * static_cast<std::size_t>(height()) <= bytes_.size();
}

std::size_t PackedDib::bitsOffset() const {
    const auto* h = header();
    return h->biSize + sizeof(RGBQUAD) * static_cast<std::size_t>(GetDibColorCount(*h));
}

const std::uint8_t* PackedDib::bits() const { return header() != nullptr ? bytes_.data() + bitsOffset() : nullptr; }

std::uint8_t* PackedDib::bits() { return header() != nullptr ? bytes_.data() + bitsOffset() : nullptr; }

}  // namespace varnel::document
