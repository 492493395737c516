// PCX and DCX pages read for the other reader: pages written by ImageMagick
// compared pixel by pixel with the PNG it wrote beside them, 1-bit pages
// with the colour maps writers leave in them, as the image library gets
// them, and hostile headers refused before their rows are read.
#include "app/pcx_reader.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "app/other_image_reader.h"  // for lookWithOtherReader, loadWithOtherReader
#include "cpict_info.h"
#include "idrava_image.h"            // for ClearCPictInfo
#include "resolution.h"             // for idrava::kMaxDpi

namespace varnel {
namespace {

int PcxPageCount(QByteArray file) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return varnel::PcxPageCount(buffer);
}

QImage ReadPcxPage(QByteArray file, int page) {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return varnel::ReadPcxPage(buffer, page);
}

// Both images the same size with the same colour at every pixel.
void expectSamePixels(const QImage& read, const QImage& expected) {
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) differing += read.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

class PcxFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Red with a blue box, and black on white; the density is kept.
        run("convert -size 40x30 xc:red -fill blue -draw 'rectangle 5,5 20,25' -type Palette colour.png");
        run("convert -size 33x20 xc:white -fill black -draw 'rectangle 3,4 17,15' -type Palette binary.png");
    }
    void run(const std::string& command) {
        ASSERT_EQ(std::system(("cd '" + folder.path().toStdString() + "' && " + command).c_str()), 0) << command;
    }
    QByteArray bytes(const char* name) const {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QImage png(const char* name) const { return QImage(folder.filePath(QString::fromUtf8(name))); }
    QTemporaryDir folder;
};

TEST_F(PcxFiles, PalettedAndColourPagesReadAsTheirPng) {
    run("convert colour.png -units PixelsPerInch -density 150 -type Palette pcx:palette.pcx");
    run("convert colour.png -units PixelsPerInch -density 150 -type TrueColor pcx:colour.pcx");
    for (const char* name : {"palette.pcx", "colour.pcx"}) {
        SCOPED_TRACE(name);
        const QByteArray file = bytes(name);
        EXPECT_EQ(PcxPageCount(file), 1);
        const QImage page = ReadPcxPage(file, 1);
        expectSamePixels(page, png("colour.png"));
        EXPECT_NEAR(page.dotsPerMeterX() * 0.0254, 150, 0.5);
        EXPECT_TRUE(ReadPcxPage(file, 2).isNull());
    }
}

TEST_F(PcxFiles, EachDcxPageIsItsOwnPicture) {
    run("convert binary.png colour.png dcx:both.dcx");
    const QByteArray file = bytes("both.dcx");
    ASSERT_EQ(PcxPageCount(file), 2);
    expectSamePixels(ReadPcxPage(file, 1).convertToFormat(QImage::Format_RGB32),
                     png("binary.png").convertToFormat(QImage::Format_RGB32));
    expectSamePixels(ReadPcxPage(file, 2), png("colour.png"));
    EXPECT_TRUE(ReadPcxPage(file, 3).isNull());
    EXPECT_TRUE(ReadPcxPage(file, 0).isNull());
}

// A 1-bit PCX page of 16 x 2 pixels: the first row's left byte set, the
// second row's right byte, run-length coded, with the given first two
// colour-map entries.
QByteArray binaryPage(const QByteArray& colourMap) {
    QByteArray page(128, '\0');
    page[0] = 0x0A;
    page[1] = 5;
    page[2] = 1;  // run-length coded
    page[3] = 1;  // bits per pixel
    page[8] = 15;  // x max
    page[10] = 1;  // y max
    page[12] = page[14] = 100;  // dpi
    page.replace(16, colourMap.size(), colourMap);
    page[65] = 1;  // planes
    page[66] = 2;  // bytes per line
    // A byte with both high bits set is written as a run of one.
    page.append(QByteArray::fromHex("C1FF00"));  // row 1: set, then clear
    page.append(QByteArray::fromHex("00C1FF"));  // row 2: clear, then set
    return page;
}

