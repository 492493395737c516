// Page-wide binarisation, its polarity check, the modes and the histogram
// analysis that chooses between them.
#include <gtest/gtest.h>

#include "layout/binarise/binarise.h"
#include "test_images.h"

namespace {

// Runs the page-wide, fixed-threshold and mode-driven binarisations on small synthetic gray pages
// and checks single pixels, black counts and return codes. In binarizeGrayAuto the third argument
// asks for the raised threshold and the fourth for the polarity check, so each test switches on
// just what it examines. The last test covers the step before binarising, where the histogram
// alone picks the method.
TEST(AutoBinarisation, RaisedThresholdStaysWithinTheGrayRange) {
    // Levels 250 and 255: the Otsu threshold is 250; raised by 8 it is 255,
    // so every pixel is black (a wrapped 258 would leave the page white).
    OwnedImage gray, binary;
    makeGray(gray, 16, 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) grayAt(gray.info, x, y) = 250;
    // As a byte, 258 would wrap to 2, below both levels; held at 255 the threshold takes in all
    // 128 pixels.
    ASSERT_EQ(ostrane::binarizeGrayAuto(gray.get(), binary.get(), 1, 0), 1);
    EXPECT_EQ(blackPixelCount(binary.info), 16 * 8);
}

// Left half 30, right half 220, a 1-pixel border of another level: about
// half of the page is dark, so the border decides the polarity.
struct PolarityCase {
    const char* name;
    int border;
    bool inverted;
};
const PolarityCase kPolarity[] = {
    {"black border: white text on a dark ground", 10, true},
    {"white border: dark text on a light ground", 250, false},
};

// The border is 76 of 400 pixels and each half keeps 162 inside it. A border of 10 brings the dark
// share to 238 (59.5 %), one of 250 leaves it at 162 (40.5 %).
TEST(AutoBinarisation, HalfDarkPageIsInvertedWhenItsBorderIsDark) {
    for (const PolarityCase& row : kPolarity) {
        SCOPED_TRACE(row.name);
        OwnedImage gray, binary;
        makeGray(gray, 20, 20, 220);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                if (x < 10) grayAt(gray.info, x, y) = 30;
                // Written after the halves, so the border also covers the dark columns at the left
                // edge.
                if (x == 0 || y == 0 || x == 19 || y == 19) grayAt(gray.info, x, y) = static_cast<std::uint8_t>(row.border);
            }
        ASSERT_EQ(ostrane::binarizeGrayAuto(gray.get(), binary.get(), 0, 1), 1);
        EXPECT_EQ(pixelOf(binary.info, 5, 10), !row.inverted);
        EXPECT_EQ(pixelOf(binary.info, 15, 10), row.inverted);
    }
}

// 99 of the 100 pixels are dark, yet they stay black because the polarity check is off.
TEST(AutoBinarisation, WithoutInvertCheckDarkIsBlack) {
    OwnedImage gray, binary;
    makeGray(gray, 10, 10, 30);
    grayAt(gray.info, 5, 5) = 220;
    ASSERT_EQ(ostrane::binarizeGrayAuto(gray.get(), binary.get(), 0, 0), 1);
    EXPECT_TRUE(pixelOf(binary.info, 0, 0));
    EXPECT_FALSE(pixelOf(binary.info, 5, 5));
}

// 40 pixels take two 32-bit words, so ten rows need 80 bytes. The roomy image has exactly 8 x 10;
// the small one has 4 x 9 = 36 and is refused with -111 instead of being reallocated.
TEST(AutoBinarisation, ReusesLargeEnoughBitsAndRefusesSmallOnes) {
    OwnedImage gray, roomy, small;
    makeGray(gray, 40, 10, 30);
    makeBinary(roomy, 8, 10);
    makeBinary(small, 4, 9);
    std::uint8_t* roomyBits = roomy->bits;
    ASSERT_EQ(ostrane::binarizeGrayAuto(gray.get(), roomy.get(), 0, 0), 1);
    EXPECT_EQ(roomy->bits, roomyBits);
    EXPECT_EQ(roomy->width, 40);
    EXPECT_EQ(roomy->bytesPerRow, 8);  // whole 32-bit words for 40 pixels
    EXPECT_EQ(ostrane::binarizeGrayAuto(gray.get(), small.get(), 0, 0), -111);
}

TEST(AutoBinarisation, RefusesAnImageThatIsNotGray) {
    OwnedImage binary, out;
    makeBinary(binary, 4, 4);
    EXPECT_EQ(ostrane::binarizeGrayAuto(binary.get(), out.get(), 0, 0), -132);
}

// The return value is 1 here too, so a caller cannot tell from it that nothing was written.
TEST(BinarisationModes, UnknownModeLeavesTheOutputUntouched) {
    OwnedImage gray, binary;
    makeGray(gray, 8, 8, 0);
    makeBinary(binary, 4, 8);
    EXPECT_EQ(ostrane::binarizeGrayImage(gray.get(), binary.get(), 99), 1);
    EXPECT_EQ(blackPixelCount(binary.info), 0);
    EXPECT_EQ(binary->bytesPerRow, 4);
}

// The third pixel keeps the 0 from makeGray, hence black, white, black.
TEST(BinarisationModes, FixedThresholdBlackensAtOrBelowIt) {
    OwnedImage gray, binary;
    makeGray(gray, 3, 1, 0);
    grayAt(gray.info, 0, 0) = 128;
    grayAt(gray.info, 1, 0) = 129;
    ASSERT_EQ(ostrane::binarizeByThreshold(gray.get(), binary.get(), 128), 1);
    EXPECT_EQ(rowsOf(binary.info, 0, 0, 3, 1), std::vector<std::string>{"#.#"});
}

// Histograms built from level:share pairs over a 100 x 100 page.
struct ChoiceCase {
    const char* name;
    std::vector<std::pair<int, int>> levels;  // gray level, pixel count (out of 10000)
    int choice;
};
// The uniform page's distance of 128 comes from the fallback means of a histogram without a split,
// not from real contrast. The other rows have classes 10, 210 and 25 levels apart.
const ChoiceCase kChoices[] = {
    {"uniform page: d = 128, S = 0", {{200, 10000}}, ostrane::kChoiceThresholdMap},
    {"flat page: classes 10 levels apart", {{120, 5000}, {130, 5000}}, ostrane::kChoiceFixed128},
    {"clean text page", {{20, 1000}, {230, 9000}}, ostrane::kChoiceAutoThreshold},
    {"weak contrast of balanced classes", {{100, 4000}, {125, 6000}}, ostrane::kChoiceThresholdMap},
};

TEST(BinarisationModes, HistogramAnalysisChoosesTheMethod) {
    for (const ChoiceCase& row : kChoices) {
        SCOPED_TRACE(row.name);
        OwnedImage gray;
        makeGray(gray, 100, 100, 0);
        int index = 0;
        // index runs on across the levels and fills the page row by row. The counts of a case must
        // add up to 10000: fewer leave pixels at level 0, more run past the last row.
        for (auto [level, count] : row.levels)
            for (int i = 0; i < count; ++i, ++index) grayAt(gray.info, index % 100, index / 100) = level;
        int choice = 99;
        ASSERT_EQ(ostrane::chooseBinarizeMethod(&choice, gray.get()), 1);
        EXPECT_EQ(choice, row.choice);
    }
}

}  // namespace
