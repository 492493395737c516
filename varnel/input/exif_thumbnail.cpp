#include "input/exif_thumbnail.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace varnel::input {

namespace {

// File offsets of the EXIF header and the TIFF data that follows it.
constexpr std::size_t kExifIdAt = 6;
constexpr std::size_t kTiffAt = 12;
// IFD0 is read where cameras write it: right after the TIFF header.
constexpr std::size_t kIfd0At = kTiffAt + 8;
constexpr std::size_t kEntryBytes = 12;
constexpr std::size_t kDateChars = 10;  // "YYYY:MM:DD"

enum Tag : std::uint16_t {
    kWidth = 256, kHeight = 257, kBitsPerSample = 258, kCompression = 259, kPhotometric = 262,
    kStripOffsets = 273, kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279,
    kXResolution = 282, kYResolution = 283, kPlanarConfiguration = 284, kJpegOffset = 513, kJpegLength = 514,
    kYCbCrCoefficients = 529, kYCbCrSubSampling = 530, kYCbCrPositioning = 531, kReferenceBlackWhite = 532,
    kExifIfd = 0x8769, kDateTimeOriginal = 0x9003,
};
enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kSignedByte = 6, kSignedShort = 8 };
enum Kind { kNone, kJpeg, kRgb, kYCbCr };
constexpr int kPhotometricRgb = 2;
constexpr int kPhotometricYCbCr = 6;
constexpr int kCoSited = 2;

// The bytes read of the file, at their file offsets; reads past them fail
// (a damaged file's offsets never leave the buffer).
class Bytes {
public:
    Bytes(std::vector<std::uint8_t> data, bool bigEndian) : data_(std::move(data)), big_(bigEndian) {}
    void setBigEndian(bool big) { big_ = big; }
    // A limit below the buffer's end: the bytes past it count as unread.
    void limit(std::size_t end) { end_ = std::min(end, data_.size()); }
    std::size_t size() const { return std::min(end_, data_.size()); }
    bool has(std::size_t at, std::size_t count) const { return at <= size() && count <= size() - at; }
    std::optional<std::uint16_t> u16(std::size_t at) const {
        if (!has(at, 2)) return std::nullopt;
        const std::uint16_t a = data_[at], b = data_[at + 1];
        return static_cast<std::uint16_t>(big_ ? (a << 8) | b : (b << 8) | a);
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        const auto high = u16(big_ ? at : at + 2), low = u16(big_ ? at + 2 : at);
        if (!high || !low) return std::nullopt;
        return (static_cast<std::uint32_t>(*high) << 16) | *low;
    }
    const std::uint8_t* at(std::size_t offset) const { return data_.data() + offset; }

private:
    std::vector<std::uint8_t> data_;
    bool big_;
    std::size_t end_ = SIZE_MAX;
};

struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
    std::size_t valueAt;  // file offset of the entry's value field
};

Entry readEntry(const Bytes& b, std::size_t at) {
    Entry e{*b.u16(at), *b.u16(at + 2), *b.u32(at + 4), 0, at + 8};
    // The value field: short types by their first 16-bit value, bytes as stored.
    if ((e.type == kByte || e.type == kAscii || e.type == kSignedByte) && e.count <= 4) {
        e.value = static_cast<std::uint32_t>(b.at(at + 8)[0]) | static_cast<std::uint32_t>(b.at(at + 8)[1]) << 8 |
                  static_cast<std::uint32_t>(b.at(at + 8)[2]) << 16 | static_cast<std::uint32_t>(b.at(at + 8)[3]) << 24;
    } else if ((e.type == kShort || e.type == kSignedShort) && e.count <= 2) {
        e.value = *b.u16(at + 8);
    } else {
        e.value = *b.u32(at + 8);
    }
    return e;
}

// The entries of the IFD at file offset at; empty when they lie outside the bytes.
std::vector<Entry> readIfd(const Bytes& b, std::size_t at) {
    const auto count = b.u16(at);
    if (!count || !b.has(at + 2, *count * kEntryBytes)) return {};
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < *count; ++i) entries.push_back(readEntry(b, at + 2 + i * kEntryBytes));
    return entries;
}

const Entry* find(const std::vector<Entry>& entries, std::uint16_t tag) {
    const auto it = std::find_if(entries.begin(), entries.end(), [tag](const Entry& e) { return e.tag == tag; });
    return it != entries.end() ? &*it : nullptr;
}

std::optional<std::string> dateOf(const Bytes& b, const std::vector<Entry>& ifd0) {
    const Entry* exif = find(ifd0, kExifIfd);
    if (exif == nullptr) return std::nullopt;
    const std::vector<Entry> exifIfd = readIfd(b, kTiffAt + exif->value);
    const Entry* date = find(exifIfd, kDateTimeOriginal);
    if (date == nullptr || !b.has(kTiffAt + date->value, kDateChars)) return std::nullopt;
    const char* text = reinterpret_cast<const char*>(b.at(kTiffAt + date->value));
    return std::string(text, kDateChars);
}

