// A page image owned by value: a packed device-independent bitmap (the
// information header, its colour table and the pixel rows, 4-byte aligned)
// in one byte buffer. This is the layout the image library, the layout
// library and the clipboard take; inside the program it moves and copies as
// a value, and only the edges that need a movable global block convert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bitmap.h"  // for BITMAPINFOHEADER, RGBQUAD
#include "windef.h"  // for HGLOBAL

namespace varnel::document {

// Colour table entries of a DIB header: biClrUsed, or 2^bits up to 8 bits.
int GetDibColorCount(const BITMAPINFOHEADER& header);

class PackedDib {
public:
    PackedDib() = default;  // no image
    explicit PackedDib(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // A copy of a packed DIB in a movable global block (a library's result,
    // the clipboard's image); no image for a null block or one too small for
    // its header and colour table.
    static PackedDib fromGlobalBlock(HGLOBAL block);
    // A new movable block with the bytes, for an interface that takes one;
    // the caller frees it. Null for no image or when memory runs out.
    HGLOBAL toGlobalBlock() const;

    bool empty() const { return bytes_.empty(); }
    std::size_t byteSize() const { return bytes_.size(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }

    // The header when the bytes hold it and its colour table; else null,
    // and the geometry below is 0.
    const BITMAPINFOHEADER* header() const;
    int width() const;
    int height() const;  // rows, whichever way they run
    int bitCount() const;
    std::span<const RGBQUAD> colorTable() const;
    // Bytes of one pixel row (rows are padded to 4 bytes).
    std::size_t stride() const;
    // True when every row lies inside the bytes of an uncompressed image.
    bool rowsFit() const;
    // The first stored row (the bottom row of a bottom-up image); null without
    // a header.
    const std::uint8_t* bits() const;
    std::uint8_t* bits();
    // Stored row `index` (0 = first stored); the caller keeps it below height().
    const std::uint8_t* row(int index) const { return bits() + stride() * static_cast<std::size_t>(index); }
    std::uint8_t* row(int index) { return bits() + stride() * static_cast<std::size_t>(index); }

    friend bool operator==(const PackedDib&, const PackedDib&) = default;

private:
    std::size_t bitsOffset() const;

    std::vector<std::uint8_t> bytes_;
};

}  // namespace varnel::document
