// PNG files through libpng. Read: every colour type; 16-bit samples are cut
// to 8, alpha is laid over white, 2-bit images become 8-bit. Written as
// 1-bit gray, 4- or 8-bit palette, 8-bit gray or 8-bit RGB.
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "codec.h"
#include "idrava_result.h"
#include "image_buffer.h"

namespace idrava {

namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr int kDefaultZlibLevel = 6;
// Deflate turns one byte into at most 1032 (258-byte matches in codes of
// two bits), so a file cannot hold more filtered rows than that ratio.
constexpr std::uint64_t kMostDeflateExpansion = 1032;
// Largest ancillary chunk (text, colour profile) read into memory: real
// colour profiles stay below a megabyte; a chunk claiming hundreds of
// megabytes is refused before libpng allocates it.
constexpr png_alloc_size_t kMostChunkBytes = 8 * 1024 * 1024;
// Largest single block libpng may take while reading: a chunk of
// kMostChunkBytes with its end mark, far more than a row of the widest
// image the limits allow (32767 pixels of 8 bytes). libpng only warns about
// a chunk longer than kMostChunkBytes and goes on to allocate its length
// (a text chunk); refused here, the chunk is skipped and the file read on.
constexpr png_alloc_size_t kMostReadAllocation = 2 * kMostChunkBytes;

// Buffers that outlive a longjmp out of libpng; the caller frees them.
struct ReadBuffers {
    CPICT_INFO image{};
    std::uint8_t* alphaRows = nullptr;  // samples with alpha before laying them over white: one row,
                                        // or every row when passes of an interlaced file fill them bit by bit
};

void freeBuffers(ReadBuffers& b) {
    std::free(b.image.bits);
    std::free(b.image.palette);
    std::free(b.alphaRows);
    b = ReadBuffers{};
}


// Sets the reading transforms and returns the descriptor depth for the
// image; *channels receives the samples per pixel of rows with alpha (0: none).
int prepareTransforms(png_structp png, png_infop info, int* channels) {
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    *channels = 0;
    png_set_strip_16(png);
    switch (colourType) {
    case PNG_COLOR_TYPE_PALETTE:
        if (bitDepth == 2) {
            png_set_packing(png);
            return 8;
        }
        return bitDepth;
    case PNG_COLOR_TYPE_GRAY:
        if (bitDepth == 1) {
            png_set_invert_mono(png);  // PNG's 0 is black, the descriptor's set bit is black
            return 1;
        }
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        return 8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        *channels = 2;
        return 8;
    case PNG_COLOR_TYPE_RGB:
        png_set_bgr(png);
        return 24;
    default:  // RGB with alpha
        png_set_bgr(png);
        *channels = 4;
        return 24;
    }
}

int copyPngPalette(png_structp png, png_infop info, CPICT_INFO& image) {
    png_colorp colours = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &colours, &count) || count <= 0) return kIdravaDamagedFile;
    const int result = allocatePalette(image, std::min(count, 256));
    if (result != kIdravaOk) return result;
    for (int i = 0; i < image.paletteCount; ++i) {
        image.palette[3 * i] = static_cast<std::uint16_t>(colours[i].red * 257);
        image.palette[3 * i + 1] = static_cast<std::uint16_t>(colours[i].green * 257);
        image.palette[3 * i + 2] = static_cast<std::uint16_t>(colours[i].blue * 257);
    }
    return kIdravaOk;
}