struct Thumbnail {
    Kind kind = kNone;
    std::uint32_t jpegOffset = 0, jpegLength = 0;
    bool hasJpegOffset = false, hasJpegLength = false;
    std::uint32_t width = 0, height = 0, stripOffset = 0, stripBytes = 0;
    int photometric = 0;
    std::uint32_t xResolution = 0, yResolution = 0;
    int subH = 1, subV = 1;
    std::array<double, 3> luma{0.299, 0.587, 0.114};
    std::array<double, 6> reference{15, 235, 128, 240, 128, 240};
    bool usable = true;
};

// count rationals at TIFF offset, or nothing when they lie outside the bytes.
template <std::size_t N>
bool readRationals(const Bytes& b, std::uint32_t offset, std::array<double, N>& out) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto num = b.u32(kTiffAt + offset + 8 * i), den = b.u32(kTiffAt + offset + 8 * i + 4);
        if (!num || !den || *den == 0) return false;
        out[i] = static_cast<double>(*num) / static_cast<double>(*den);
    }
    return true;
}

Thumbnail describe(const Bytes& b, const std::vector<Entry>& ifd1) {
    Thumbnail t;
    for (const Entry& e : ifd1) {
        switch (e.tag) {
            case kWidth: t.width = e.value; break;
            case kHeight: t.height = e.value; break;
            case kBitsPerSample: {
                bool eights = e.count == 3 && e.type == kShort;
                for (std::size_t i = 0; eights && i < 3; ++i) eights = b.u16(kTiffAt + e.value + 2 * i) == 8;
                if (!eights) t.usable = false;
                break;
            }
            case kCompression:
            case kPlanarConfiguration:
                if (e.value != 1) t.usable = false;
                break;
            case kPhotometric:
                t.photometric = static_cast<int>(e.value);
                if (t.photometric != kPhotometricRgb && t.photometric != kPhotometricYCbCr) t.usable = false;
                break;
            case kStripOffsets: t.stripOffset = e.value; break;
            case kStripByteCounts: t.stripBytes = e.value; break;
            case kSamplesPerPixel:
                if (e.value != 3) t.usable = false;
                break;
            case kRowsPerStrip:
                if (e.value != t.height) t.usable = false;
                break;
            case kXResolution: t.xResolution = e.value; break;
            case kYResolution: t.yResolution = e.value; break;
            case kJpegOffset:
                if (e.type == kLong && b.has(kTiffAt + e.value, 2) && b.at(kTiffAt + e.value)[0] == 0xFF &&
                    b.at(kTiffAt + e.value)[1] == 0xD8) {
                    t.jpegOffset = e.value;
                    t.hasJpegOffset = true;
                }
                break;
            case kJpegLength:
                if (e.type == kLong) {
                    t.jpegLength = e.value;
                    t.hasJpegLength = true;
                }
                break;
            case kYCbCrCoefficients:
                if (e.count != 3 || !readRationals(b, e.value, t.luma)) t.usable = false;
                break;
            case kYCbCrSubSampling:
                t.subH = *b.u16(e.valueAt);
                t.subV = *b.u16(e.valueAt + 2);
                break;
            case kYCbCrPositioning:
                if (e.value != kCoSited) t.usable = false;
                break;
            case kReferenceBlackWhite:
                if (e.count != 6 || !readRationals(b, e.value, t.reference)) t.usable = false;
                break;
            default: break;
        }
    }
    if (t.hasJpegOffset && t.hasJpegLength)
        t.kind = kJpeg;
    else if (t.usable && t.photometric == kPhotometricRgb)
        t.kind = kRgb;
    else if (t.usable && t.photometric == kPhotometricYCbCr)
        t.kind = kYCbCr;
    return t;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::uint8_t clampByte(double value) {
    // The fraction is dropped; the result limited to 0..255.
    const long whole = static_cast<long>(value);
    return static_cast<std::uint8_t>(std::clamp<long>(whole, 0, 255));
}

// A 24-bit BMP of the thumbnail's strip, rows bottom-up in blue, green, red;
// empty when the strip lies outside the bytes or its layout is not known.
std::vector<std::uint8_t> bitmapOf(const Bytes& b, const Thumbnail& t) {
    const std::size_t width = t.width, height = t.height;
    if (width == 0 || height == 0 || width > UINT16_MAX || height > UINT16_MAX) return {};
    std::vector<std::array<std::uint8_t, 3>> rgb(width * height);  // red, green, blue, top row first
    const std::size_t strip = kTiffAt + t.stripOffset;
    if (t.kind == kRgb) {
        if (!b.has(strip, width * height * 3)) return {};
        for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = {b.at(strip)[3 * i], b.at(strip)[3 * i + 1], b.at(strip)[3 * i + 2]};
    } else {
        const std::size_t h = static_cast<std::size_t>(t.subH), v = static_cast<std::size_t>(t.subV);
        if (h < 1 || v < 1 || h > 4 || v > 4) return {};
        const std::size_t blocksAcross = (width + h - 1) / h, blocksDown = (height + v - 1) / v;
        const std::size_t blockBytes = h * v + 2;
        if (!b.has(strip, blocksAcross * blocksDown * blockBytes)) return {};
        const double lr = t.luma[0], lg = t.luma[1], lb = t.luma[2];
        for (std::size_t by = 0; by < blocksDown; ++by) {
            for (std::size_t bx = 0; bx < blocksAcross; ++bx) {
                const std::uint8_t* block = b.at(strip + (by * blocksAcross + bx) * blockBytes);
                const double cb = block[h * v] - t.reference[2], cr = block[h * v + 1] - t.reference[4];
                for (std::size_t y = 0; y < v; ++y) {
                    for (std::size_t x = 0; x < h; ++x) {
                        const std::size_t px = bx * h + x, py = by * v + y;
                        if (px >= width || py >= height) continue;
                        const double luma = block[y * h + x] - t.reference[0];
                        const std::uint8_t r = clampByte(luma + (2 - 2 * lr) * cr);
                        const std::uint8_t bl = clampByte(luma + (2 - 2 * lb) * cb);
                        const std::uint8_t g = clampByte((luma - lb * bl - lr * r) / lg);
                        rgb[py * width + px] = {r, g, bl};
                    }
                }
            }
        }
    }
    const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
    const std::size_t imageBytes = rowBytes * height;
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(14 + 40 + imageBytes));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, 0);
    put32(out, t.xResolution);
    put32(out, t.yResolution);
    put32(out, 0);
    put32(out, 0);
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
    return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

