// TIFF files through libtiff: pages by index; 1-bit, 4- and 8-bit palette,
// 8-bit gray and 8-bit RGB read as they are; every other kind libtiff knows
// (16-bit, CMYK, YCbCr, tiles, separate planes) read through its RGBA
// interface as 24-bit colour.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <new>
#include <vector>

#include "codec.h"
#include "idrava_result.h"
#include "image_buffer.h"
#include "tiff_io.h"

namespace idrava {

namespace {

// Most bytes of pixels one coded byte may stand for: a blank row of the
// widest page costs one bit in CCITT Group 4 (8 x 65536 / 8 pixels per bit
// is 65536 bytes per byte); Deflate, LZW, PackBits and JPEG stay far below.
// Uncompressed strips must hold every byte.
constexpr std::uint64_t kMostTiffExpansion = 65536;
// Entries of one directory looked at before libtiff reads it: real files
// have a few dozen tags.
constexpr std::uint64_t kMostTiffEntries = 4096;

// How a page's pixels become a descriptor.
enum class Route { kBilevel, kPalette, kGray, kRgb, kRgba };

// What layoutOf finds out about a page, used by both checking and reading. The route and depth
// start at the RGBA fallback, so only the directly readable kinds have to be recognised. The depth
// is that of the resulting image, which can differ from the file's: 4-bit gray becomes 8.
struct PageLayout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE;
    bool tiled = false;
    Route route = Route::kRgba;
    int depth = 24;
    std::int16_t xDpi = 0, yDpi = 0;
};

// Without a unit the resolution gives only an aspect ratio, so it is reported as 0. Values per
// centimetre are converted to inches: 100 becomes 254.
std::int16_t toDpi(float value, std::uint16_t unit) {
    if (unit == RESUNIT_NONE) return 0;
    return dpiFromFile(unit == RESUNIT_CENTIMETER ? value * 2.54 : value);
}

PageLayout layoutOf(TIFF* tiff) {
    PageLayout p;
    // A missing size tag leaves 0 here; checkPage judges the size later, so this function itself
    // reports no errors.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &p.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &p.compression);
    // Photometric is read with the plain getter and gets its fallback here: a page without the tag
    // counts as min-is-white.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &p.photometric)) p.photometric = PHOTOMETRIC_MINISWHITE;
    p.tiled = TIFFIsTiled(tiff);
    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y);
    p.xDpi = toDpi(x, unit);
    p.yDpi = toDpi(y, unit);

    const bool gray = p.photometric == PHOTOMETRIC_MINISWHITE || p.photometric == PHOTOMETRIC_MINISBLACK;
    const bool strips = !p.tiled;
    // The direct routes need strips because readScanlines works row by row; tiled pages keep the
    // RGBA route.
    if (strips && p.samplesPerPixel == 1 && p.bitsPerSample == 1 && (gray || p.photometric == PHOTOMETRIC_PALETTE)) {
        p.route = Route::kBilevel;
        p.depth = 1;
    } else if (strips && p.samplesPerPixel == 1 && p.photometric == PHOTOMETRIC_PALETTE &&
               (p.bitsPerSample == 4 || p.bitsPerSample == 8)) {
        p.route = Route::kPalette;
        p.depth = p.bitsPerSample;
    } else if (strips && p.samplesPerPixel == 1 && gray && (p.bitsPerSample == 4 || p.bitsPerSample == 8)) {
        // Both 4- and 8-bit gray give an 8-bit image; readScanlines widens the smaller samples.
        p.route = Route::kGray;
        p.depth = 8;
    } else if (strips && p.photometric == PHOTOMETRIC_RGB && p.bitsPerSample == 8 && p.samplesPerPixel >= 3 &&
               p.planar == PLANARCONFIG_CONTIG) {
        // More than three samples are allowed, since readScanlines steps over the extra ones.
        // Separate planes are not, as one scanline would then hold a single colour.
        p.route = Route::kRgb;
        p.depth = 24;
    }
    return p;
}

// Reads an unsigned value of `bytes` bytes in the file's byte order.
std::uint64_t valueOf(const unsigned char* at, int bytes, bool bigEndian) {
    // The loop goes from the most significant byte down. The bytes 2A 00 give 42 in little-endian
    // order, because at[1] is shifted by 8 and at[0] by 0.
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[bigEndian ? i : bytes - 1 - i]} << (8 * (bytes - 1 - i));
    return value;
}