// The gray of palette entry i of the file.
int paletteGray(const CPICT_INFO& image, int i) {
    const std::uint32_t c = paletteColour(image, static_cast<std::uint32_t>(i));
    return luminance((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Colours of the samples laid over a white ground by their alpha.
void layOverWhite(const std::uint8_t* samples, int channels, std::int32_t width, std::uint8_t* dst) {
    const int colourSamples = channels - 1;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* s = samples + static_cast<std::size_t>(x) * channels;
        const unsigned alpha = s[colourSamples];
        for (int c = 0; c < colourSamples; ++c)
            dst[x * colourSamples + c] = static_cast<std::uint8_t>((s[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
}

// Inverts the 1-bit rows when palette index 0 is the darker colour. The
// palette's own colours are compared: a 1-bit descriptor's colours are
// fixed (set bit black) and would hide the order of the file's.
void normaliseBilevelPalette(CPICT_INFO& image) {
    if (image.paletteCount < 2 || paletteGray(image, 0) >= paletteGray(image, 1)) {
        std::free(image.palette);
        image.palette = nullptr;
        image.paletteCount = 0;
        return;
    }
    std::free(image.palette);
    image.palette = nullptr;
    image.paletteCount = 0;
    const int spare = (8 - image.width % 8) % 8;
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::uint8_t* row = rowOf(image, y);
        for (std::int32_t i = 0; i < (image.width + 7) / 8; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
        row[(image.width - 1) / 8] &= static_cast<std::uint8_t>(0xFF << spare);
    }
}

// Whether the file is long enough for the rows its header claims.
bool claimFitsFile(png_structp png, png_infop info, std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return false;
    // Each row is coded with a filter byte before it.
    const std::uint64_t rawBytes = std::uint64_t{png_get_image_height(png, info)} * (png_get_rowbytes(png, info) + 1);
    return rawBytes <= static_cast<std::uint64_t>(st.st_size) * kMostDeflateExpansion;
}

// Everything between the libpng calls that may jump back lives in b.
int readPng(png_structp png, png_infop info, std::FILE* file, bool headerOnly, ReadBuffers& b, ImageFileInfo& facts,
            Progress& progress) {
    if (setjmp(png_jmpbuf(png))) return kIdravaDamagedFile;
    png_init_io(png, file);
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    if (!claimFitsFile(png, info, file)) return kIdravaDamagedFile;
    int channels = 0;
    const int depth = prepareTransforms(png, info, &channels);
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xPerMetre, &yPerMetre, &unit) && unit == PNG_RESOLUTION_METER) {
        facts.xDpi = dpiFromFile(xPerMetre * kMetresPerInch);
        facts.yDpi = dpiFromFile(yPerMetre * kMetresPerInch);
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int check = checkNewGeometry(width, height, depth);
    if (check != kIdravaOk) return check == kIdravaBadParameter ? kIdravaDamagedFile : check;
    facts.width = static_cast<std::int32_t>(width);
    facts.height = static_cast<std::int32_t>(height);
    facts.bitsPerPixel = static_cast<std::int16_t>(depth);
    const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (headerOnly) {
        png_colorp colours = nullptr;
        int count = 0;
        if (palette && depth > 1 && png_get_PLTE(png, info, &colours, &count)) facts.paletteCount = static_cast<std::int16_t>(count);
        return kIdravaOk;
    }
    // Interlace handling is a transform: libpng takes it into account only
    // when it is set before the update.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int result = makeImage(CPICT_INFO{}, facts.width, facts.height, depth, b.image);
    if (result == kIdravaOk && palette) result = copyPngPalette(png, info, b.image);
    const std::size_t alphaRowBytes = static_cast<std::size_t>(width) * channels;
    if (result == kIdravaOk && channels) {
        b.alphaRows = static_cast<std::uint8_t*>(std::calloc(passes > 1 ? height : 1, alphaRowBytes));
        if (!b.alphaRows) result = kIdravaOutOfMemory;
    }
    if (result != kIdravaOk) return result;
    if (!progress.begin(facts.height)) return kIdravaStopped;
    for (int pass = 0; pass < passes; ++pass)
        for (std::int32_t y = 0; y < facts.height; ++y) {
            std::uint8_t* alphaRow = b.alphaRows + (passes > 1 ? y * alphaRowBytes : 0);
            png_read_row(png, channels ? alphaRow : rowOf(b.image, y), nullptr);
            // Rows with alpha are laid over white once the last pass has filled them.
            if (channels && pass == passes - 1) layOverWhite(alphaRow, channels, facts.width, rowOf(b.image, y));
            if (pass == passes - 1 && !progress.rows(y + 1, facts.height)) return kIdravaStopped;
        }
    png_read_end(png, nullptr);
    if (depth == 1 && palette) normaliseBilevelPalette(b.image);
    return progress.end(facts.height) ? kIdravaOk : kIdravaStopped;
}

png_voidp cappedMalloc(png_structp, png_alloc_size_t size) {
    return size <= kMostReadAllocation ? std::malloc(size) : nullptr;
}

void plainFree(png_structp, png_voidp block) { std::free(block); }

// Reads the header only (headerOnly) or the whole image into out.
int readFile(const char* path, bool headerOnly, ImageFileInfo& facts, CPICT_INFO* out, Progress& progress) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return kIdravaCannotOpen;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr, cappedMalloc,
                                               plainFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int result = kIdravaOutOfMemory;
    ReadBuffers buffers;
    if (info) {
        png_set_error_fn(png, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
                         [](png_structp, png_const_charp) {});
        png_set_chunk_malloc_max(png, kMostChunkBytes);
        result = readPng(png, info, file, headerOnly, buffers, facts, progress);
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    if (result == kIdravaOk && out) {
        buffers.image.xDpi = facts.xDpi;
        buffers.image.yDpi = facts.yDpi;
        *out = buffers.image;
        buffers.image = CPICT_INFO{};
    }
    freeBuffers(buffers);
    return result;
}

int writePng(png_structp png, png_infop info, std::FILE* file, const CPICT_INFO& image, png_bytep* rows,
             Progress& progress) {
    if (setjmp(png_jmpbuf(png))) return kIdravaWriteFailed;
    png_init_io(png, file);
    const bool palette = image.paletteCount > 0;
    int colourType = PNG_COLOR_TYPE_GRAY;
    if (image.bitsPerPixel == 24) colourType = PNG_COLOR_TYPE_RGB;
    else if (palette) colourType = PNG_COLOR_TYPE_PALETTE;
    const int bitDepth = image.bitsPerPixel == 24 ? 8 : image.bitsPerPixel;
    const int interlace = image.pngOptions[0] == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), bitDepth,
                 colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const int level = image.pngOptions[1];
    png_set_compression_level(png, level >= 1 && level <= 9 ? level : kDefaultZlibLevel);
    if (image.xDpi > 0 && image.yDpi > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(image.xDpi / kMetresPerInch)),
                     static_cast<png_uint_32>(std::lround(image.yDpi / kMetresPerInch)), PNG_RESOLUTION_METER);
    png_color colours[256];
    if (palette) {
        for (int i = 0; i < image.paletteCount; ++i)
            colours[i] = {static_cast<png_byte>(image.palette[3 * i] >> 8), static_cast<png_byte>(image.palette[3 * i + 1] >> 8),
                          static_cast<png_byte>(image.palette[3 * i + 2] >> 8)};
        png_set_PLTE(png, info, colours, image.paletteCount);
    }
    png_write_info(png, info);
    if (image.bitsPerPixel == 1) png_set_invert_mono(png);
    if (image.bitsPerPixel == 24) png_set_bgr(png);
    if (!progress.begin(image.height)) return kIdravaStopped;
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return progress.end(image.height) ? kIdravaOk : kIdravaStopped;
}

class PngCodec final : public ImageCodec {
public:
    CPictSaveType saveType() const override { return kSavePng; }

    bool canRead(std::span<const std::uint8_t> head) const override {
        return head.size() >= 8 && png_sig_cmp(head.data(), 0, 8) == 0;
    }

    int readInfo(const char* path, int pageIndex, ImageFileInfo& info) const override {
        if (pageIndex != 0) return kIdravaNoSuchPage;
        Progress none;
        return readFile(path, true, info, nullptr, none);
    }

    int read(const char* path, int pageIndex, CPICT_INFO& out, Progress& progress) const override {
        if (pageIndex != 0) return kIdravaNoSuchPage;
        ImageFileInfo facts;
        return readFile(path, false, facts, &out, progress);
    }

    int write(std::FILE* file, const CPICT_INFO& image, Progress& progress) const override {
        std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
        for (std::int32_t y = 0; y < image.height; ++y) rows[y] = rowOf(image, y);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        int result = kIdravaOutOfMemory;
        if (info) {
            png_set_error_fn(png, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
                             [](png_structp, png_const_charp) {});
            result = writePng(png, info, file, image, rows.data(), progress);
        }
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        return result;
    }
};

}  // namespace

const ImageCodec& pngCodec() {
    static const PngCodec codec;
    return codec;
}

}  // namespace idrava