ExifResult ExtractExifThumbnail(const std::string& source, const std::string& stem, const std::string& folder,
                                std::string& outputPath, std::string& date, ExifMode mode) {
    if (!endsWith(source, ".JPG") && !endsWith(source, ".jpg") && !endsWith(source, ".JPEG") &&
        !endsWith(source, ".jpeg"))
        return kExifNotExif;
    std::ifstream in(source, std::ios::binary);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source, error);
    if (!in || error) return kExifUnreadable;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kExifReadLimit)));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    static constexpr std::uint8_t kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
    if (data.size() < kIfd0At || !std::equal(std::begin(kExifId), std::end(kExifId), data.begin() + kExifIdAt))
        return kExifNotExif;
    const bool little = data[kTiffAt] == 'I' && data[kTiffAt + 1] == 'I';
    const bool big = data[kTiffAt] == 'M' && data[kTiffAt + 1] == 'M';
    if (!little && !big) return kExifBadByteOrder;
    Bytes b(std::move(data), big);
    if (b.u32(kTiffAt + 4).value_or(0) == 0) return kExifNotExif;
    if (mode == ExifMode::kHeaderOnly) return kExifOk;

    date.clear();
    const std::vector<Entry> ifd0 = readIfd(b, kIfd0At);
    const std::size_t ifd0End = kIfd0At + 2 + ifd0.size() * kEntryBytes;
    const std::uint32_t ifd1 = b.u32(ifd0End).value_or(0);
    // The date is looked for in the bytes before IFD1, or in a window after
    // IFD0 when there is no IFD1.
    b.limit(ifd1 != 0 ? kTiffAt + ifd1 : ifd0End + 4 + kExifDateReadLimit);
    const std::optional<std::string> found = dateOf(b, ifd0);
    b.limit(SIZE_MAX);
    if (found) date = *found;
    if (!found) return kExifNoDate;
    if (mode == ExifMode::kDateOnly) return kExifOk;
    if (ifd1 == 0) return kExifNoThumbnail;

    const Thumbnail thumbnail = describe(b, readIfd(b, kTiffAt + ifd1));
    outputPath = (std::filesystem::path(folder) / (stem + (thumbnail.kind == kJpeg ? ".jpg" : ".bmp"))).string();
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    if (!out) return kExifUnreadable;
    std::vector<std::uint8_t> bytes;
    if (thumbnail.kind == kJpeg) {
        if (b.has(kTiffAt + thumbnail.jpegOffset, thumbnail.jpegLength))
            bytes.assign(b.at(kTiffAt + thumbnail.jpegOffset), b.at(kTiffAt + thumbnail.jpegOffset) + thumbnail.jpegLength);
    } else if (thumbnail.kind != kNone) {
        bytes = bitmapOf(b, thumbnail);
    }
    if (bytes.empty()) return kExifNoThumbnail;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? kExifOk : kExifNoThumbnail;
}

}  // namespace varnel::input
