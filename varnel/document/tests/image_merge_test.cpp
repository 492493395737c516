// Merging two page images: where each image lands, the depth the merged
// image takes, and a known picture cut in two and joined again, in memory
// and through the files (read back by ImageMagick as well as by us).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "document/dib_pict.h"  // for ScopedPict
#include "document/image_merge.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "idrava_result.h"
#include "tests/command_output.h"

namespace varnel::document {
namespace {

// A picture whose pixel (x, y) is level(x, y) in every component (1-bit: a
// level below 128 is black).
void fill(CPICT_INFO& picture, int width, int height, int depth, const std::function<int(int, int, int)>& level) {
    // Pictures are always made at 300 dpi; a test that needs another resolution changes it after
    // this call. The ASSERT below leaves only this helper, so after a failed allocation the
    // calling test still runs on.
    InitCPictInfo(&picture);
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = static_cast<std::int16_t>(depth);
    picture.xDpi = picture.yDpi = 300;
    ASSERT_EQ(CreateNewImageToCPictInfo(&picture), kIdravaOk);
    for (int y = 0; y < height; ++y) {
        // Rows are reached through bytesPerRow, which is read only after the image has been
        // created, because a row may be longer than its pixels.
        std::uint8_t* row = picture.bits + static_cast<std::size_t>(y) * picture.bytesPerRow;
        for (int x = 0; x < width; ++x) {
            if (depth == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
                // Bits are only ever set here, so white pixels rely on the new image starting out
                // as zeros.
                if (level(x, y, 0) < 128) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else if (depth == 8) {
                row[x] = static_cast<std::uint8_t>(level(x, y, 0));
            } else {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<std::uint8_t>(level(x, y, c));
            }
        }
    }
}

// Every colour in a gradient, so that a pixel out of place shows.
int gradient(int x, int y, int c) { return (x * 7 + y * 13 + c * 50) % 256; }

// A page of print: black strokes on white.
int strokes(int x, int y, int) { return (x % 9 < 2 || y % 11 == 0) ? 0 : 255; }

// Copies the rectangle of source into a new picture.
void cut(const CPICT_INFO& source, int left, int top, int width, int height, CPICT_INFO& piece) {
    InitCPictInfo(&piece);
    // The right and bottom edges belong to the rectangle, hence the - 1: a piece 120 wide and 45
    // high at (0, 45) is {0, 45, 119, 89}.
    const RECT rect{left, top, left + width - 1, top + height - 1};
    ASSERT_EQ(MakeSubPictImageFromPict(&source, &rect, &piece), kIdravaOk);
}

// Compares size, depth and pixel bits only. Resolution and palette are left out, and the two
// pictures may have different row lengths, since each is stepped through by its own bytesPerRow.
bool samePixels(const CPICT_INFO& a, const CPICT_INFO& b) {
    if (a.width != b.width || a.height != b.height || a.bitsPerPixel != b.bitsPerPixel) return false;
    // Rounded up to whole bytes: 75 one-bit pixels take 10 bytes, 61 colour pixels take 183.
    // Padding after that is never looked at.
    const int bytes = (a.width * a.bitsPerPixel + 7) / 8;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* ra = a.bits + static_cast<std::size_t>(y) * a.bytesPerRow;
        const std::uint8_t* rb = b.bits + static_cast<std::size_t>(y) * b.bytesPerRow;
        for (int i = 0; i < bytes; ++i) {
            // The unused low bits of a 1-bit row's last byte are not pixels.
            const int used = i == bytes - 1 && a.bitsPerPixel == 1 && a.width % 8 != 0 ? a.width % 8 : 8;
            // With a width of 75 the last byte holds 75 % 8 = 3 pixels, so the mask is 0xFF << 5,
            // cut to 0xE0.
            const std::uint8_t mask = a.bitsPerPixel == 1 ? static_cast<std::uint8_t>(0xFF << (8 - used)) : 0xFF;
            if ((ra[i] & mask) != (rb[i] & mask)) return false;
        }
    }
    return true;
}

// The side says where the second image goes relative to the first. The margin surrounds the pair
// but does not separate the images: to the right, the width is 10 + 100 + 80 + 10 = 200 and the
// second image starts at 10 + 100 = 110.
TEST(ImageMerge, EachSidePlacesBothImagesCentredOnTheOtherAxis) {
    struct Case {
        const char* name;
        MergeSide side;
        MergeLayout expected;
    } const cases[] = {
        // 100 x 50 and 80 x 70 with a margin of 10: the narrower image is
        // centred (10 pixels in), the shorter one 10 pixels down.
        {"right", MergeSide::kRight, {200, 90, 10, 20, 110, 10}},
        {"left", MergeSide::kLeft, {200, 90, 90, 20, 10, 10}},
        {"above", MergeSide::kAbove, {120, 140, 10, 80, 20, 10}},
        {"below", MergeSide::kBelow, {120, 140, 10, 10, 20, 60}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const MergeLayout got = PlanMerge(100, 50, 80, 70, row.side, 10);
        EXPECT_EQ(got.width, row.expected.width);
        EXPECT_EQ(got.height, row.expected.height);
        EXPECT_EQ(got.firstX, row.expected.firstX);
        EXPECT_EQ(got.firstY, row.expected.firstY);
        EXPECT_EQ(got.secondX, row.expected.secondX);
        EXPECT_EQ(got.secondY, row.expected.secondY);
    }
    EXPECT_EQ(positionCodeOf(MergeSide::kRight), kMergedRight);
    EXPECT_EQ(positionCodeOf(MergeSide::kLeft), kMergedLeft);
    EXPECT_EQ(positionCodeOf(MergeSide::kAbove), kMergedAbove);
    EXPECT_EQ(positionCodeOf(MergeSide::kBelow), kMergedBelow);
}

// The depth must lose nothing from either input, so the deeper one decides, and an 8-bit image
// counts as gray or colour by its palette entries, not by merely having a palette.
TEST(ImageMerge, TheMergedDepthHoldsBothImages) {
    ScopedPict bilevel, gray, colour, grayPalette, colourPalette;
    fill(bilevel, 16, 8, 1, strokes);
    fill(gray, 16, 8, 8, gradient);
    fill(colour, 16, 8, 24, gradient);
    // 8-bit images with a palette: gray levels, and one colour entry.
    for (CPICT_INFO* picture : {static_cast<CPICT_INFO*>(&grayPalette), static_cast<CPICT_INFO*>(&colourPalette)}) {
        fill(*picture, 16, 8, 8, gradient);
        picture->paletteCount = 256;
        picture->palette = static_cast<std::uint16_t*>(std::malloc(256 * 3 * sizeof(std::uint16_t)));
        // Gives the three components of an entry the same 16-bit value, its index times 257, so
        // that 255 becomes 65535 and entry 40 becomes 10280 throughout.
        for (int i = 0; i < 256 * 3; ++i) picture->palette[i] = static_cast<std::uint16_t>((i / 3) * 257);
    }
    // One unequal component in one entry is enough to make the palette a colour one. The pixel at
    // (2, 2) uses this entry: 2 * 7 + 2 * 13 = 40.
    colourPalette.palette[3 * 40] = 0xFFFF;  // entry 40 is reddish
    struct Case {
        const char* name;
        // References to the pictures above, so the rows must not outlive them.
        const CPICT_INFO& first;
        const CPICT_INFO& second;
        int depth;
    } const cases[] = {
        {"two bilevel pages stay bilevel", bilevel, bilevel, 1},
        {"bilevel and gray become gray", bilevel, gray, 8},
        {"a gray palette counts as gray", grayPalette, bilevel, 8},
        {"colour with bilevel becomes colour", colour, bilevel, 24},
        {"a colour palette makes colour", gray, colourPalette, 24},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MergedBitsPerPixel(row.first, row.second), row.depth);
        ScopedPict merged;
        ASSERT_EQ(ComposeMergedImage(row.first, row.second, MergeSide::kRight, 3, row.depth, merged), kIdravaOk);
        EXPECT_EQ(merged.bitsPerPixel, row.depth);
        // Both images are 16 wide and the margin of 3 counts on the left and on the right: 38 in
        // all.
        EXPECT_EQ(merged.width, 16 + 16 + 6);
        // The result has no palette even where an input had one, so its pixel values have to stand
        // for themselves.
        EXPECT_EQ(merged.paletteCount, 0);
    }
}

// Cutting and joining must cancel out exactly. This needs a margin of 0, and halves that agree in
// size on the other axis so that centring shifts neither of them.
TEST(ImageMerge, TwoHalvesOfAPictureJoinIntoTheWhole) {
    ScopedPict colour, bilevel;
    fill(colour, 61, 40, 24, gradient);
    // The odd width makes the left half 75 / 2 = 37 pixels wide, so the right half begins at bit 5
    // of byte 4 and its bits must be shifted into place.
    fill(bilevel, 75, 52, 1, strokes);
    struct Case {
        const char* name;
        const CPICT_INFO& whole;
        bool sideBySide;  // cut into left and right halves, else top and bottom
        MergeSide side;
        bool firstIsLeadingHalf;
    } const cases[] = {
        {"colour, right half to the right", colour, true, MergeSide::kRight, true},
        {"colour, left half to the left", colour, true, MergeSide::kLeft, false},
        {"bilevel, bottom half below", bilevel, false, MergeSide::kBelow, true},
        {"bilevel, right half placed at an odd bit", bilevel, true, MergeSide::kRight, true},
        {"colour, top half above", colour, false, MergeSide::kAbove, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ScopedPict leading, trailing;
        const int w = row.whole.width, h = row.whole.height;
        if (row.sideBySide) {
            // The second piece takes what the division leaves over: a width of 61 gives 30 and 31,
            // with no column lost or doubled.
            cut(row.whole, 0, 0, w / 2, h, leading);
            cut(row.whole, w / 2, 0, w - w / 2, h, trailing);
        } else {
            cut(row.whole, 0, 0, w, h / 2, leading);
            cut(row.whole, 0, h / 2, w, h - h / 2, trailing);
        }
        // For the left and above sides the trailing half is passed first, because it is the second
        // image that is placed before the other.
        const CPICT_INFO& first = row.firstIsLeadingHalf ? leading : trailing;
        const CPICT_INFO& second = row.firstIsLeadingHalf ? trailing : leading;
        ScopedPict merged;
        ASSERT_EQ(ComposeMergedImage(first, second, row.side, 0, MergedBitsPerPixel(first, second), merged), kIdravaOk);
        EXPECT_TRUE(samePixels(merged, row.whole));
    }
}

// The quarter turn is checked against the half turn, which comes out the same whichever way a
// quarter turn goes; the direction itself is not tested here. A width of 23 leaves an unused bit
// in each 1-bit row.
TEST(ImageMerge, TwoQuarterTurnsMakeAHalfTurnAndFourNone) {
    for (int depth : {1, 8, 24}) {
        SCOPED_TRACE(depth);
        ScopedPict quarters, half, original;
        fill(quarters, 23, 17, depth, depth == 1 ? strokes : gradient);
        fill(half, 23, 17, depth, depth == 1 ? strokes : gradient);
        fill(original, 23, 17, depth, depth == 1 ? strokes : gradient);
        ASSERT_EQ(TurnPicture(quarters, 90), kIdravaOk);
        ASSERT_EQ(TurnPicture(quarters, 90), kIdravaOk);
        ASSERT_EQ(TurnPicture(half, 180), kIdravaOk);
        EXPECT_TRUE(samePixels(quarters, half));
        // Guards against a turn that does nothing, which would pass the other comparisons.
        EXPECT_FALSE(samePixels(quarters, original));
        ASSERT_EQ(TurnPicture(quarters, 180), kIdravaOk);
        EXPECT_TRUE(samePixels(quarters, original));
    }
    ScopedPict picture;
    fill(picture, 23, 17, 24, gradient);
    ASSERT_EQ(TurnPicture(picture, 90), kIdravaOk);
    EXPECT_EQ(picture.width, 17);
    // Angles that are not quarter turns are refused with an error code.
    EXPECT_EQ(TurnPicture(picture, 45), kIdravaBadParameter);
}

class MergeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The build tree's own test folder: checkouts tested side by side
        // never share it.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("varnel_merge_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, so that a test for a file that
        // must not exist starts from an empty folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Returns the path even when saving fails; the failure is recorded and the test goes on.
    std::string save(CPICT_INFO& picture, const char* name, CPictSaveType type) {
        const std::string path = (folder / name).string();
        EXPECT_EQ(idrava::saveImageAs(picture, path, type), kIdravaOk);
        return path;
    }
    std::filesystem::path folder;
};

TEST_F(MergeFiles, TheHalvesOfAScanTurnedBackAndJoinedGiveTheScan) {
    ScopedPict page, top, bottom;
    fill(page, 120, 90, 1, strokes);
    cut(page, 0, 0, 120, 45, top);
    cut(page, 0, 45, 120, 45, bottom);
    // The bottom half was scanned upside down: the merge turns it back.
    ASSERT_EQ(TurnPicture(bottom, 180), kIdravaOk);
    const std::string first = save(top, "top.tif", kSaveTiff);
    const std::string second = save(bottom, "bottom.png", kSavePng);
    const std::string output = (folder / "merged.png").string();
    constexpr int kMargin = 20;
    // The two angles belong to the first and the second file in that order, so only the bottom
    // half is turned.
    ASSERT_EQ(WriteMergedImage(first, second, 0, 180, MergeSide::kBelow, kMargin, output), MergeFileResult::kWritten);

    // The expected size is 120 + 2 * 20 = 160 by 45 + 45 + 2 * 20 = 130.
    EXPECT_EQ(testing::runCommand("identify -format '%w %h %[type]' '" + output + "'"), "160 130 Bilevel");
    ScopedPict merged, inner;
    // The loader takes its path from the fileName field, a pointer into this string, so the string
    // must stay alive and unchanged during the load.
    std::string name = output;
    merged.fileName = name.data();
    ASSERT_EQ(LoadImageFileProc(&merged, 0, 0), kIdravaOk);
    EXPECT_EQ(merged.bitsPerPixel, 1);
    // Skipping the margin on both axes leaves the area where the two halves meet, which must equal
    // the uncut page.
    cut(merged, kMargin, kMargin, 120, 90, inner);
    EXPECT_TRUE(samePixels(inner, page));
    // The margin is white all round.
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -crop 160x20+0+0 -format '%[fx:minima]' info:"), "1");
    // The right-hand strip starts at 160 - 20 = 140 and covers the full 130 rows. A minimum of 1
    // means that no pixel in it is darker than white.
    EXPECT_EQ(testing::runCommand("convert '" + output + "' -crop 20x130+140+0 -format '%[fx:minima]' info:"), "1");
}

// The higher resolution is taken over without rescaling: the width is 40 + 20 = 60 pixels and the
// height is the larger of 30 and 50.
TEST_F(MergeFiles, AColourAndAGrayPageMakeAColourPageAtTheHigherResolution) {
    ScopedPict colour, gray;
    fill(colour, 40, 30, 24, gradient);
    fill(gray, 20, 50, 8, gradient);
    // Set after fill, which writes 300, and before the save that passes it on to the file.
    gray.xDpi = gray.yDpi = 400;
    const std::string output = (folder / "merged.png").string();
    ASSERT_EQ(WriteMergedImage(save(colour, "colour.png", kSavePng), save(gray, "gray.png", kSavePng), 0, 0,
                               MergeSide::kRight, 0, output),
              MergeFileResult::kWritten);
    EXPECT_EQ(testing::runCommand("identify -units PixelsPerInch -format '%w %h %[type] %x' '" + output + "'"),
              "60 50 TrueColor 400");
}

// Covers both ways to fail, with a separate result for each: an input that cannot be read and an
// output that cannot be written.
TEST_F(MergeFiles, AnUnreadableImageWritesNothing) {
    ScopedPict colour;
    fill(colour, 40, 30, 24, gradient);
    const std::string output = (folder / "merged.png").string();
    const std::string missing = (folder / "missing.png").string();
    EXPECT_EQ(WriteMergedImage(save(colour, "colour.png", kSavePng), missing, 0, 0, MergeSide::kRight, 0, output),
              MergeFileResult::kUnreadable);
    EXPECT_FALSE(std::filesystem::exists(output));
    // A folder that cannot take the file: nothing written, and said so.
    const std::string nowhere = (folder / "no such folder" / "merged.png").string();
    // This file exists because the merge call above saved it while its arguments were built. Using
    // it for both inputs leaves the output path as the only thing that can fail.
    const std::string first = (folder / "colour.png").string();
    EXPECT_EQ(WriteMergedImage(first, first, 0, 0, MergeSide::kRight, 0, nowhere), MergeFileResult::kNotWritten);
}

}  // namespace
}  // namespace varnel::document
