// Descriptor lifetime, row sizes and the parameter check.
#include <gtest/gtest.h>

#include "idrava_image.h"
#include "idrava_result.h"
#include "test_images.h"

using namespace idrava_test;

// Rows are padded to 32-bit words. 33 pixels of 1 bit need two words, so 8 bytes; 5 pixels of 24
// bits are 120 bits, rounded up to 128, so 16 bytes.
TEST(IdravaCalculateCje, RowsAreWholeWordsAsInADib) {
    struct Row {
        int width, bitsPerPixel, bytes;
    } rows[] = {
        {1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {2480, 1, 312},  // A4 at 300 dpi
        {7, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 24, 12}, {5, 24, 16},
        {0, 1, 0}, {-5, 8, 0}, {10, 0, 0},  // unusable widths and depths give 0
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.bitsPerPixel);
        EXPECT_EQ(CalculateCje(row.width, row.bitsPerPixel), row.bytes);
    }
}

TEST(IdravaCreateNewImageToCPictInfo, MakesWhiteRowsOrRefusesAbsurdSizes) {
    struct Row {
        const char* name;
        int width, height, bitsPerPixel, result;
    } rows[] = {
        {"A4 page", 2480, 3508, 1, kIdravaOk},
        {"zero width", 0, 10, 8, kIdravaBadParameter},
        {"negative height", 10, -1, 8, kIdravaBadParameter},
        {"unknown depth", 10, 10, 16, kIdravaBadDepth},
        {"side above 65535", 70000, 10, 1, kIdravaTooLarge},
        {"over 2^31 bytes", 60000, 60000, 24, kIdravaTooLarge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image image;
        image->width = row.width;
        image->height = row.height;
        image->bitsPerPixel = static_cast<std::int16_t>(row.bitsPerPixel);
        // The call takes its geometry from the descriptor, so width, height and depth have to be
        // set first. A refusal must leave bits null.
        ASSERT_EQ(CreateNewImageToCPictInfo(image.get()), row.result);
        if (row.result != kIdravaOk) {
            EXPECT_EQ(image->bits, nullptr);
            continue;
        }
        EXPECT_EQ(image->bytesPerRow, CalculateCje(row.width, row.bitsPerPixel));
        EXPECT_EQ(CheckCPictParameter(image.get()), kIdravaOk);
        // Reads the first byte of the last row, at 312 * 3507 for the A4 page, so a buffer that is
        // too short or not cleared shows up. Zero is white here because set bits are black in
        // 1-bit images.
        EXPECT_EQ(image->bits[image->bytesPerRow * (row.height - 1)], 0);
    }
}

TEST(IdravaCheckCPictParameter, NamesWhatMakesADescriptorUnusable) {
    Image good;
    makeSample(Kind::kGray8, 10, 4, good);
    EXPECT_EQ(CheckCPictParameter(good.get()), kIdravaOk);
    EXPECT_EQ(CheckCPictParameter(nullptr), kIdravaBadParameter);

    // A plain struct copy that still points at good's pixels. It is reset from good.info before
    // each case, so only one field is wrong at a time.
    CPICT_INFO broken = good.info;
    broken.bytesPerRow = 9;  // narrower than the width
    EXPECT_EQ(CheckCPictParameter(&broken), kIdravaBadParameter);
    broken = good.info;
    broken.bitsPerPixel = 16;
    EXPECT_EQ(CheckCPictParameter(&broken), kIdravaBadDepth);
    broken = good.info;
    broken.bits = nullptr;
    EXPECT_EQ(CheckCPictParameter(&broken), kIdravaBadParameter);
}

TEST(IdravaMICopyCPictToCPict, GivesAnIndependentCopyOfEveryDepth) {
    for (Kind kind : {Kind::kBilevel, Kind::kPalette4, Kind::kGray8, Kind::kPalette8, Kind::kColour24}) {
        SCOPED_TRACE(kindName(kind));
        Image source, copy;
        makeSample(kind, 13, 5, source);
        ASSERT_EQ(MICopyCPictToCPict(source.get(), copy.get()), kIdravaOk);
        EXPECT_EQ(differences(source.info, copy.info), "");
        EXPECT_NE(copy->bits, source->bits);
        EXPECT_EQ(copy->xDpi, 300);
        // Flips bits in the copy alone. If both descriptors shared a buffer, the source would
        // change too and the comparison would still find no difference.
        copy->bits[0] ^= 0xFF;
        EXPECT_NE(differences(source.info, copy.info), "");
        // Into a target of equal geometry the target keeps its buffer.
        std::uint8_t* buffer = copy->bits;
        // The second copy also has to undo the byte flipped above, which shows that the pixels are
        // written again even though the buffer is kept.
        ASSERT_EQ(MICopyCPictToCPict(source.get(), copy.get()), kIdravaOk);
        EXPECT_EQ(copy->bits, buffer);
        EXPECT_EQ(differences(source.info, copy.info), "");
    }
}

TEST(IdravaClearCPictInfo, EmptiesAndIsHarmlessTwice) {
    Image image;
    makeSample(Kind::kPalette8, 3, 3, image);
    ClearCPictInfo(image.get());
    EXPECT_EQ(image->bits, nullptr);
    EXPECT_EQ(image->palette, nullptr);
    EXPECT_EQ(image->width, 0);
    // The descriptor is already empty here. Neither this call nor the one with null may crash, so
    // callers can clear without checking first.
    ClearCPictInfo(image.get());
    ClearCPictInfo(nullptr);
}
