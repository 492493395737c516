/*
 * Translates between packed bitmap headers with colour tables and image descriptors. Reading takes
 * two steps: parseDibHeader validates the header into a DibGeometry, and imageFromDib relies on
 * those checked values to build the pixels, palette and resolution. On the way in, rows are put
 * top first, 32-bit pixels shrink to 24 bits, a plain gray table is dropped and 1-bit data is
 * turned so that set bits are black. dibHeaderFor goes the other way and yields only header and
 * colour table, leaving the rows to its caller.
 */
#include "dib_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bitmap.h"         // for BITMAPINFOHEADER, BITMAPCOREHEADER, RGBQUAD
#include "idrava_image.h"   // for CalculateCje
#include "idrava_result.h"
#include "image_buffer.h"

namespace idrava {

namespace {

constexpr double kMetresPerInch = 0.0254;

// 11811 pixels per metre give 299.9994, rounded to 300 dpi. Values too large for the 16-bit field
// are capped, and zero or negative ones become 0.
std::int16_t dpiFromPelsPerMeter(std::int32_t ppm) {
    if (ppm <= 0) return 0;
    return static_cast<std::int16_t>(std::min(32767L, std::lround(ppm * kMetresPerInch)));
}

// The information header and its later, longer forms.
bool isInfoHeaderSize(std::size_t size) {
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// Reads a little-endian record field by field from the bytes.
template <typename T>
T readAt(const std::uint8_t* data, std::size_t offset) {
    // memcpy is used because a field may sit at an address not aligned for T. There is no bounds
    // check; the caller must know that the bytes exist.
    T value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

struct Colour {
    std::uint8_t red, green, blue;
};

Colour tableEntry(const DibGeometry& dib, const std::uint8_t* table, std::uint32_t index) {
    // A short table is legal, so an index past its end reads as black instead of running beyond
    // the table.
    if (index >= dib.colourCount) return {0, 0, 0};
    const std::uint8_t* entry = table + index * dib.colourEntrySize;
    return {entry[2], entry[1], entry[0]};
}

// Only a full table that maps each index to the same gray counts. Such an image can go without a
// palette and is then treated as gray.
bool isGrayRamp(const DibGeometry& dib, const std::uint8_t* table) {
    if (dib.colourCount != 256) return false;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const Colour c = tableEntry(dib, table, i);
        if (c.red != i || c.green != i || c.blue != i) return false;
    }
    return true;
}

int copyColourTable(const DibGeometry& dib, const std::uint8_t* table, CPICT_INFO& image) {
    // The count is capped at what the depth can index: a 4-bit image with 200 declared entries
    // gets 16, which the parameter check requires.
    const int count = static_cast<int>(std::min<std::uint32_t>(dib.colourCount, 1u << dib.bitCount));
    if (count == 0) return kIdravaOk;
    const int result = allocatePalette(image, count);
    if (result != kIdravaOk) return result;
    for (int i = 0; i < count; ++i) {
        const Colour c = tableEntry(dib, table, static_cast<std::uint32_t>(i));
        // Multiplying by 257 repeats the byte, so 255 becomes 65535 and 0x80 becomes 0x8080. The
        // shift by 8 in dibHeaderFor gives the same byte back.
        image.palette[3 * i] = static_cast<std::uint16_t>(c.red * 257);
        image.palette[3 * i + 1] = static_cast<std::uint16_t>(c.green * 257);
        image.palette[3 * i + 2] = static_cast<std::uint16_t>(c.blue * 257);
    }
    return kIdravaOk;
}

// True when palette index 0 is the darker of the two colours, so that DIB
// bits must be inverted to make set bits black.
bool indexZeroIsBlack(const DibGeometry& dib, const std::uint8_t* table) {
    auto gray = [](Colour c) { return luminance(c.red, c.green, c.blue); };
    const Colour zero = dib.colourCount > 0 ? tableEntry(dib, table, 0) : Colour{0, 0, 0};
    // With a single entry, index 1 is taken as white. Two equally bright colours count as not
    // inverted, so the bits stay as they are.
    const Colour one = dib.colourCount > 1 ? tableEntry(dib, table, 1) : Colour{255, 255, 255};
    return gray(zero) < gray(one);
}

// Clears the bits past the width in the last byte of each 1-bit row.
void clearPaddingBits(CPICT_INFO& image) {
    // A width of 10 leaves 6 spare bits, so the mask is 0xC0 and applies to byte 1. Inverting a
    // row turns zero padding into set bits, which would otherwise read as black beyond the edge.
    const int spare = (8 - image.width % 8) % 8;
    if (spare == 0) return;
    const auto mask = static_cast<std::uint8_t>(0xFF << spare);
    for (std::int32_t y = 0; y < image.height; ++y) rowOf(image, y)[(image.width - 1) / 8] &= mask;
}

}  // namespace

std::size_t DibGeometry::rowBytes() const {
    return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
}

int parseDibHeader(const std::uint8_t* data, std::size_t available, DibGeometry& out) {
    if (available < 4) return kIdravaDamagedFile;
    DibGeometry dib;
    dib.headerSize = readAt<std::uint32_t>(data, 0);
    // The size is checked against the readable bytes before any other field is read. The smallest
    // information header has 40 bytes and the last field used ends at 36, so the reads below stay
    // inside it.
    if (dib.headerSize > available) return kIdravaDamagedFile;
    if (dib.headerSize == sizeof(BITMAPCOREHEADER)) {
        dib.width = readAt<std::uint16_t>(data, 4);
        dib.height = readAt<std::uint16_t>(data, 6);
        dib.bitCount = readAt<std::uint16_t>(data, 10);
        dib.colourEntrySize = 3;
        // The depth is not validated until further down, so the test also keeps the shift within
        // range for odd values. The core form has no field for a shorter table and no negative
        // height.
        dib.colourCount = dib.bitCount <= 8 ? 1u << dib.bitCount : 0;
    } else if (isInfoHeaderSize(dib.headerSize)) {
        dib.width = readAt<std::int32_t>(data, 4);
        const std::int32_t height = readAt<std::int32_t>(data, 8);
        // This one value has no positive counterpart in 32 bits, so negating it below would
        // overflow.
        if (height == INT32_MIN) return kIdravaTooLarge;
        dib.topDown = height < 0;
        dib.height = height < 0 ? -height : height;
        dib.bitCount = readAt<std::uint16_t>(data, 14);
        dib.compression = readAt<std::uint32_t>(data, 16);
        dib.xPelsPerMeter = readAt<std::int32_t>(data, 24);
        dib.yPelsPerMeter = readAt<std::int32_t>(data, 28);
        const std::uint32_t used = readAt<std::uint32_t>(data, 32);
        // Zero in this field means a full table: 2, 16 or 256 entries by depth, and none above 8
        // bits.
        dib.colourCount = used ? used : (dib.bitCount <= 8 ? 1u << dib.bitCount : 0);
    } else {
        return kIdravaUnsupported;
    }
    if (dib.bitCount != 1 && dib.bitCount != 4 && dib.bitCount != 8 && dib.bitCount != 24 && dib.bitCount != 32)
        return kIdravaUnsupported;
    if (dib.compression != BI_RGB) return kIdravaUnsupported;
    // A table longer than the depth can index is legal but never needed past 256 entries.
    if (dib.colourCount > 256 && dib.bitCount <= 8) return kIdravaDamagedFile;
    // 32-bit images are measured as 24-bit because that is the depth they are stored in. A bad
    // size comes from the file's data here, not from the caller, so it is reported as damage.
    const int check = checkNewGeometry(dib.width, dib.height, dib.bitCount == 32 ? 24 : dib.bitCount);
    if (check != kIdravaOk) return check == kIdravaBadParameter ? kIdravaDamagedFile : check;
    out = dib;
    return kIdravaOk;
}

int imageFromDib(const DibGeometry& dib, const std::uint8_t* colourTable, const std::uint8_t* bits,
                 std::size_t bitsAvailable, CPICT_INFO& out) {
    const std::size_t sourceRow = dib.rowBytes();
    if (sourceRow * dib.height > bitsAvailable) return kIdravaDamagedFile;
    const int depth = dib.bitCount == 32 ? 24 : dib.bitCount;
    CPICT_INFO made{};
    int result = makeImageToFill(CPICT_INFO{}, dib.width, dib.height, depth, made);
    const bool gray = depth == 8 && isGrayRamp(dib, colourTable);
    // Only 4-bit images and 8-bit ones that are not a gray ramp keep their table. For 1-bit the
    // table merely decides on inversion, and 24-bit images take no palette.
    if (result == kIdravaOk && (depth == 4 || (depth == 8 && !gray))) result = copyColourTable(dib, colourTable, made);
    if (result != kIdravaOk) {
        std::free(made.bits);
        std::free(made.palette);
        return result;
    }
    const bool invert = depth == 1 && indexZeroIsBlack(dib, colourTable);
    for (std::int32_t y = 0; y < dib.height; ++y) {
        // Rows are stored bottom first unless the header says otherwise: with height 3, output row
        // 0 reads stored row 2.
        const std::uint8_t* src = bits + sourceRow * static_cast<std::size_t>(dib.topDown ? y : dib.height - 1 - y);
        std::uint8_t* dst = rowOf(made, y);
        if (dib.bitCount == 32) {
            // The first three bytes are already blue, green, red, as in a 24-bit row; the fourth
            // is dropped.
            for (std::int32_t x = 0; x < dib.width; ++x) std::memcpy(dst + 3 * x, src + 4 * x, 3);
        } else if (invert) {
            for (std::size_t i = 0; i < sourceRow; ++i) dst[i] = static_cast<std::uint8_t>(~src[i]);
        } else {
            std::memcpy(dst, src, std::min<std::size_t>(sourceRow, made.bytesPerRow));
        }
    }
    if (depth == 1) clearPaddingBits(made);
    made.xDpi = dpiFromPelsPerMeter(dib.xPelsPerMeter);
    made.yDpi = dpiFromPelsPerMeter(dib.yPelsPerMeter);
    // out is simply overwritten and nothing it held is freed, so it should come in empty.
    out = made;
    return kIdravaOk;
}

std::vector<std::uint8_t> dibHeaderFor(const CPICT_INFO& image, bool topDown) {
    std::vector<RGBQUAD> table;
    if (image.bitsPerPixel == 1) {
        // Index 0 is white and index 1 black, matching set bits that mean black, so 1-bit rows can
        // follow this header unchanged.
        table = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    } else if (image.bitsPerPixel == 8 && image.paletteCount == 0) {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<BYTE>(i);
            table.push_back({v, v, v, 0});
        }
    } else {
        for (int i = 0; i < image.paletteCount; ++i) {
            const std::uint16_t* e = image.palette + 3 * i;
            table.push_back({static_cast<BYTE>(e[2] >> 8), static_cast<BYTE>(e[1] >> 8), static_cast<BYTE>(e[0] >> 8), 0});
        }
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = image.width;
    // A negative height declares the rows top first, the order in which descriptors hold them.
    header.biHeight = topDown ? -image.height : image.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(image.bitsPerPixel);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(CalculateCje(image.width, image.bitsPerPixel)) * static_cast<DWORD>(image.height);
    // 300 dpi become 11811 pixels per metre, which dpiFromPelsPerMeter turns back into 300.
    header.biXPelsPerMeter = static_cast<LONG>(std::lround(image.xDpi / kMetresPerInch));
    header.biYPelsPerMeter = static_cast<LONG>(std::lround(image.yDpi / kMetresPerInch));
    header.biClrUsed = static_cast<DWORD>(table.size());
    // The table follows the header directly: 48 bytes for 1-bit, 1064 for gray, and the bare 40
    // for a 24-bit image, whose table is empty.
    std::vector<std::uint8_t> out(sizeof header + table.size() * sizeof(RGBQUAD));
    std::memcpy(out.data(), &header, sizeof header);
    if (!table.empty()) std::memcpy(out.data() + sizeof header, table.data(), table.size() * sizeof(RGBQUAD));
    return out;
}

}  // namespace idrava
