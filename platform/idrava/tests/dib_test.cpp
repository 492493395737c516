// Descriptors to device-independent bitmaps and back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "globalmem.h"
#include "idrava_dib.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "test_images.h"

using namespace idrava_test;

namespace {

// A packed DIB as the program builds one: the library's header and colour
// table, then the descriptor's rows.
std::vector<std::uint8_t> packedDib(CPICT_INFO& image) {
    HGLOBAL header = nullptr;
    EXPECT_EQ(ConvertCPictToDIB(&image, &header), kIdravaOk);
    const auto* info = static_cast<const BITMAPINFOHEADER*>(GlobalLock(header));
    const std::size_t headerBytes = info->biSize + info->biClrUsed * sizeof(RGBQUAD);
    std::vector<std::uint8_t> dib(headerBytes + info->biSizeImage);
    std::memcpy(dib.data(), info, headerBytes);
    std::memcpy(dib.data() + headerBytes, image.bits, info->biSizeImage);
    GlobalUnlock(header);
    EXPECT_EQ(MIClearDIBHeader(&header), kIdravaOk);
    EXPECT_EQ(header, nullptr);
    return dib;
}

const BITMAPINFOHEADER* headerOf(const std::vector<std::uint8_t>& dib) {
    return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
}

const BYTE* bitsOf(const std::vector<std::uint8_t>& dib) {
    return dib.data() + headerOf(dib)->biSize + headerOf(dib)->biClrUsed * sizeof(RGBQUAD);
}

}  // namespace

TEST(IdravaDibConversion, EveryDepthRoundTripsWithItsResolution) {
    for (Kind kind : {Kind::kBilevel, Kind::kPalette4, Kind::kGray8, Kind::kPalette8, Kind::kColour24}) {
        SCOPED_TRACE(kindName(kind));
        Image original, back;
        makeSample(kind, 23, 7, original, 300, 200);
        const std::vector<std::uint8_t> dib = packedDib(original.info);
        EXPECT_EQ(headerOf(dib)->biHeight, -7);  // rows as they stand: top row first
        EXPECT_EQ(headerOf(dib)->biXPelsPerMeter, 11811);
        ASSERT_EQ(ConvertDIBToCPict(back.get(), headerOf(dib), bitsOf(dib)), kIdravaOk);
        EXPECT_EQ(differences(original.info, back.info), "");
        EXPECT_EQ(back->xDpi, 300);
        EXPECT_EQ(back->yDpi, 200);
    }
}

// A bottom-up 1-bit DIB whose palette puts white at index 0 (as the library
// writes) and one with black at index 0 (as many programs write) give the
// same descriptor: set bits black.
TEST(IdravaDibConversion, OneBitPaletteDecidesWhichBitIsBlack) {
    struct OneBitDib {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
        std::uint8_t rows[2][4];  // bottom row first
    };
    for (bool blackFirst : {false, true}) {
        SCOPED_TRACE(blackFirst ? "index 0 black" : "index 0 white");
        OneBitDib dib{};
        dib.header = {40, 10, 2, 1, 1, BI_RGB, 8, 3937, 3937, 2, 0};
        const RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
        dib.colours[0] = blackFirst ? black : white;
        dib.colours[1] = blackFirst ? white : black;
        // Top row: leftmost pixel black; bottom row: last pixel (x = 9) black.
        const std::uint8_t ink = blackFirst ? 0x00 : 0xFF;
        const std::uint8_t paper = static_cast<std::uint8_t>(~ink);
        const std::uint8_t top[4] = {static_cast<std::uint8_t>(paper ^ 0x80), paper, paper, paper};
        const std::uint8_t bottom[4] = {paper, static_cast<std::uint8_t>(paper ^ 0x40), paper, paper};
        std::memcpy(dib.rows[0], bottom, 4);
        std::memcpy(dib.rows[1], top, 4);
        Image image;
        ASSERT_EQ(ConvertDIBToCPict(image.get(), &dib.header, &dib.rows[0][0]), kIdravaOk);
        EXPECT_EQ(image->bitsPerPixel, 1);
        EXPECT_EQ(image->xDpi, 100);
        EXPECT_EQ(image->bits[0], 0x80);  // top row, first byte
        EXPECT_EQ(image->bits[1], 0x00);  // padding bits past the width stay clear
        EXPECT_EQ(image->bits[image->bytesPerRow + 1], 0x40);
    }
}

TEST(IdravaDibConversion, RefusesWhatItCannotDescribe) {
    BITMAPINFOHEADER header{40, 10, 10, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> bits(400);
    Image image;
    EXPECT_EQ(ConvertDIBToCPict(image.get(), &header, bits.data()), kIdravaUnsupported);  // 16-bit
    header.biBitCount = 8;
    header.biCompression = BI_RLE8;
    EXPECT_EQ(ConvertDIBToCPict(image.get(), &header, bits.data()), kIdravaUnsupported);
    header.biCompression = BI_RGB;
    header.biWidth = 0;
    EXPECT_NE(ConvertDIBToCPict(image.get(), &header, bits.data()), kIdravaOk);
    EXPECT_EQ(image->bits, nullptr);

    Image odd;
    makeSample(Kind::kGray8, 5, 5, odd);
    odd->bytesPerRow = 5;  // not a DIB row
    HGLOBAL out = nullptr;
    EXPECT_EQ(ConvertCPictToDIB(odd.get(), &out), kIdravaBadParameter);
    EXPECT_EQ(out, nullptr);
    odd->bytesPerRow = 8;
    EXPECT_EQ(MIFreeMemory(nullptr), kIdravaOk);
}
