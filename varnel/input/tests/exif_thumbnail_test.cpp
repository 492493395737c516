// EXIF thumbnails of camera files made by exiftool, compared with what
// exiftool itself extracts; uncompressed thumbnails built byte by byte and
// read back by Qt's BMP reader.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/tests/document_fixture.h"
#include "input/exif_thumbnail.h"

namespace varnel::input {
namespace {

using document::testing::ScratchFolder;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ExifThumbnailTest : public ::testing::Test {
protected:
    // A camera-like JPEG: no JFIF segment, EXIF first, a JPEG thumbnail and
    // (unless left out) the date it was taken, in the byte order given.
    std::string cameraFile(const std::string& name, const char* byteOrder, bool withDate = true) {
        const std::string path = work.file(name);
        const std::string thumb = work.file("thumb.jpg");
        EXPECT_TRUE(run("convert -size 640x480 gradient:red-blue " + path + " && convert -size 160x120 "
                        "gradient:green-yellow -quality 80 " + thumb));
        std::string command = "exiftool -q -overwrite_original -JFIF:all= \"-ThumbnailImage<=" + thumb + "\" " +
                              "-ExifByteOrder=" + byteOrder + " ";
        if (withDate) command += "-DateTimeOriginal='2026:12:15 10:20:30' ";
        EXPECT_TRUE(run(command + path));
        return path;
    }
    std::string exiftoolThumbnail(const std::string& path) {
        const std::string out = path + ".exiftool.jpg";
        EXPECT_TRUE(run("exiftool -b -ThumbnailImage " + path + " > " + out));
        return readBytes(out);
    }
    ExifResult extract(const std::string& source, ExifMode mode) {
        output.clear();
        date.clear();
        return ExtractExifThumbnail(source, "thumbnail", work.path(), output, date, mode);
    }

    ScratchFolder work;
    std::string output;
    std::string date;
};

TEST_F(ExifThumbnailTest, TheJpegThumbnailComesOutAsExiftoolSeesIt) {
    for (const char* order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        const std::string photo = cameraFile(std::string("IMG_") + order + ".JPG", order);
        ASSERT_EQ(extract(photo, ExifMode::kThumbnail), kExifOk);
        EXPECT_EQ(output, work.file("thumbnail.jpg"));
        const std::string ours = readBytes(output);
        EXPECT_GT(ours.size(), 100U);
        EXPECT_EQ(ours, exiftoolThumbnail(photo));
        EXPECT_EQ(date, "2026:12:15");
        EXPECT_EQ(extract(photo, ExifMode::kHeaderOnly), kExifOk);
        EXPECT_EQ(extract(photo, ExifMode::kDateOnly), kExifOk);
        EXPECT_EQ(date, "2026:12:15");
    }
}

TEST_F(ExifThumbnailTest, FilesThatAreNotCameraJpegsAreToldApart) {
    const std::string photo = cameraFile("IMG_0001.JPG", "II");
    const std::string bytes = readBytes(photo);
    const std::string mixedCase = work.file("IMG_0002.Jpg");
    std::filesystem::copy_file(photo, mixedCase);
    const std::string jfif = work.file("plain.jpg");
    ASSERT_TRUE(run("convert -size 64x48 gradient:red-blue " + jfif));
    std::string badOrder = bytes;
    badOrder[12] = 'X';
    badOrder[13] = 'X';
    const std::string xx = work.file("order.jpg");
    std::ofstream(xx, std::ios::binary) << badOrder;
    const std::string shortFile = work.file("short.jpeg");
    std::ofstream(shortFile, std::ios::binary) << bytes.substr(0, 10);
    const struct {
        std::string path;
        ExifResult expected;
    } cases[] = {
        {mixedCase, kExifNotExif},
        {work.file("missing.jpg"), kExifUnreadable},
        {jfif, kExifNotExif},
        {xx, kExifBadByteOrder},
        {shortFile, kExifNotExif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(extract(c.path, ExifMode::kThumbnail), c.expected);
    }
}

TEST_F(ExifThumbnailTest, AFileWithoutTheDateHasNoThumbnailButPassesTheHeaderCheck) {
    const std::string photo = cameraFile("IMG_0003.JPG", "II", false);
    EXPECT_EQ(extract(photo, ExifMode::kThumbnail), kExifNoDate);
    EXPECT_EQ(extract(photo, ExifMode::kDateOnly), kExifNoDate);
    EXPECT_EQ(extract(photo, ExifMode::kHeaderOnly), kExifOk);
}

// A little-endian EXIF file built by hand: IFD0 pointing to an EXIF IFD with
// the date, and IFD1 describing an uncompressed thumbnail.
class HandMadeExif {
public:
    explicit HandMadeExif(int photometric) : photometric_(photometric) {}
    std::vector<std::uint8_t> strip;
    int width = 2, height = 1, subH = 2, subV = 1;
    std::uint32_t stripOffsetShift = 0;  // moves the strip offset past the file
    // Given (thousandths), the YCbCr thumbnail carries its coefficients:
    // red 0.299, this for green, blue 0.114.
    std::optional<std::uint32_t> greenCoefficient;

    std::string bytes() const {
        // TIFF offsets: header 0, IFD0 8 (1 entry), EXIF IFD 26 (1 entry),
        // date 44, IFD1 64, bits-per-sample values after IFD1, then the strip.
        const std::uint32_t ifd1 = 64;
        const bool coefficients = greenCoefficient.has_value();
        const int entries = (photometric_ == 6 ? 11 : 9) + (coefficients ? 1 : 0);
        const std::uint32_t bpsAt = ifd1 + 2 + static_cast<std::uint32_t>(entries) * 12 + 4;
        const std::uint32_t coefficientsAt = bpsAt + 6;
        const std::uint32_t stripAt = coefficientsAt + (coefficients ? 24 : 0);
        std::string t;
        const auto u16 = [&t](unsigned v) { t += static_cast<char>(v & 0xFF); t += static_cast<char>(v >> 8); };
        const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
        const auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
            u16(tag); u16(type); u32(count); u32(value);
        };
        t += "II"; u16(42); u32(8);
        u16(1); entry(0x8769, 4, 1, 26); u32(ifd1);
        u16(1); entry(0x9003, 2, 20, 44); u32(0);
        t += "2024:01:02 03:04:05"; t += '\0';
        t.resize(ifd1, '\0');
        u16(static_cast<unsigned>(entries));
        entry(256, 3, 1, static_cast<std::uint32_t>(width));
        entry(257, 3, 1, static_cast<std::uint32_t>(height));
        entry(258, 3, 3, bpsAt);
        entry(259, 3, 1, 1);
        entry(262, 3, 1, static_cast<std::uint32_t>(photometric_));
        entry(273, 4, 1, stripAt + stripOffsetShift);
        entry(277, 3, 1, 3);
        entry(278, 3, 1, static_cast<std::uint32_t>(height));
        entry(279, 4, 1, static_cast<std::uint32_t>(strip.size()));
        if (coefficients) entry(529, 5, 3, coefficientsAt);
        if (photometric_ == 6) {
            entry(530, 3, 2, static_cast<std::uint32_t>(subH | subV << 16));
            entry(531, 3, 1, 2);
        }
        u32(0);
        u16(8); u16(8); u16(8);
        if (coefficients)
            for (const std::uint32_t thousandths : {299u, *greenCoefficient, 114u}) {
                u32(thousandths);
                u32(1000);
            }
        t.append(strip.begin(), strip.end());
        std::string file = "\xFF\xD8\xFF\xE1";
        file += static_cast<char>(((t.size() + 8) >> 8) & 0xFF);
        file += static_cast<char>((t.size() + 8) & 0xFF);
        file += std::string("Exif\0\0", 6);
        return file + t + "\xFF\xD9";
    }

private:
    int photometric_;
};

TEST_F(ExifThumbnailTest, UncompressedThumbnailsBecomeBitmaps) {
    // RGB: two pixels, red then blue.
    HandMadeExif rgb(2);
    rgb.strip = {255, 0, 0, 0, 0, 255};
    const std::string rgbFile = work.file("rgb.JPG");
    std::ofstream(rgbFile, std::ios::binary) << rgb.bytes();
    ASSERT_EQ(extract(rgbFile, ExifMode::kThumbnail), kExifOk);
    EXPECT_EQ(output, work.file("thumbnail.bmp"));
    QImage image(QString::fromStdString(output), "BMP");
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 255));