TEST(PcxBinaryPages, ColourMapsAreReadOrRepaired) {
    const QByteArray blackWhite = QByteArray::fromHex("000000FFFFFF");
    const QByteArray whiteBlack = QByteArray::fromHex("FFFFFF000000");
    const QByteArray empty = QByteArray::fromHex("000000000000");
    const QByteArray grey = QByteArray::fromHex("808080404040");
    const struct {
        const char* name;
        QByteArray map;
        QRgb setBits;  // the colour of a set bit as read
    } cases[] = {
        {"black and white", blackWhite, qRgb(255, 255, 255)},
        {"white and black kept", whiteBlack, qRgb(0, 0, 0)},
        {"empty map repaired", empty, qRgb(255, 255, 255)},
        {"other colours repaired", grey, qRgb(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage page = ReadPcxPage(binaryPage(c.map), 1);
        ASSERT_EQ(page.size(), QSize(16, 2));
        EXPECT_EQ(page.depth(), 1);
        const QRgb clear = c.setBits == qRgb(0, 0, 0) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        EXPECT_EQ(page.pixel(0, 0), c.setBits);
        EXPECT_EQ(page.pixel(15, 0), clear);
        EXPECT_EQ(page.pixel(0, 1), clear);
        EXPECT_EQ(page.pixel(15, 1), c.setBits);
    }
}

TEST(PcxBinaryPages, DamagedAndForeignFilesAreRefused) {
    const QByteArray whole = binaryPage(QByteArray::fromHex("000000FFFFFF"));
    EXPECT_TRUE(ReadPcxPage(whole.left(whole.size() - 2), 1).isNull()) << "rows ending early";
    QByteArray upsideDown = whole;
    upsideDown[8] = 0;
    upsideDown[4] = 5;  // x min beyond x max
    EXPECT_TRUE(ReadPcxPage(upsideDown, 1).isNull());
    EXPECT_EQ(PcxPageCount(QByteArray("\x89PNG\r\n\x1a\n", 8)), 0);
    QByteArray dcxBeyond = QByteArray::fromHex("B168DE3A") + QByteArray::fromHex("FFFF0000") + QByteArray(4, '\0');
    EXPECT_EQ(PcxPageCount(dcxBeyond), 0) << "a page table pointing outside the file";
}

// What the image library is handed for a 1-bit page: the descriptor's set
// bit is black, whatever the colour map said black was.
TEST(PcxBinaryPages, TheLibraryGetsBlackWhereThePageIsBlack) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* name;
        QByteArray map;
        bool setBitsBlack;  // in the file
    } cases[] = {
        {"black and white", QByteArray::fromHex("000000FFFFFF"), false},
        {"white and black", QByteArray::fromHex("FFFFFF000000"), true},
        {"empty map", QByteArray::fromHex("000000000000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.filePath(QStringLiteral("page.pcx")).toStdString();
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(binaryPage(c.map));
        file.close();
        CPICT_INFO picture{};
        ASSERT_TRUE(loadWithOtherReader(path, 1, &picture));
        ASSERT_EQ(picture.bitsPerPixel, 1);
        ASSERT_EQ(picture.width, 16);
        // The descriptor's bit of pixel (x, y): set is black.
        const auto black = [&](int x, int y) {
            return (picture.bits[static_cast<std::ptrdiff_t>(y) * picture.bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
        };
        EXPECT_EQ(black(0, 0), c.setBitsBlack);
        EXPECT_EQ(black(15, 0), !c.setBitsBlack);
        EXPECT_EQ(black(0, 1), !c.setBitsBlack);
        EXPECT_EQ(black(15, 1), c.setBitsBlack);
        ClearCPictInfo(&picture);
    }
}

QByteArray hostile(const char* name) {
    QFile file(QStringLiteral(VARNEL_SOURCE_TREE "/fuzz/hostile/readers-3/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Headers that claim more than the image limits, and a page table that
// names one page over and over, are refused from the head of the file: no
// row is decoded (the test runs under an allocation limit).
TEST(PcxHostileFiles, RefusedFromTheirHeads) {
    for (const char* name : {"pcx_rgb_claims_65535x65536.pcx", "pcx_1bit_32768x8_past_side_limit.pcx",
                             "dcx_1023_entries_one_page.dcx"}) {
        SCOPED_TRACE(name);
        const QByteArray file = hostile(name);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(PcxPageCount(file), 0);
        EXPECT_TRUE(ReadPcxPage(file, 1).isNull());
    }
    // The table's one page is a page of its own when named once.
    QByteArray once = hostile("dcx_1023_entries_one_page.dcx");
    once.replace(8, 4, QByteArray(4, '\0'));
    EXPECT_EQ(PcxPageCount(once), 1);
    EXPECT_FALSE(ReadPcxPage(once, 1).isNull());
}

// A resolution beyond what the descriptor holds is clamped as the image
// library clamps a file's (65535 and 40000 dpi in the header).
TEST(PcxHostileFiles, ResolutionsAreClampedAsTheLibraryDoes) {
    CPICT_INFO info{};
    ASSERT_TRUE(lookWithOtherReader(VARNEL_SOURCE_TREE "/fuzz/hostile/readers-3/pcx_dpi_65535x40000.pcx", &info));
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.xDpi, idrava::kMaxDpi);
    EXPECT_EQ(info.yDpi, idrava::kMaxDpi);
}

// A large file of no known format is refused from its head: it is never
// read whole (1.5 GB, sparse, over the test's allocation limit).
TEST(PcxHostileFiles, ALargeUnknownFileIsRefusedFromItsHead) {
    constexpr qint64 kLargeFileBytes = 1500LL * 1024 * 1024;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("big.tif")).toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kLargeFileBytes));
    file.close();
    CPICT_INFO info{};
    EXPECT_FALSE(lookWithOtherReader(path, &info));
    CPICT_INFO picture{};
    EXPECT_FALSE(loadWithOtherReader(path, 1, &picture));
}

}  // namespace
}  // namespace varnel
