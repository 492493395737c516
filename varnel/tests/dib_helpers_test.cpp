/*
 * Tests the helpers for device-independent bitmaps, page images and ruled-line files. Header
 * geometry is checked on headers built byte by byte in memory; the other tests write files to a
 * test folder, pass their paths to the helpers and look at what comes back. Where a helper writes
 * an image, Qt or tiffinfo reads it, so that an error shared by the program's own reader and
 * writer would still show. Damaged or missing input must give an empty result or a failure code.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "document/dib_pict.h"       // for LoadPageImageFile, SavePageImageFile
#include "tests/test_environment.h"
#include "ui/dib_helpers.h"

namespace varnel {
namespace {

// The stream is a temporary, closed at the end of the statement, so the file is complete before a
// helper opens it. An existing file is replaced, which lets a loop reuse one path for its rows.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the value in the machine's own byte order to any offset, aligned or not. The vector must
// already reach past the last byte written, as nothing here grows it.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) { std::memcpy(bytes.data() + at, &value, 2); }

// The table size is the colour count times the entry size: 17 colours of 4 bytes make 68, while
// the core header's 16 colours of 3 bytes make 48. A colours-used field of 0 means the full count
// for the depth, 256 at 8 bits, and 24-bit pixels have no table.
TEST(DibGeometry, HeaderFormsAndColourCounts) {
    struct Row {
        const char* name;
        bool core;
        uint16_t bits;
        uint32_t colorsUsed;
        int colors;
        int paletteBytes;
    };
    const Row rows[] = {
        {"8-bit, colours used 0", false, 8, 0, 256, 1024},
        {"8-bit, colours used 17", false, 8, 17, 17, 68},
        {"1-bit", false, 1, 0, 2, 8},
        {"24-bit", false, 24, 0, 0, 0},
        {"core header, 4-bit: 3-byte entries", true, 4, 0, 16, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> header(40, 0);
        // The size in the first four bytes tells the two forms apart. The 12-byte core header
        // keeps width and height as 16-bit values at 4 and 6, the 40-byte one as 32-bit values at
        // 4 and 8, so the bit count moves from offset 10 to 14.
        if (row.core) {
            put32(header, 0, 12);
            put16(header, 4, 300);
            put16(header, 6, 200);
            put16(header, 10, row.bits);
        } else {
            put32(header, 0, 40);
            put32(header, 4, 300);
            put32(header, 8, 200);
            put16(header, 14, row.bits);
            put32(header, 32, row.colorsUsed);
        }
        EXPECT_EQ(GetDibWidth(header.data()), 300);
        EXPECT_EQ(GetDibHeight(header.data()), 200);
        EXPECT_EQ(GetDibColorCount(header.data()), row.colors);
        EXPECT_EQ(GetDibPaletteSize(header.data()), row.paletteBytes);
        // Pixels follow the header and the table directly: 12 + 48 = 60 bytes in for the core row,
        // 40 + 68 = 108 for the one with 17 colours.
        EXPECT_EQ(GetDibBitsAddress(header.data()), header.data() + (row.core ? 12 : 40) + row.paletteBytes);
    }
}

TEST(DibFiles, BmpFilesReadAndBadOnesRefused) {
    const std::string folder = testing::freshFolder("dib");
    QImage image(8, 4, QImage::Format_RGB888);
    image.fill(Qt::red);
    const std::string bmp = folder + "/red.bmp";
    ASSERT_TRUE(image.save(QString::fromStdString(bmp), "BMP"));
    const document::PackedDib dib = ReadDibFile(bmp.c_str());
    ASSERT_FALSE(dib.empty());
    const void* header = dib.data();
    EXPECT_EQ(GetDibBitCount(header), 24);
    EXPECT_EQ(GetDibWidth(header), 8);
    EXPECT_EQ(GetDibHeight(header), 4);
    EXPECT_EQ(GetDibBitsAddress(header)[2], 0xFF) << "blue, green, red: the first pixel's red";

    const std::string notBmp = folder + "/not.bmp";
    // Long enough to hold both headers, but it begins with "xx" where a bitmap file has "BM".
    writeBytes(notBmp, std::vector<uint8_t>(64, 'x'));
    EXPECT_TRUE(ReadDibFile(notBmp.c_str()).empty());
    // A header that names a colour table longer than the file.
    std::vector<uint8_t> lying(14 + 40, 0);
    lying[0] = 'B';
    lying[1] = 'M';
    // Offsets count from the 14-byte file header, after which the 40-byte info header begins. The
    // 200 colours named below would need 800 bytes of table, yet the file ends at byte 54.
    put32(lying, 14, 40);
    put16(lying, 14 + 14, 8);
    put32(lying, 14 + 32, 200);
    const std::string lyingPath = folder + "/lying.bmp";
    writeBytes(lyingPath, lying);
    EXPECT_TRUE(ReadDibFile(lyingPath.c_str()).empty());
}

TEST(DibFiles, PageImageRoundTripIsAPackBitsTiff) {
    const std::string page = testing::sharedPage("phototest.tif");
    const document::PackedDib dib = document::LoadPageImageFile(page.c_str());
    ASSERT_FALSE(dib.empty());
    const int width = dib.width();
    const int height = dib.height();
    const std::string saved = testing::freshFolder("page") + "/page.tif";
    ASSERT_TRUE(document::SavePageImageFile(saved.c_str(), dib));
    // An independent reader sees the page as written.
    const std::string command = "tiffinfo '" + saved + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string info;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) info += line;
    pclose(pipe);
    EXPECT_NE(info.find("PackBits"), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: " + std::to_string(width) + " Image Length: " + std::to_string(height)),
              std::string::npos)
        << info;
    // A file that is not there gives an empty bitmap, the same sign of failure that callers test
    // for with empty().
    EXPECT_TRUE(document::LoadPageImageFile((saved + ".missing").c_str()).empty());
}

TEST(RuledLineFiles, RoundTripAndDamagedCounts) {
    const std::string folder = testing::freshFolder("drw");
    const std::string image = folder + "/page.tif";
    std::vector<RuledLineRecord> records(3);
    // Each record is filled with its own number, 1 to 3, so swapped or shifted records would not
    // compare equal.
    for (size_t i = 0; i < records.size(); ++i) records[i].fill(static_cast<uint8_t>(i + 1));
    ASSERT_EQ(WriteRuledLineFile(image.c_str(), records), 1);
    // The image path serves just to derive the name: its extension is replaced by .drw, and
    // page.tif itself is never created here.
    EXPECT_EQ(RuledLineFilePath(image.c_str()), folder + "/page.drw");
    std::vector<RuledLineRecord> read;
    ASSERT_EQ(ReadRuledLineFile(image.c_str(), read), 1);
    EXPECT_EQ(read, records);

    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The file begins with a 16-bit count, low byte first, followed by records of 14 bytes. This
    // one promises three but has 2 + 28 = 30 bytes, room for two. In the row above it in meaning,
    // 0xFF 0xFF reads as -1.
    std::vector<uint8_t> shortFile = {3, 0};
    shortFile.resize(2 + 14 * 2, 7);
    const Row rows[] = {
        {"a negative count", {0xFF, 0xFF, 1, 2, 3}},
        {"fewer records than the count", shortFile},
        {"no count at all", {5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(folder + "/page.drw", row.bytes);
        // Filled beforehand, so a reader that cleared or partly overwrote the vector before
        // noticing the damage would be caught.
        std::vector<RuledLineRecord> kept = records;
        EXPECT_EQ(ReadRuledLineFile(image.c_str(), kept), 0);
        EXPECT_EQ(kept, records) << "what the caller had stays";
    }
    std::vector<RuledLineRecord> none;
    // A count of zero is a valid file: the read succeeds and gives no records, unlike a missing
    // file, which gives 0.
    writeBytes(folder + "/page.drw", {0, 0});
    EXPECT_EQ(ReadRuledLineFile(image.c_str(), none), 1);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(ReadRuledLineFile((folder + "/missing.tif").c_str(), none), 0);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// A target depth with a table holds at most two to the power of its bits: two colours fit 1 bit, a
// third makes the conversion fail, and five fit the 16 entries of 4 bits.
TEST(BmpConversion, BitCountsAndColourLimits) {
    const std::string folder = testing::freshFolder("bmp_convert");
    struct Row {
        const char* name;
        std::vector<QRgb> colours;  // one column each, 3 x 120 pixels (two bands)
        int bits;
        bool converts;
    };
    const Row rows[] = {
        {"two colours to 1 bit", {qRgb(0, 0, 0), qRgb(255, 255, 255)}, 1, true},
        {"three colours do not fit 1 bit", {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0)}, 1, false},
        {"five colours to 4 bits", {qRgb(1, 2, 3), qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200), qRgb(9, 9, 9)}, 4, true},
        {"to 8 bits", {qRgb(10, 20, 30), qRgb(40, 50, 60)}, 8, true},
        {"to 32 bits", {qRgb(10, 20, 30), qRgb(40, 50, 60)}, 32, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(static_cast<int>(row.colours.size()), 120, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, row.colours[x]);
        }
        // The last colour only in the second band: the table grows across bands.
        for (int x = 0; x + 1 < image.width(); ++x) image.setPixel(x, 0, row.colours[x]);
        const std::string source = folder + "/source.bmp";
        const std::string target = folder + "/target.bmp";
        ASSERT_TRUE(image.save(QString::fromStdString(source), "BMP"));
        // Rows share the target path. Without this, the file of the row before would still be
        // there when a failed conversion is checked for leaving none.
        std::remove(target.c_str());
        EXPECT_EQ(ConvertBmpFileBitCount(source.c_str(), target.c_str(), row.bits, nullptr), row.converts ? 1 : 0);
        if (!row.converts) {
            EXPECT_FALSE(std::ifstream(target).good()) << "a failed conversion leaves no file";
            continue;
        }
        // An independent reader sees the same pixels.
        QImage converted(QString::fromStdString(target));
        ASSERT_FALSE(converted.isNull());
        // Qt reads 4-bit files into 8-bit images.
        EXPECT_EQ(converted.depth(), row.bits == 1 ? 1 : row.bits <= 8 ? 8 : 32);
        for (int x = 0; x < image.width(); ++x) EXPECT_EQ(converted.pixel(x, 60), image.pixel(x, 60)) << x;
    }
    // A palette source back to 24 bits.
    const std::string paletted = folder + "/target.bmp";
    const std::string wide = folder + "/wide.bmp";
    // The source still holds the last row's two columns, so after going through 8 bits and back to
    // 24, column 1 must again be (40, 50, 60).
    ASSERT_EQ(ConvertBmpFileBitCount((folder + "/source.bmp").c_str(), paletted.c_str(), 8, nullptr), 1);
    ASSERT_EQ(ConvertBmpFileBitCount(paletted.c_str(), wide.c_str(), 24, nullptr), 1);
    EXPECT_EQ(QImage(QString::fromStdString(wide)).pixel(1, 5), qRgb(40, 50, 60));
    // A compressed source is refused.
    std::ifstream in(paletted, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // Sets just the compression field, 16 bytes into the info header. The rest is the file that
    // converted a moment ago, so the refusal comes from this field.
    put32(bytes, 14 + 16, 1);  // BI_RLE8
    writeBytes(folder + "/rle.bmp", bytes);
    EXPECT_EQ(ConvertBmpFileBitCount((folder + "/rle.bmp").c_str(), wide.c_str(), 24, nullptr), 0);
}

// The width follows the resolution used: 300 pixels of a 300 dpi page saved at 150 dpi give 300 *
// 150 / 300 = 150. For the 1-bit page at quality 30, both are scaled by 0.4: 200 dpi becomes 80
// and 300 pixels become 120, although 600 dpi was asked for.
TEST(ImageAreas, ResolutionRules) {
    const std::string folder = testing::freshFolder("areas");
    QImage image(600, 600, QImage::Format_RGB888);
    image.fill(qRgb(120, 130, 140));
    constexpr double kInchesPerMetre = 39.3700787;
    // Qt keeps the resolution as whole dots per metre, so 300 dpi is rounded to 11811.
    image.setDotsPerMeterX(static_cast<int>(300 * kInchesPerMetre + 0.5));
    image.setDotsPerMeterY(static_cast<int>(300 * kInchesPerMetre + 0.5));
    const std::string colourPage = folder + "/colour.png";
    ASSERT_TRUE(image.save(QString::fromStdString(colourPage), "PNG"));
    struct Row {
        const char* name;
        std::string page;
        int pageDpi;
        int resolution;
        int quality;
        int expectedDpi;
        int expectedWidth;
    };
    const Row rows[] = {
        {"below 73 dpi gives 72", colourPage, 300, 50, 0, 72, 72},
        {"never above the page's own", colourPage, 300, 600, 0, 300, 300},
        {"150 halves the area", colourPage, 300, 150, 0, 150, 150},
        {"1-bit draft quality: 0.4 x", testing::sharedPage("phototest.tif"), 200, 600, 30, 80, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = folder + "/area.png";
        // The expected widths count the right edge as part of the area: columns 0 to 299 are 300
        // pixels.
        const RECT rect{0, 0, 299, 99};
        ASSERT_TRUE(SaveImageAreaToFile({row.page.c_str(), 0, 0, row.pageDpi}, rect, target.c_str(), row.resolution, 7,
                                        row.quality));
        const QImage saved(QString::fromStdString(target));
        ASSERT_FALSE(saved.isNull());
        // One pixel and one dpi of slack, for the rounding of the scaled size and of the whole
        // dots per metre.
        EXPECT_NEAR(saved.width(), row.expectedWidth, 1);
        EXPECT_NEAR(saved.dotsPerMeterX() / kInchesPerMetre, row.expectedDpi, 1);
    }
    EXPECT_FALSE(SaveImageAreaToFile({"/nowhere.png", 0, 0, 300}, RECT{0, 0, 9, 9}, (folder + "/x.png").c_str(), 300, 7, 0));
}

}  // namespace
}  // namespace varnel
