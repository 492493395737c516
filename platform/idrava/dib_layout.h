// The device-independent bitmap layout shared by the BMP file codec and the
// DIB conversions: reading a header, making an image from header, colour
// table and rows, and writing a header with colour table for an image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cpict_info.h"  // for CPICT_INFO

namespace idrava {

struct DibGeometry {
    std::int32_t width = 0;
    std::int32_t height = 0;  // rows, always positive
    bool topDown = false;     // the header's height was negative
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colourCount = 0;   // colour table entries
    std::size_t headerSize = 0;
    std::size_t colourEntrySize = 4;  // 3 behind the core header
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::size_t rowBytes() const;
    std::size_t colourTableBytes() const { return colourCount * colourEntrySize; }
};

// Reads the header at data; available is how many bytes may be read there.
// kIdravaOk, kIdravaDamagedFile (too short), kIdravaUnsupported (compressed,
// 16-bit, unknown header) or kIdravaTooLarge.
int parseDibHeader(const std::uint8_t* data, std::size_t available, DibGeometry& out);
// An image from a DIB's colour table and rows (bitsAvailable bytes readable).
int imageFromDib(const DibGeometry& dib, const std::uint8_t* colourTable, const std::uint8_t* bits,
                 std::size_t bitsAvailable, CPICT_INFO& out);
// An information header (40 bytes) and colour table describing image.
std::vector<std::uint8_t> dibHeaderFor(const CPICT_INFO& image, bool topDown);

}  // namespace idrava