// Whether the sizes that the directories up to the page claim are within the
// largest image made. libtiff lays out the strip tables of a directory as it
// reads it, so a header claiming billions of rows costs seconds before the
// page's own check can refuse it. Only what is plainly too large is refused
// here; anything unreadable is left to libtiff to report.
bool claimedSizesFit(const char* path, int pageIndex) {
    std::ifstream file(path, std::ios::binary);
    unsigned char head[16] = {};
    // Returning true means only that nothing was found to refuse, so a file too short for a header
    // goes on to libtiff.
    if (!file.read(reinterpret_cast<char*>(head), 8)) return true;
    const bool bigEndian = head[0] == 'M';
    if ((head[0] != 'I' && head[0] != 'M') || head[1] != head[0]) return true;
    const auto version = valueOf(head + 2, 2, bigEndian);
    const bool big = version == 43;
    if (version != 42 && !big) return true;
    if (big && !file.read(reinterpret_cast<char*>(head + 8), 8)) return true;
    // Version 42 is classic TIFF, with a 4-byte offset to the first directory at byte 4. Version
    // 43 is BigTIFF, with an 8-byte offset at byte 8, hence the second read above.
    std::uint64_t next = big ? valueOf(head + 8, 8, bigEndian) : valueOf(head + 4, 4, bigEndian);
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, valueBytes = big ? 8 : 4;
    // The page index bounds the walk, so a chain of directories that links back to itself still
    // ends. A negative index visits none and is refused in openPage.
    for (int directory = 0; directory <= pageIndex && next != 0; ++directory) {
        unsigned char count[8] = {};
        if (!file.seekg(static_cast<std::streamoff>(next)) || !file.read(reinterpret_cast<char*>(count), countBytes)) return true;
        const std::uint64_t entries = valueOf(count, countBytes, bigEndian);
        // The entry count comes from the file, so the cap keeps the table at no more than 4096 *
        // 20 = 81920 bytes whatever is claimed.
        std::vector<unsigned char> table(std::min<std::uint64_t>(entries, kMostTiffEntries) * entryBytes);
        if (!file.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()))) return true;
        for (std::size_t at = 0; at < table.size(); at += static_cast<std::size_t>(entryBytes)) {
            const auto tag = valueOf(&table[at], 2, bigEndian), type = valueOf(&table[at + 2], 2, bigEndian);
            if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH) continue;
            const int bytes = type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : type == TIFF_LONG8 ? 8 : 0;
            if (bytes > 0 && valueOf(&table[at + 4 + valueBytes], bytes, bigEndian) > kMaxSide) return false;
        }
        // The table was read only in part, so the file position is not at the link to the next
        // directory and the walk cannot go on.
        if (entries > kMostTiffEntries) return true;
        unsigned char link[8] = {};
        if (!file.read(reinterpret_cast<char*>(link), valueBytes)) return true;
        next = valueOf(link, valueBytes, bigEndian);
    }
    return true;
}

// Opens the file and makes the wanted page current, counting pages from 0. The claimed sizes must
// be looked at before the open, because the open already parses the first directory. pageCount is
// set before the index is checked against it.
int openPage(TiffOpener& opener, const char* path, int pageIndex, TiffPtr& tiff, int& pageCount) {
    if (!claimedSizesFit(path, pageIndex)) return kIdravaTooLarge;
    tiff = opener.openForReading(path);
    if (!tiff) return kIdravaDamagedFile;
    pageCount = TIFFNumberOfDirectories(tiff.get());
    if (pageIndex < 0 || pageIndex >= pageCount) return kIdravaNoSuchPage;
    // The first directory is read by the open itself; reading it again costs
    // as much as the open.
    const auto page = static_cast<tdir_t>(pageIndex);
    if (TIFFCurrentDirectory(tiff.get()) != page && !TIFFSetDirectory(tiff.get(), page))
        return kIdravaDamagedFile;
    return kIdravaOk;
}

