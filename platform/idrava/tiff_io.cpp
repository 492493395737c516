/*
 * Turns a CPICT_INFO into one page of a TIFF file, and opens libtiff handles whose messages end up
 * in the opener object. writeTiffPage picks the compression, checks that it suits the depth and is
 * built into libtiff, sets the tags, then feeds the rows from top to bottom and closes the
 * directory. The tags come before the first scanline because libtiff fixes the layout there. Both
 * message handlers receive the TiffOpener's address, so an opener has to outlive the handles it
 * gave out.
 */
#include "tiff_io.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

#include "idrava_image.h"  // for CalculateCje
#include "idrava_result.h"
#include "image_buffer.h"

namespace idrava {

namespace {

bool isCcitt(std::uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4;
}

// Zero can stand for no choice because TIFF's own codes start at 1, which means uncompressed.
std::uint16_t chosenCompression(const CPICT_INFO& image) {
    if (image.compression != 0) return image.compression;
    return image.bitsPerPixel == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
}

// Tags that describe the pixels; the colour map for palette images.
bool setLayoutTags(TIFF* tiff, const CPICT_INFO& image, std::uint16_t compression) {
    const bool colour = image.bitsPerPixel == 24;
    const bool palette = image.paletteCount > 0;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    if (image.bitsPerPixel == 1) photometric = PHOTOMETRIC_MINISWHITE;  // set bits black, as in the descriptor
    else if (colour) photometric = PHOTOMETRIC_RGB;
    else if (palette) photometric = PHOTOMETRIC_PALETTE;
    // TIFFSetField is variadic, so each value must have the type libtiff reads back. Compression
    // belongs in this first group because the predictor tag is known to libtiff only once a codec
    // that has it is chosen; the default strip size likewise depends on the width, depth and
    // samples.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
              TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
              TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(colour ? 8 : image.bitsPerPixel)) &&
              TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(colour ? 3 : 1)) &&
              TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
              TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // Differencing neighbours needs samples of 8 bits or more. Palette images are left out since
    // close indexes need not be close colours.
    if (ok && (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) && !palette &&
        image.bitsPerPixel >= 8)
        ok = TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // CCITT data goes into one strip: page builders copy it out as a single coded stream.
    const std::uint32_t rowsPerStrip = isCcitt(compression) ? static_cast<std::uint32_t>(image.height)
                                                            : TIFFDefaultStripSize(tiff, 0);
    if (ok) ok = TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (ok && image.xDpi > 0 && image.yDpi > 0)
        ok = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
             TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(image.xDpi)) &&
             TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(image.yDpi));
    if (ok && palette && !colour) {
        // libtiff reads 2^bits entries from each array whatever paletteCount says, so a 4-bit
        // image with 10 colours gets 16 entries, 10 to 15 staying zero.
        const std::size_t entries = std::size_t{1} << image.bitsPerPixel;
        std::vector<std::uint16_t> red(entries), green(entries), blue(entries);
        for (int i = 0; i < image.paletteCount && static_cast<std::size_t>(i) < entries; ++i) {
            red[i] = image.palette[3 * i];
            green[i] = image.palette[3 * i + 1];
            blue[i] = image.palette[3 * i + 2];
        }
        ok = TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    return ok;
}

}  // namespace

TiffOpener::TiffOpener() : options_(TIFFOpenOptionsAlloc()) {
    if (!options_) return;
    TIFFOpenOptionsSetErrorHandlerExtR(options_, &TiffOpener::collect, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, &TiffOpener::watchWarning, this);
}

TiffOpener::~TiffOpener() { TIFFOpenOptionsFree(options_); }

int TiffOpener::collect(TIFF*, void* self, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    static_cast<TiffOpener*>(self)->lastError_ = std::string(module ? module : "") + ": " + message;
    // A nonzero return tells libtiff the message is dealt with, so its global handler does not
    // print it.
    return 1;
}

int TiffOpener::watchWarning(TIFF*, void* self, const char*, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    // Nothing resets the flag, so it also stays set for later files opened through the same
    // object.
    if (std::string_view(message).find("IO error") != std::string_view::npos)
        static_cast<TiffOpener*>(self)->sawShortRead_ = true;
    return 1;
}

TiffPtr TiffOpener::openForReading(const char* path) {
    if (!options_) return nullptr;
    // Strip and tile tables load when first used ('D'), not with each
    // directory: a header claiming millions of strips is refused by its size
    // before tables of that many entries are made and cleared.
    return TiffPtr(TIFFOpenExt(path, "rD", options_));
}

TiffPtr TiffOpener::openForWriting(int fd) {
    if (!options_) return nullptr;
    // libtiff closes the descriptor it is given; the caller keeps its own.
    const int own = dup(fd);
    if (own < 0) return nullptr;
    TIFF* tiff = TIFFFdOpenExt(own, "image.tif", "w", options_);
    // On failure libtiff leaves the descriptor open, so the duplicate is closed here; on success
    // TIFFClose does it through TiffPtr.
    if (!tiff) close(own);
    return TiffPtr(tiff);
}

int writeTiffPage(TIFF* tiff, const CPICT_INFO& image, Progress& progress) {
    const std::uint16_t compression = chosenCompression(image);
    if (isCcitt(compression) && image.bitsPerPixel != 1) return kIdravaBadDepth;
    if (!TIFFIsCODECConfigured(compression)) return kIdravaUnsupported;
    if (!setLayoutTags(tiff, image, compression)) return kIdravaWriteFailed;
    // Rows are rounded up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2, at 24 bits
    // (240 + 7) / 8 = 30. The 64-bit product keeps a wide image from overflowing.
    const auto packedBytes = static_cast<std::size_t>((std::int64_t{image.width} * image.bitsPerPixel + 7) / 8);
    // libtiff's horizontal predictor changes the buffer it is given, so rows go through this copy
    // and the image keeps its pixels.
    std::vector<std::uint8_t> row(packedBytes);
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* src = rowOf(image, y);
        if (image.bitsPerPixel == 24) {
            // The descriptor holds blue, green, red; TIFF wants red first.
            for (std::int32_t x = 0; x < image.width; ++x) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        } else {
            std::copy(src, src + packedBytes, row.begin());
        }
        if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0) return kIdravaWriteFailed;
        if (!progress.rows(y + 1, image.height)) return kIdravaStopped;
    }
    return TIFFWriteDirectory(tiff) ? kIdravaOk : kIdravaWriteFailed;
}

}  // namespace idrava