    // YCbCr 2 x 1: luma 100 and 200 share Cb 150 and Cr 90; default
    // coefficients and reference values.
    HandMadeExif ycc(6);
    ycc.strip = {100, 200, 150, 90};
    const std::string yccFile = work.file("ycc.jpeg");
    std::ofstream(yccFile, std::ios::binary) << ycc.bytes();
    ASSERT_EQ(extract(yccFile, ExifMode::kThumbnail), kExifOk);
    image = QImage(QString::fromStdString(output), "BMP");
    ASSERT_EQ(image.size(), QSize(2, 1));
    const auto expected = [](double y) {
        const double luma = y - 15, cb = 150 - 128, cr = 90 - 128;
        const auto cut = [](double v) { return std::clamp(static_cast<int>(static_cast<long>(v)), 0, 255); };
        const int r = cut(luma + (2 - 2 * 0.299) * cr), b = cut(luma + (2 - 2 * 0.114) * cb);
        const int g = cut((luma - 0.114 * b - 0.299 * r) / 0.587);
        return qRgb(r, g, b);
    };
    EXPECT_EQ(image.pixel(0, 0), expected(100));
    EXPECT_EQ(image.pixel(1, 0), expected(200));

    // A strip that points past the file gives no thumbnail, and nothing is
    // read outside the file.
    HandMadeExif broken(2);
    broken.strip = {1, 2, 3, 4, 5, 6};
    broken.stripOffsetShift = 1'000'000;
    const std::string brokenFile = work.file("broken.jpg");
    std::ofstream(brokenFile, std::ios::binary) << broken.bytes();
    EXPECT_EQ(extract(brokenFile, ExifMode::kThumbnail), kExifNoThumbnail);
}