// Whether the page's strips or tiles lie inside the file and hold enough
// coded bytes for the pixels the header claims, checked before a buffer of
// the claimed size is made.
bool claimFitsFile(TIFF* tiff, const PageLayout& p, const char* path) {
    struct stat st {};
    if (stat(path, &st) != 0) return false;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    const std::uint32_t pieces = p.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t coded = 0;
    for (std::uint32_t i = 0; i < pieces; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
        // The offset is compared first so that the subtraction cannot wrap below zero. In a file
        // of 1000 bytes, a strip at 900 with 200 bytes is refused because 200 > 100.
        if (offset > fileSize || bytes > fileSize - offset) return false;
        coded += bytes;
    }
    // The strip size covers one plane, so separate planes are multiplied in. The number of tiles
    // already counts the tiles of every plane and needs no such factor.
    const std::uint64_t samplePlanes = p.planar == PLANARCONFIG_SEPARATE ? p.samplesPerPixel : 1;
    const std::uint64_t decoded = p.tiled ? TIFFTileSize64(tiff) * std::uint64_t{pieces}
                                          : TIFFVStripSize64(tiff, p.height) * samplePlanes;
    // An uncompressed page of 1000 x 1000 RGB pixels needs 3000000 coded bytes; a compressed one
    // passes from 46, since 46 * 65536 is the first multiple to reach that.
    const std::uint64_t ratio = p.compression == COMPRESSION_NONE ? 1 : kMostTiffExpansion;
    return decoded > 0 && decoded <= coded * ratio;
}

// Checks the page's claims before it is read: kIdravaOk or the reason to refuse it.
int checkPage(TIFF* tiff, const PageLayout& p, const char* path) {
    const int check = checkNewGeometry(p.width, p.height, p.depth);
    // A bad parameter here comes from the file's header and not from the caller, so it is reported
    // as damage. Other reasons pass through unchanged.
    if (check != kIdravaOk) return check == kIdravaBadParameter ? kIdravaDamagedFile : check;
    return claimFitsFile(tiff, p, path) ? kIdravaOk : kIdravaDamagedFile;
}

