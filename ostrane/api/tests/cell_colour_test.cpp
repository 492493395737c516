// Cell background colours measured on a colour page against its binary
// image, and the letter and background measurement of the image corrector.
#include <gtest/gtest.h>

#include "bezzolt.h"
#include "api/page_image_dib.h"
#include "globalmem.h"
#include "testing/history_state_fixture.h"
#include "ostrane.h"

namespace {

// Checks two ways of measuring colours with the help of a black-and-white image that marks the
// letters. The cell calls form a session: GetFirstCellBkColor takes the bitmap, GetNextCellBkColor
// goes on with it for further cells, and CloseCellBkColor ends it. The mask for them sits in slot
// 0 of the library state and must be there first. MIGetLetterBackgroundColorFromCPICT instead gets
// both images as arguments and needs no session.
class CellColourTest : public HistoryStateTest {};

// A 40 x 20 page: left half blue-green-red (10, 20, 200), right half
// (240, 240, 240); letters (black in the binary image, dark in the colour
// image) in rows 8..11.
void makePage(CPICT_INFO& colour, CPICT_INFO& binary) {
    colour.width = binary.width = 40;
    colour.height = binary.height = 20;
    colour.bitsPerPixel = 24;
    binary.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&colour), 1);
    ASSERT_EQ(CreateNewImageToCPictInfo(&binary), 1);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = colour.bits + y * colour.bytesPerRow + 3 * x;
            // Every fourth column is ink, so both halves contain letters that would darken the
            // result if they were counted.
            const bool letter = y >= 8 && y <= 11 && x % 4 == 1;
            const std::uint8_t bgr[3] = {std::uint8_t(x < 20 ? 10 : 240), std::uint8_t(x < 20 ? 20 : 240),
                                         std::uint8_t(x < 20 ? 200 : 240)};
            for (int c = 0; c < 3; ++c) p[c] = letter ? 5 : bgr[c];
            if (letter) binary.bits[y * binary.bytesPerRow + x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
}

TEST_F(CellColourTest, CellsAreMeasuredUntilClosed) {
    CPICT_INFO colour{};
    makePage(colour, ostrane::libraryState().binaryImage[0]);
    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(ostrane::writePageBitmap(&colour, &bitmap), 1);
    ClearCPictInfo(&colour);

    const RECT left{0, 0, 19, 19}, right{20, 0, 39, 19};
    EXPECT_EQ(GetFirstCellBkColor(&left, bitmap), 200 << 16 | 20 << 8 | 10);
    EXPECT_EQ(GetNextCellBkColor(&right), 0xF0F0F0);
    CloseCellBkColor();
    // With the session closed, a cell that measured as the left colour before now gives white, as
    // does opening with no bitmap.
    EXPECT_EQ(GetNextCellBkColor(&left), 0xFFFFFF);
    EXPECT_EQ(GetFirstCellBkColor(&left, nullptr), 0xFFFFFF);
    GlobalFree(bitmap);
}

TEST(LetterColourTest, EightBitImagesReportTheMostFrequentValue) {
    CPICT_INFO gray{}, mask{};
    gray.width = mask.width = 16;
    gray.height = mask.height = 2;
    gray.bitsPerPixel = 8;
    mask.bitsPerPixel = 1;
    ASSERT_EQ(CreateNewImageToCPictInfo(&gray), 1);
    ASSERT_EQ(CreateNewImageToCPictInfo(&mask), 1);
    for (int x = 0; x < 16; ++x) gray.bits[x] = gray.bits[gray.bytesPerRow + x] = x < 10 ? 180 : 90;
    // Without this letter 19 pixels are 180 and 12 are 90. The most frequent value is 180, while a
    // mean would be about 145.
    gray.bits[0] = 12;
    mask.bits[0] = 0x80;  // pixel (0, 0) is a letter
    MILetterBackgroundColor colours{};
    const RECT all{-5, -5, 100, 100};  // clipped to the images
    EXPECT_EQ(MIGetLetterBackgroundColorFromCPICT(&gray, &mask, &all, &colours), 1);
    EXPECT_EQ(colours.backgroundValue, 180);
    EXPECT_EQ(colours.letterValue, 12);
    EXPECT_EQ(colours.background[0], 180);
    const RECT outside{50, 50, 60, 60};
    // Nothing is left after clipping, so the call returns 0 and replaces the earlier 180 with 255.
    EXPECT_EQ(MIGetLetterBackgroundColorFromCPICT(&gray, &mask, &outside, &colours), 0);
    EXPECT_EQ(colours.backgroundValue, 255);
    // A 1-bit image in the page's place and an 8-bit one in the mask's place give different error
    // codes.
    EXPECT_EQ(MIGetLetterBackgroundColorFromCPICT(&mask, &mask, &all, &colours), -131);
    EXPECT_EQ(MIGetLetterBackgroundColorFromCPICT(&gray, &gray, &all, &colours), -130);
    ClearCPictInfo(&gray);
    ClearCPictInfo(&mask);
}

}  // namespace
