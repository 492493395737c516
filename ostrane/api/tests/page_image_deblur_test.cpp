// The shake and defocus correction of a page bitmap: rows padded or not,
// bitmaps it cannot take, the progress callback, and SetLayoutImageEx
// correcting only when asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "api/library_init.h"  // for resetLibraryState
#include "api/page_image_convert.h"  // for releaseImageSet
#include "api/page_image_deblur.h"
#include "api/page_image_dib.h"  // for LockedBlock
#include "bitmap.h"
#include "drevant.h"
#include "globalmem.h"
#include "layout/driver/driver_services.h"
#include "ostrane/ostrane.h"
#include "records/library_state.h"
#include "recognition/horz_seg_params.h"
#include "testing/page_image_fixture.h"

namespace {

using page_fixture::makeDib;

// A page of dark bars on light paper, blurred across by `blur` pixels
// (a box over that many columns); 0: sharp.
std::uint32_t barsPixel(int x, int y, int blur) {
    auto sharp = [](int px, int py) { return (px / 6 + py / 9) % 3 == 0 && py % 9 < 4 ? 30 : 225; };
    int sum = 0;
    const int taps = std::max(blur, 1);
    for (int k = 0; k < taps; ++k) sum += sharp(x + k - taps / 2, y);
    const auto v = static_cast<std::uint32_t>(sum / taps);
    return v | v << 8 | v << 16;
}

class ShakeCorrectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ostrane::recognitionServices.resetHorzSegParams = ostrane::resetHorzSegParams;
        ostrane::resetLibraryState();
        ShowMessage(0);  // no boxes: the progress box has its own test
    }
    static void TearDownTestSuite() {
        ostrane::LibraryState& state = ostrane::libraryState();
        for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                                state.recognisedMask})
            ostrane::releaseImageSet(set);
    }
};

std::vector<std::uint8_t> bytesOf(HGLOBAL block) {
    const ostrane::LockedBlock locked(block);
    return {locked.bytes(), locked.bytes() + locked.size()};
}

// Rows of exactly 12 bytes are corrected in place; rows of 15 bytes padded
// to 16 go through a packed copy, and the padding stays as it was.
TEST_F(ShakeCorrectionTest, PaddedAndUnpaddedRowsOfAPlainPageStayAsTheyWere) {
    for (const int width : {4, 5}) {
        SCOPED_TRACE(width);
        HGLOBAL dib = makeDib(24, width, 30, {}, [](int, int) { return 0xC8C8C8u; });
        const std::vector<std::uint8_t> before = bytesOf(dib);
        EXPECT_EQ(ostrane::correctShakeAndDefocus(dib, 1), 0) << "a plain page has no blur: success";
        EXPECT_EQ(bytesOf(dib), before);
        GlobalFree(dib);
    }
}

TEST_F(ShakeCorrectionTest, BlurredPageIsRestoredInPlace) {
    const int width = 300, height = 200;
    HGLOBAL dib = makeDib(24, width, height, {}, [](int x, int y) { return barsPixel(x, y, 7); });
    const std::vector<std::uint8_t> before = bytesOf(dib);
    ASSERT_EQ(ostrane::correctShakeAndDefocus(dib, 1), 0);
    const std::vector<std::uint8_t> after = bytesOf(dib);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), sizeof(BITMAPINFOHEADER)), 0) << "the header is kept";
    // Closer to the sharp page than the blurred one was.
    const std::size_t stride = ((width * 24 + 31) / 32) * 4;
    auto error = [&](const std::vector<std::uint8_t>& page) {
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t v = page[sizeof(BITMAPINFOHEADER) + (height - 1 - y) * stride + 3 * x];
                sum += std::abs(static_cast<int>(v) - static_cast<int>(barsPixel(x, y, 0) & 0xFF));
            }
        return sum / (width * height);
    };
    EXPECT_LT(error(after), error(before));
    GlobalFree(dib);
}

TEST_F(ShakeCorrectionTest, BitmapsItCannotTakeAreRefused) {
    HGLOBAL gray = makeDib(8, 40, 20, page_fixture::grayRamp(256), [](int, int) { return 128u; });
    EXPECT_EQ(ostrane::correctShakeAndDefocus(gray, 1), -1);
    HGLOBAL cut = makeDib(24, 40, 20, {}, [](int, int) { return 0u; }, 300, -1, 100);
    EXPECT_EQ(ostrane::correctShakeAndDefocus(cut, 1), -1) << "rows the block cannot hold";
    EXPECT_EQ(ostrane::correctShakeAndDefocus(nullptr, 1), -1);
    GlobalFree(gray);
    GlobalFree(cut);
}

TEST_F(ShakeCorrectionTest, ProgressWithoutABoxAlwaysContinues) {
    for (const int percent : {-1, 0, 50, 100, 101}) EXPECT_EQ(ostrane::reportCorrectionProgress(nullptr, percent), 0);
}

// SetLayoutImageEx corrects a new 24-bit page only with a distortion mode of
// 1 or 2 and a deblur level above 0; the caller's bitmap then holds the
// restored page.
TEST_F(ShakeCorrectionTest, SetLayoutImageCorrectsOnlyWhenAsked) {
    struct Row {
        const char* name;
        int distortionMode, deblurLevel;
        bool corrected;
    };
    for (const Row& row : {Row{"asked", 2, 1, true}, Row{"no level", 2, 0, false}, Row{"no distortion mode", 0, 1, false}}) {
        SCOPED_TRACE(row.name);
        LayoutImagePage page{makeDib(24, 200, 120, {}, [](int x, int y) { return barsPixel(x, y, 7); })};
        const std::vector<std::uint8_t> before = bytesOf(page.bitmap);
        ASSERT_EQ(SetLayoutImageEx(&page, nullptr, nullptr, nullptr, 1, 1, 0, 0, row.distortionMode, 0, 0,
                                   row.deblurLevel),
                  0);
        EXPECT_EQ(bytesOf(page.bitmap) != before, row.corrected);
        GlobalFree(page.bitmap);
    }
}

}  // namespace