// The colour map as 16-bit components; some writers store 8-bit values.
int readColourMap(TIFF* tiff, int bitsPerSample, CPICT_INFO& image) {
    // The three arrays belong to libtiff and must not be freed here; each holds 1 << bitsPerSample
    // values.
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return kIdravaDamagedFile;
    const int count = 1 << bitsPerSample;
    const int result = allocatePalette(image, count);
    if (result != kIdravaOk) return result;
    bool eightBit = true;
    // One component of 256 or more is enough to take the whole map as 16-bit. Otherwise each value
    // is multiplied by 257, so 255 becomes 65535 and 200 becomes 51400.
    for (int i = 0; i < count; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int scale = eightBit ? 257 : 1;
    for (int i = 0; i < count; ++i) {
        image.palette[3 * i] = static_cast<std::uint16_t>(red[i] * scale);
        image.palette[3 * i + 1] = static_cast<std::uint16_t>(green[i] * scale);
        image.palette[3 * i + 2] = static_cast<std::uint16_t>(blue[i] * scale);
    }
    return kIdravaOk;
}

// A 1-bit palette page: bits stay when index 1 is the darker colour.
bool bilevelNeedsInversion(TIFF* tiff, const PageLayout& p) {
    // A set bit means dark in the resulting image, which is how min-is-white pages store it
    // already; min-is-black pages are the reverse.
    if (p.photometric == PHOTOMETRIC_MINISWHITE) return false;
    if (p.photometric == PHOTOMETRIC_MINISBLACK) return true;
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return false;
    auto gray = [&](int i) { return 299L * red[i] + 587L * green[i] + 114L * blue[i]; };
    // With index 0 black and index 1 white, 0 is less than the weighted white, so the bits are
    // turned over. Equal colours leave them alone.
    return gray(0) < gray(1);
}

// Decodes the page from top to bottom into an image that must already have the size and depth of
// the layout. On failure or a stop the rows done so far remain, and the caller frees them.
int readScanlines(TIFF* tiff, const PageLayout& p, CPICT_INFO& image, Progress& progress) {
    const bool invertBits = p.route == Route::kBilevel && bilevelNeedsInversion(tiff, p);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
    for (std::uint32_t y = 0; y < p.height; ++y) {
        if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) return kIdravaDamagedFile;
        std::uint8_t* dst = rowOf(image, static_cast<std::int32_t>(y));
        switch (p.route) {
        case Route::kBilevel:
        case Route::kPalette: {
            // Only bytes that hold pixels are copied: a 4-bit row of 5 pixels takes (20 + 7) / 8 =
            // 3.
            const auto bytes = static_cast<std::size_t>((std::int64_t{image.width} * image.bitsPerPixel + 7) / 8);
            for (std::size_t i = 0; i < bytes; ++i) dst[i] = invertBits ? static_cast<std::uint8_t>(~line[i]) : line[i];
            break;
        }
        case Route::kGray:
            for (std::int32_t x = 0; x < image.width; ++x) {
                // The factor 17 stretches 0 to 15 over 0 to 255, so 8 becomes 136. Widening comes
                // before the min-is-white reversal, which works on the full 8-bit range.
                std::uint8_t v = p.bitsPerSample == 8 ? line[x] : static_cast<std::uint8_t>(pixelAt(line.data(), x, 4) * 17);
                dst[x] = p.photometric == PHOTOMETRIC_MINISWHITE ? static_cast<std::uint8_t>(255 - v) : v;
            }
            break;
        case Route::kRgb:
            for (std::int32_t x = 0; x < image.width; ++x) {
                const std::uint8_t* s = line.data() + static_cast<std::size_t>(x) * p.samplesPerPixel;
                // The file stores red first and the image blue first, so the samples swap ends.
                dst[3 * x] = s[2];
                dst[3 * x + 1] = s[1];
                dst[3 * x + 2] = s[0];
            }
            break;
        // read sends this route to readThroughRgba, so the case only completes the switch.
        case Route::kRgba: break;
        }
        if (!progress.rows(static_cast<int>(y + 1), static_cast<int>(p.height))) return kIdravaStopped;
    }
    if (invertBits && image.width % 8) {
        // Inversion also turns over the unused bits after the last pixel, so these are cleared.
        // For a width of 10 the mask is 0xC0, applied to byte 1, which keeps the two bits in use.
        const auto mask = static_cast<std::uint8_t>(0xFF << (8 - image.width % 8));
        for (std::int32_t y = 0; y < image.height; ++y) rowOf(image, y)[(image.width - 1) / 8] &= mask;
    }
    return kIdravaOk;
}

// Lets libtiff convert the whole page at once and then copies it as blue, green, red, dropping
// alpha. This needs 4 bytes per pixel besides the image itself, and no progress is reported
// between rows.
int readThroughRgba(TIFF* tiff, const PageLayout& p, CPICT_INFO& image) {
    std::vector<std::uint32_t> raster;
    try {
        raster.resize(static_cast<std::size_t>(p.width) * p.height);
    } catch (const std::bad_alloc&) {
        return kIdravaOutOfMemory;
    }
    // libtiff's raster starts at the bottom left by default; asking for top left lets raster row y
    // go straight to image row y.
    if (!TIFFReadRGBAImageOriented(tiff, p.width, p.height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return kIdravaDamagedFile;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        std::uint8_t* dst = rowOf(image, static_cast<std::int32_t>(y));
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const std::uint32_t v = raster[static_cast<std::size_t>(y) * p.width + x];
            dst[3 * x] = static_cast<std::uint8_t>(TIFFGetB(v));
            dst[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(v));
            dst[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(v));
        }
    }
    return kIdravaOk;
}

// The codec keeps no state: each call opens its own handle, so one shared constant object serves
// all callers.
class TiffCodec final : public ImageCodec {
public:
    CPictSaveType saveType() const override { return kSaveTiff; }

    bool canRead(std::span<const std::uint8_t> head) const override {
        if (head.size() < 4) return false;
        // The version takes two bytes in the file's own order, so its zero byte follows 42 or 43
        // in little-endian files and precedes it in big-endian ones.
        const bool little = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
        const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
        return little || big;
    }