// Thumbnails that broke the reader: an RGB strip claiming 65535 x 65535
// pixels in a 120-byte file (12.9 GB were allocated before the strip was
// looked for) and a YCbCr one whose green coefficient is 0 (a division by
// zero). Both are refused, with nothing written and nothing allocated for
// them; a sound file beside them still gives its thumbnail.
TEST_F(ExifThumbnailTest, HostileThumbnailsAreRefused) {
    const char* shared = std::getenv("VARNEL_SHARED_DIR");
    ASSERT_NE(shared, nullptr);
    for (const char* name : {"exif_rgb_thumb_65535x65535.jpg", "exif_ycbcr_zero_green.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(shared) + "/data/hostile/readers-2/" + name;
        EXPECT_EQ(extract(path, ExifMode::kThumbnail), kExifNoThumbnail);
        EXPECT_FALSE(std::filesystem::exists(work.file("thumbnail.bmp")) &&
                     std::filesystem::file_size(work.file("thumbnail.bmp")) > 0);
    }
    // The coefficient alone decides, in a thumbnail built by hand.
    for (const auto& [green, expected] : {std::pair{0u, kExifNoThumbnail}, std::pair{587u, kExifOk}}) {
        SCOPED_TRACE(green);
        HandMadeExif ycc(6);
        ycc.strip = {100, 200, 150, 90};
        ycc.greenCoefficient = green;
        const std::string file = work.file("coefficients.jpg");
        std::ofstream(file, std::ios::binary) << ycc.bytes();
        EXPECT_EQ(extract(file, ExifMode::kThumbnail), expected);
    }
}

}  // namespace
}  // namespace varnel::input
