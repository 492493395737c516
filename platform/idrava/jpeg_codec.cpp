// JPEG files through libjpeg: gray and colour (YCbCr or RGB) read as 8-bit
// gray and 24-bit colour; CMYK is refused. A file whose coded data ends or
// breaks before its last row is damaged, not padded with gray.
#include <sys/stat.h>

#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "codec.h"
#include "idrava_result.h"
#include "image_buffer.h"

// After the project headers: libjpeg defines TRUE and FALSE as macros,
// which would break the constants of windef.h.
#include <jpeglib.h>
#include <jerror.h>

namespace idrava {

namespace {

constexpr int kDefaultQuality = 75;
// Huffman coding spends at least one bit on every 8 x 8 block of the
// full-resolution component (its first scan codes each block's DC value), so
// a file cannot hold more blocks than it has bits. Arithmetic coding can go
// below a bit per block; a hundred blocks per byte is still far beyond any
// page that was scanned.
constexpr std::uint64_t kMostBlocksPerHuffmanByte = 8;
constexpr std::uint64_t kMostBlocksPerArithmeticByte = 100;

// libjpeg ends errors with a jump back here instead of exiting.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1); }

// Warnings stay quiet, except those that mean the coded data is cut or
// broken: libjpeg fills such rows with gray and would report success.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:         // the file ends inside the image
    case JWRN_HIT_MARKER:       // a marker (often the end marker) cuts a scan short
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:      // restart markers out of order
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: jumpBack(info);
    default: break;
    }
}

// Whether the file is long enough for the coded blocks its header claims.
bool claimFitsFile(const jpeg_decompress_struct& d, std::FILE* file) {
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return false;
    const std::uint64_t blocks = (std::uint64_t{d.image_width} + 7) / 8 * ((std::uint64_t{d.image_height} + 7) / 8);
    const std::uint64_t perByte = d.arith_code ? kMostBlocksPerArithmeticByte : kMostBlocksPerHuffmanByte;
    return blocks <= static_cast<std::uint64_t>(st.st_size) * perByte;
}

std::int16_t dpiOf(int unit, int density) {
    if (unit == 1) return dpiFromFile(density);
    if (unit == 2) return dpiFromFile(density * 2.54);
    return 0;  // only an aspect ratio
}

// Reads into b (freed by the caller on failure); nothing with a destructor
// lives in this frame because libjpeg may jump back into it.
int readJpeg(jpeg_decompress_struct& d, ErrorJump& error, std::FILE* file, bool headerOnly, CPICT_INFO& b,
             ImageFileInfo& facts, Progress& progress) {
    if (setjmp(error.back)) return kIdravaDamagedFile;
    jpeg_stdio_src(&d, file);
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) return kIdravaDamagedFile;
    if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) return kIdravaUnsupported;
    if (!claimFitsFile(d, file)) return kIdravaDamagedFile;
    const bool gray = d.num_components == 1;
    d.out_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    const int depth = gray ? 8 : 24;
    const int check = checkNewGeometry(d.image_width, d.image_height, depth);
    if (check != kIdravaOk) return check == kIdravaBadParameter ? kIdravaDamagedFile : check;
    facts.width = static_cast<std::int32_t>(d.image_width);
    facts.height = static_cast<std::int32_t>(d.image_height);
    facts.bitsPerPixel = static_cast<std::int16_t>(depth);
    facts.xDpi = dpiOf(d.density_unit, d.X_density);
    facts.yDpi = dpiOf(d.density_unit, d.Y_density);
    if (headerOnly) return kIdravaOk;
    const int result = makeImage(CPICT_INFO{}, facts.width, facts.height, depth, b);
    if (result != kIdravaOk) return result;
    if (!progress.begin(facts.height)) return kIdravaStopped;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rowOf(b, static_cast<std::int32_t>(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
        if (!progress.rows(static_cast<int>(d.output_scanline), facts.height)) return kIdravaStopped;
    }
    jpeg_finish_decompress(&d);
    return progress.end(facts.height) ? kIdravaOk : kIdravaStopped;
}

int readFile(const char* path, bool headerOnly, ImageFileInfo& facts, CPICT_INFO* out, Progress& progress) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return kIdravaCannotOpen;
    jpeg_decompress_struct d{};
    ErrorJump error{};
    d.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    error.manager.emit_message = onMessage;
    jpeg_create_decompress(&d);
    CPICT_INFO made{};
    const int result = readJpeg(d, error, file, headerOnly, made, facts, progress);
    jpeg_destroy_decompress(&d);
    std::fclose(file);
    if (result != kIdravaOk || !out) {
        std::free(made.bits);
        return result;
    }
    made.xDpi = facts.xDpi;
    made.yDpi = facts.yDpi;
    *out = made;
    return kIdravaOk;
}

int writeJpeg(jpeg_compress_struct& c, ErrorJump& error, std::FILE* file, const CPICT_INFO& image, std::uint8_t* converted,
              Progress& progress) {
    if (setjmp(error.back)) return kIdravaWriteFailed;
    jpeg_stdio_dest(&c, file);
    const bool gray = image.bitsPerPixel == 1 || (image.bitsPerPixel == 8 && image.paletteCount == 0);
    c.image_width = static_cast<JDIMENSION>(image.width);
    c.image_height = static_cast<JDIMENSION>(image.height);
    c.input_components = gray ? 1 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, image.quality >= 1 && image.quality <= 100 ? image.quality : kDefaultQuality, TRUE);
    // Huffman tables made for the image rather than the standard ones: the
    // same pixels in fewer bytes, a half fewer for the near-white backgrounds
    // of scanned pages.
    c.optimize_coding = TRUE;
    if (image.xDpi > 0 && image.yDpi > 0) {
        c.density_unit = 1;
        c.X_density = static_cast<UINT16>(image.xDpi);
        c.Y_density = static_cast<UINT16>(image.yDpi);
    }
    if (!progress.begin(image.height)) return kIdravaStopped;
    jpeg_start_compress(&c, TRUE);
    // 8-bit gray and 24-bit rows go as they are; other depths through their gray or colour values.
    const bool asIs = image.bitsPerPixel == 24 || (gray && image.bitsPerPixel == 8);
    for (std::int32_t y = 0; y < image.height; ++y) {
        JSAMPROW row = rowOf(image, y);
        if (!asIs) {
            for (std::int32_t x = 0; x < image.width; ++x) {
                const std::uint32_t v = pixelAt(row, x, image.bitsPerPixel);
                if (gray) converted[x] = grayOf(image, v);
                else setPixel(converted, x, 24, colourOf(image, v));
            }
            row = converted;
        }
        jpeg_write_scanlines(&c, &row, 1);
        if (!progress.rows(y + 1, image.height)) {
            jpeg_abort_compress(&c);
            return kIdravaStopped;
        }
    }
    jpeg_finish_compress(&c);
    return progress.end(image.height) ? kIdravaOk : kIdravaStopped;
}

class JpegCodec final : public ImageCodec {
public:
    CPictSaveType saveType() const override { return kSaveJpeg; }

    bool canRead(std::span<const std::uint8_t> head) const override {
        return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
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
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(image.width) * 3);
        jpeg_compress_struct c{};
        ErrorJump error{};
        c.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jumpBack;
        error.manager.emit_message = onMessage;
        jpeg_create_compress(&c);
        const int result = writeJpeg(c, error, file, image, converted.data(), progress);
        jpeg_destroy_compress(&c);
        return result;
    }
};

}  // namespace

const ImageCodec& jpegCodec() {
    static const JpegCodec codec;
    return codec;
}

}  // namespace idrava