    // Goes through the same opening, layout and checks as read but makes no pixel buffer. It does
    // not ask whether the compression can be decoded, so a page may be described here and still be
    // unsupported in read.
    int readInfo(const char* path, int pageIndex, ImageFileInfo& info) const override {
        // The opener is declared before the handle and so outlives it, as locals are destroyed in
        // reverse order.
        TiffOpener opener;
        TiffPtr tiff;
        int pageCount = 0;
        const int result = openPage(opener, path, pageIndex, tiff, pageCount);
        if (result != kIdravaOk) return result;
        const PageLayout p = layoutOf(tiff.get());
        // Asked only once the tags have been fetched, so that a short read during the open or the
        // layout is noticed before the sizes are used.
        if (opener.sawShortRead()) return kIdravaDamagedFile;
        const int check = checkPage(tiff.get(), p, path);
        if (check != kIdravaOk) return check;
        info.width = static_cast<std::int32_t>(p.width);
        info.height = static_cast<std::int32_t>(p.height);
        info.bitsPerPixel = static_cast<std::int16_t>(p.depth);
        info.xDpi = p.xDpi;
        info.yDpi = p.yDpi;
        // Gives 16 or 256 entries. A 1-bit page with a colour map reports 0, because its map only
        // decides whether bits are inverted.
        info.paletteCount = static_cast<std::int16_t>(p.route == Route::kPalette ? 1 << p.depth : 0);
        // The field has 16 bits, so a file of 40000 pages reports 32767 instead of wrapping to a
        // negative number.
        info.pageCount = static_cast<std::int16_t>(std::min(pageCount, 32767));
        info.compression = p.compression;
        return kIdravaOk;
    }

    // Builds the page in a local descriptor and hands it over only when every step has succeeded,
    // so out is left as it was on any error or stop.
    int read(const char* path, int pageIndex, CPICT_INFO& out, Progress& progress) const override {
        TiffOpener opener;
        TiffPtr tiff;
        int pageCount = 0;
        int result = openPage(opener, path, pageIndex, tiff, pageCount);
        if (result != kIdravaOk) return result;
        const PageLayout p = layoutOf(tiff.get());
        if (opener.sawShortRead()) return kIdravaDamagedFile;
        // Checked before any pixel memory is made, so that a missing decoder is reported as
        // unsupported and not as damage.
        if (!TIFFIsCODECConfigured(p.compression)) return kIdravaUnsupported;
        result = checkPage(tiff.get(), p, path);
        if (result != kIdravaOk) return result;
        if (!progress.begin(static_cast<int>(p.height))) return kIdravaStopped;
        CPICT_INFO made{};
        result = makeImage(CPICT_INFO{}, static_cast<std::int32_t>(p.width), static_cast<std::int32_t>(p.height), p.depth, made);
        // Each step runs only while the result is still good, so the first failure is the one
        // returned and all failures meet in the one clean-up below.
        if (result == kIdravaOk && p.route == Route::kPalette) result = readColourMap(tiff.get(), p.depth, made);
        if (result == kIdravaOk)
            result = p.route == Route::kRgba ? readThroughRgba(tiff.get(), p, made) : readScanlines(tiff.get(), p, made, progress);
        // Asked again because the pixel data has been read since the first check.
        if (result == kIdravaOk && opener.sawShortRead()) result = kIdravaDamagedFile;
        if (result == kIdravaOk && !progress.end(static_cast<int>(p.height))) result = kIdravaStopped;
        if (result != kIdravaOk) {
            // made starts zeroed, so a buffer that was never allocated is null and free does
            // nothing with it.
            std::free(made.bits);
            std::free(made.palette);
            return result;
        }
        made.xDpi = p.xDpi;
        made.yDpi = p.yDpi;
        made.pageCount = static_cast<std::int16_t>(std::min(pageCount, 32767));
        // This copies the pointers, so the pixels and the palette now belong to the caller's
        // descriptor and must not be freed here.
        out = made;
        return kIdravaOk;
    }

    int write(std::FILE* file, const CPICT_INFO& image, Progress& progress) const override {
        TiffOpener opener;
        TiffPtr tiff = opener.openForWriting(fileno(file));
        if (!tiff) return kIdravaWriteFailed;
        // libtiff writes straight to the descriptor, so a failed write shows up here.
        return writeTiffPage(tiff.get(), image, progress);
    }
};

}  // namespace

const ImageCodec& tiffCodec() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TiffCodec codec;
    return codec;
}

}  // namespace idrava
