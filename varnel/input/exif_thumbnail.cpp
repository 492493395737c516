/*
 * Reads the start of a JPEG file, has libexif parse it and turns the thumbnail found there into an
 * output file. ExtractExifThumbnail works in stages, and each mode returns after its own: header
 * checks made by hand, then the date, then the thumbnail. For the last, describe sorts the
 * thumbnail into a Kind and gathers its layout, from which bitmapOf builds the BMP bytes. The
 * parse and the strip reads share one Bytes buffer whose indexes equal file offsets, so it must
 * live until the strip is converted.
 */
#include "input/exif_thumbnail.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "document/image_limits.h"

namespace varnel::input {

namespace {

// File offsets of the EXIF header and the TIFF data that follows it.
constexpr std::size_t kExifIdAt = 6;
constexpr std::size_t kTiffAt = 12;
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kDateChars = 10;  // "YYYY:MM:DD"

// kNone covers both a thumbnail that is absent and one whose layout cannot be converted.
enum Kind { kNone, kJpeg, kRgb, kYCbCr };
constexpr int kPhotometricRgb = 2;
constexpr int kPhotometricYCbCr = 6;
constexpr int kCoSited = 2;
constexpr int kUncompressed = 1;
constexpr int kChunky = 1;
constexpr int kBitsPerSample = 8;
constexpr int kSamplesPerPixel = 3;

// The bytes read of the file, at their file offsets; reads past them fail
// (a damaged file's offsets never leave the buffer).
class Bytes {
public:
    explicit Bytes(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    std::size_t size() const { return data_.size(); }
    // Written as a subtraction because at + count could wrap around. With 100 bytes, 10 at offset
    // 90 pass and 11 fail; an offset past the end is refused before size() - at could wrap.
    bool has(std::size_t at, std::size_t count) const { return at <= size() && count <= size() - at; }
    // Makes no check of its own: callers establish the range first, with has() or by the file's
    // minimum length.
    const std::uint8_t* at(std::size_t offset) const { return data_.data() + offset; }

private:
    std::vector<std::uint8_t> data_;
};

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using ExifDataPtr = std::unique_ptr<ExifData, ExifDataDeleter>;

// The EXIF data as the library reads them from the bytes after the JPEG
// markers, taken as they are: nothing is added or dropped to follow the
// standard.
ExifDataPtr parseExif(const Bytes& b) {
    ExifDataPtr data(exif_data_new());
    if (!data) return nullptr;
    // Both options are cleared before the load, since the library applies them while it parses.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // Starts at the "Exif" identifier, which the library expects in front of the TIFF data. The
    // subtraction cannot wrap, as ExtractExifThumbnail has already turned away shorter data.
    exif_data_load_data(data.get(), b.at(kExifIdAt), static_cast<unsigned int>(b.size() - kExifIdAt));
    return data;
}

// The value of an entry as an unsigned number (the first of several), or
// nothing for another type or an entry without data.
std::optional<std::uint32_t> numberOf(const ExifEntry* e, ExifByteOrder order) {
    if (e == nullptr || e->data == nullptr || e->components == 0) return std::nullopt;
    // TIFF lets dimensions and offsets be SHORT or LONG, so the entry's own format decides how
    // many bytes are read and must be present.
    switch (e->format) {
        case EXIF_FORMAT_SHORT:
            if (e->size < 2) return std::nullopt;
            return exif_get_short(e->data, order);
        case EXIF_FORMAT_LONG:
            if (e->size < 4) return std::nullopt;
            return exif_get_long(e->data, order);
        case EXIF_FORMAT_BYTE:
            return e->data[0];
        default: return std::nullopt;
    }
}

// count rationals of an entry, or false when it holds other values or a
// zero denominator.
template <std::size_t N>
bool rationalsOf(const ExifEntry* e, ExifByteOrder order, std::array<double, N>& out) {
    // A rational is 8 bytes, a 4-byte numerator and a 4-byte denominator. A zero denominator
    // further on returns false with the earlier elements of out already replaced, so callers must
    // not use out after a failure.
    if (e == nullptr || e->format != EXIF_FORMAT_RATIONAL || e->components != N || e->size < 8 * N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const ExifRational r = exif_get_rational(e->data + 8 * i, order);
        if (r.denominator == 0) return false;
        out[i] = static_cast<double>(r.numerator) / static_cast<double>(r.denominator);
    }
    return true;
}

// A resolution entry (dots per inch) as the bitmap header keeps it; 0 when
// there is none or it is out of range.
std::uint32_t pixelsPerMetre(const ExifEntry* e, ExifByteOrder order) {
    constexpr double kMetresPerInch = 0.0254;
    constexpr double kHighestPixelsPerMetre = 1e6;
    std::array<double, 1> dpi{};
    if (!rationalsOf(e, order, dpi)) return 0;
    const double perMetre = dpi[0] / kMetresPerInch;
    // Rounded to the nearest whole number: 72 dpi is 2834.6 pixels per metre and gives 2835.
    return perMetre > 0.0 && perMetre < kHighestPixelsPerMetre ? static_cast<std::uint32_t>(perMetre + 0.5) : 0;
}

std::optional<std::string> dateOf(ExifData* data) {
    const ExifEntry* date = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
    if (date == nullptr || date->data == nullptr || date->size < kDateChars) return std::nullopt;
    // The entry goes on with the time of day, which is cut off: "2021:05:03 14:20:00" gives
    // "2021:05:03".
    return std::string(reinterpret_cast<const char*>(date->data), kDateChars);
}

// The initial values stand wherever the EXIF data leave an entry out. reference holds three pairs,
// for luma, Cb and Cr; bitmapOf subtracts the first of each pair, by default 15, 128 and 128.
struct Thumbnail {
    Kind kind = kNone;
    std::uint32_t width = 0, height = 0, stripOffset = 0;
    std::uint32_t xResolution = 0, yResolution = 0;
    std::size_t subH = 1, subV = 1;
    std::array<double, 3> luma{0.299, 0.587, 0.114};
    std::array<double, 6> reference{15, 235, 128, 240, 128, 240};
};

// The luma coefficients divide the conversion: each must be a positive
// share, or the thumbnail is not taken.
bool usableLuma(const std::array<double, 3>& luma) {
    return std::all_of(luma.begin(), luma.end(), [](double c) { return std::isfinite(c) && c > 0.0 && c < 1.0; });
}

// Any entry that contradicts the one layout bitmapOf reads (uncompressed, chunky, three 8-bit
// samples, a single strip) leaves the kind at kNone. A missing entry does not count against the
// thumbnail, except the photometric one, which selects the kind.
Thumbnail describe(ExifData* data) {
    Thumbnail t;
    ExifContent* ifd1 = data->ifd[EXIF_IFD_1];
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const auto entry = [ifd1](ExifTag tag) { return exif_content_get_entry(ifd1, tag); };
    const auto number = [&](ExifTag tag) { return numberOf(entry(tag), order); };
    // FF D8 opens a JPEG stream. Such a thumbnail is copied whole, so none of the layout entries
    // matter for it.
    if (data->data != nullptr && data->size >= 2 && data->data[0] == 0xFF && data->data[1] == 0xD8) {
        t.kind = kJpeg;
        return t;
    }
    bool usable = true;
    const auto require = [&](ExifTag tag, std::uint32_t wanted) {
        const auto value = number(tag);
        if (value && *value != wanted) usable = false;
    };
    require(EXIF_TAG_COMPRESSION, kUncompressed);
    require(EXIF_TAG_PLANAR_CONFIGURATION, kChunky);
    require(EXIF_TAG_SAMPLES_PER_PIXEL, kSamplesPerPixel);
    if (const ExifEntry* bits = entry(EXIF_TAG_BITS_PER_SAMPLE)) {
        // This entry holds one value per sample and numberOf would read just the first: 8, 8, 8
        // passes, 8, 8, 4 does not.
        bool eights = bits->format == EXIF_FORMAT_SHORT && bits->components == 3 && bits->size >= 6;
        for (std::size_t i = 0; eights && i < 3; ++i) eights = exif_get_short(bits->data + 2 * i, order) == kBitsPerSample;
        if (!eights) usable = false;
    }
    t.width = number(EXIF_TAG_IMAGE_WIDTH).value_or(0);
    t.height = number(EXIF_TAG_IMAGE_LENGTH).value_or(0);
    // Needs t.height from the line above. A strip as tall as the image means there is only one,
    // which is why a single strip offset is enough.
    require(EXIF_TAG_ROWS_PER_STRIP, t.height);
    t.stripOffset = number(EXIF_TAG_STRIP_OFFSETS).value_or(0);
    t.xResolution = pixelsPerMetre(entry(EXIF_TAG_X_RESOLUTION), order);
    t.yResolution = pixelsPerMetre(entry(EXIF_TAG_Y_RESOLUTION), order);
    // The coefficients are read into t.luma first and judged afterwards, so the order of the two
    // calls matters.
    if (const ExifEntry* c = entry(EXIF_TAG_YCBCR_COEFFICIENTS); c != nullptr && !(rationalsOf(c, order, t.luma) && usableLuma(t.luma)))
        usable = false;
    if (const ExifEntry* s = entry(EXIF_TAG_YCBCR_SUB_SAMPLING); s != nullptr) {
        if (s->format != EXIF_FORMAT_SHORT || s->components != 2 || s->size < 4) {
            usable = false;
        } else {
            // The pair 2, 1 means two pixels side by side share one Cb and one Cr. The range is
            // not checked here; bitmapOf accepts 1 to 4.
            t.subH = exif_get_short(s->data, order);
            t.subV = exif_get_short(s->data + 2, order);
        }
    }
    require(EXIF_TAG_YCBCR_POSITIONING, kCoSited);
    if (const ExifEntry* r = entry(EXIF_TAG_REFERENCE_BLACK_WHITE); r != nullptr && !rationalsOf(r, order, t.reference))
        usable = false;
    // An empty optional equals neither constant below, so a missing entry leaves kNone.
    const auto photometric = number(EXIF_TAG_PHOTOMETRIC_INTERPRETATION);
    if (usable && photometric == kPhotometricRgb)
        t.kind = kRgb;
    else if (usable && photometric == kPhotometricYCbCr)
        t.kind = kYCbCr;
    return t;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// BMP fields are stored low byte first: 2835 (0x0B13) becomes 13 0B 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The negated test sends NaN to 0 as well. 99.9 gives 99 and 300.0 gives 255.
std::uint8_t clampByte(double value) {
    // The fraction is dropped; the result limited to 0..255 before it is
    // made whole, so that no value is out of range for the conversion.
    if (!(value > 0.0)) return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0));
}

// A 24-bit BMP of the thumbnail's strip, rows bottom-up in blue, green, red;
// empty when the strip lies outside the bytes or its layout is not known.
std::vector<std::uint8_t> bitmapOf(const Bytes& b, const Thumbnail& t) {
    const std::size_t width = t.width, height = t.height;
    // Comes first because the products and the pixel buffer below grow with both dimensions.
    if (!document::WithinImageLimits(width, height)) return {};
    // Strip offsets count from the TIFF header, so 1000 means file offset 1012.
    const std::size_t strip = kTiffAt + t.stripOffset;
    // The strip must be in the file before anything is made for it.
    const std::size_t h = t.subH, v = t.subV;
    // Rounded up, so that a partly filled block at the edge counts: width 5 with h = 2 makes 3
    // blocks. A factor of 0 gives 0 blocks instead of a division by zero and is refused below.
    const std::size_t blocksAcross = h >= 1 ? (width + h - 1) / h : 0, blocksDown = v >= 1 ? (height + v - 1) / v : 0;
    // A YCbCr block is h * v luma bytes followed by one Cb and one Cr. At 160 x 120 with factors 2
    // and 1 that is 80 * 120 * 4 = 38400 bytes, against 57600 for RGB.
    const std::size_t stripBytes = t.kind == kRgb ? width * height * 3 : blocksAcross * blocksDown * (h * v + 2);
    if (t.kind == kYCbCr && (h < 1 || v < 1 || h > 4 || v > 4)) return {};
    if (!b.has(strip, stripBytes)) return {};
    std::vector<std::array<std::uint8_t, 3>> rgb(width * height);  // red, green, blue, top row first
    if (t.kind == kRgb) {
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = {b.at(strip)[3 * i], b.at(strip)[3 * i + 1], b.at(strip)[3 * i + 2]};
    } else {
        const std::size_t blockBytes = h * v + 2;
        const double lr = t.luma[0], lg = t.luma[1], lb = t.luma[2];
        for (std::size_t by = 0; by < blocksDown; ++by) {
            for (std::size_t bx = 0; bx < blocksAcross; ++bx) {
                // Blocks run left to right, then down. With 80 blocks of 4 bytes across, bx = 2 in
                // by = 1 starts (80 + 2) * 4 = 328 bytes into the strip.
                const std::uint8_t* block = b.at(strip + (by * blocksAcross + bx) * blockBytes);
                const double cb = block[h * v] - t.reference[2], cr = block[h * v + 1] - t.reference[4];
                for (std::size_t y = 0; y < v; ++y) {
                    for (std::size_t x = 0; x < h; ++x) {
                        const std::size_t px = bx * h + x, py = by * v + y;
                        // Blocks at the right and bottom edges may reach past the image: at width
                        // 5 with h = 2 the last one covers columns 4 and 5, and column 5 is
                        // dropped.
                        if (px >= width || py >= height) continue;
                        const double luma = block[y * h + x] - t.reference[0];
                        const std::uint8_t r = clampByte(luma + (2 - 2 * lr) * cr);
                        const std::uint8_t bl = clampByte(luma + (2 - 2 * lb) * cb);
                        // Green is what remains of the luma once red and blue have taken their
                        // shares, so both must be computed, and clamped, before it. With the
                        // default values, bytes Y 115, Cb 128, Cr 178 give luma 100, red 170, blue
                        // 100 and green 64.
                        const std::uint8_t g = clampByte((luma - lb * bl - lr * r) / lg);
                        rgb[py * width + px] = {r, g, bl};
                    }
                }
            }
        }
    }
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and fill 16, while 4
    // pixels fill 12 exactly.
    const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
    const std::size_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(14 + 40 + imageBytes));
    put32(out, 0);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    // A positive height declares the rows bottom-up, so it has to agree with the row loop below.
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, 0);
    put32(out, t.xResolution);
    put32(out, t.yResolution);
    put32(out, 0);
    put32(out, 0);
    // Tests before decrementing, so the unsigned counter visits row 0 and still stops: height 3
    // gives 2, 1, 0.
    for (std::size_t row = height; row-- > 0;) {
        for (std::size_t x = 0; x < width; ++x) {
            const auto& p = rgb[row * width + x];
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
        out.resize(out.size() + rowBytes - width * 3, 0);
    }
    return out;
}

bool endsWith(const std::string& text, const char* ending) {
    const std::size_t n = std::char_traits<char>::length(ending);
    // The length test must come first, or text.size() - n would wrap for a short text.
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

// Header-only calls leave date and outputPath untouched. Later stages clear date before looking
// for it, and it stays filled even if the thumbnail then fails; outputPath is set before the
// output file is opened, so only the result tells whether a thumbnail was written.
ExifResult ExtractExifThumbnail(const std::string& source, const std::string& stem, const std::string& folder,
                                std::string& outputPath, std::string& date, ExifMode mode) {
    // Only these four spellings pass; a name ending in ".Jpg" is turned away before the file is
    // opened.
    if (!endsWith(source, ".JPG") && !endsWith(source, ".jpg") && !endsWith(source, ".JPEG") &&
        !endsWith(source, ".jpeg"))
        return kExifNotExif;
    std::ifstream in(source, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    // On an error file_size answers the largest possible value, so this test has to precede any
    // use of size.
    if (!in || error) return kExifUnreadable;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kExifReadLimit)));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Cut to what was really read; otherwise the zero-filled rest would pass for file content in
    // the range checks.
    data.resize(static_cast<std::size_t>(in.gcount()));
    static constexpr std::uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
    // At least 20 bytes are needed, which keeps every fixed offset read below inside the data.
    if (data.size() < kTiffAt + kTiffHeaderBytes ||
        !std::equal(std::begin(kExifId), std::end(kExifId), data.begin() + kExifIdAt))
        return kExifNotExif;
    // "II" marks low byte first and "MM" high byte first; the number below is put together
    // accordingly.
    const bool little = data[kTiffAt] == 'I' && data[kTiffAt + 1] == 'I';
    const bool big = data[kTiffAt] == 'M' && data[kTiffAt + 1] == 'M';
    if (!little && !big) return kExifBadByteOrder;
    // The TIFF header names IFD0; without it there are no EXIF data.
    const std::uint8_t* ifd0 = data.data() + kTiffAt + 4;
    // With "II", the bytes 08 00 00 00 give 8. The byte shifted by 24 is made unsigned first,
    // since 0x80 or more would not fit a signed int there.
    const std::uint32_t ifd0At = little ? ifd0[0] | ifd0[1] << 8 | ifd0[2] << 16 | static_cast<std::uint32_t>(ifd0[3]) << 24
                                        : ifd0[3] | ifd0[2] << 8 | ifd0[1] << 16 | static_cast<std::uint32_t>(ifd0[0]) << 24;
    if (ifd0At == 0) return kExifNotExif;
    if (mode == ExifMode::kHeaderOnly) return kExifOk;
    // data is empty from here on; the bytes are reached through b.
    const Bytes b(std::move(data));
    const ExifDataPtr exif = parseExif(b);
    if (!exif) return kExifUnreadable;

    date.clear();
    const std::optional<std::string> found = dateOf(exif.get());
    if (!found) return kExifNoDate;
    date = *found;
    if (mode == ExifMode::kDateOnly) return kExifOk;

    const Thumbnail thumbnail = describe(exif.get());
    if (thumbnail.kind == kNone) return kExifNoThumbnail;
    outputPath = (std::filesystem::path(folder) / (stem + (thumbnail.kind == kJpeg ? ".jpg" : ".bmp"))).string();
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    if (!out) return kExifUnreadable;
    std::vector<std::uint8_t> bytes;
    if (thumbnail.kind == kJpeg)
        bytes.assign(exif->data, exif->data + exif->size);
    else
        bytes = bitmapOf(b, thumbnail);
    // Also catches a strip that bitmapOf refused, which it reports as an empty result.
    if (bytes.empty()) return kExifNoThumbnail;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? kExifOk : kExifNoThumbnail;
}

}  // namespace varnel::input
