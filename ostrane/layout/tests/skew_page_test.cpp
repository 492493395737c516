// Skew of rendered pages: measured within a tenth of a degree either way,
// straightened, left alone beyond 20 degrees, measured page by page on a
// spread whose two pages lean differently, left alone on a vertical page
// whose columns and rows lean apart, and found on the untuned part of the
// turned render set (every look and resolution).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cpict_info.h"
#include "idrava_image.h"  // for ClearCPictInfo
#include "layout/image/bitimage.h"
#include "layout/skew/skew.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

using namespace ostrane;

constexpr const char* kText =
    "文字認識の試験ページ\n"
    "この文書は、文字認識の試験のために作られた見本です。横書きの段落がいくつか並び、句読点や括弧（かっこ）、"
    "長音記号「ー」を含みます。段組みの読み順を確かめるため、十分な長さの文章を用意しました。\n"
    "第二の段落では、漢字とひらがなとカタカナを混ぜて書きます。コンピュータは画像の中から文字の並びを見つけ、"
    "行と段落にまとめ、正しい順序で読み上げなければなりません。\n"
    "三つ目の段落は少し長めです。新聞や雑誌の記事は二段や三段に組まれることが多く、左の段を上から下まで読んでから"
    "右の段へ移ります。題名は段をまたいで中央に置かれます。\n";

// A page image owned by the test.
struct Page {
    CPICT_INFO image{};
    ~Page() { ClearCPictInfo(&image); }
};

// Renders the text turned counter-clockwise by `rotate` degrees and loads
// its 1-bit page.
bool loadRotated(Page& page, const std::string& name, double rotate) {
    const RenderedPage rendered =
        renderPage("layout_skew_pages", name, std::string(kText) + kText, "--rotate " + std::to_string(rotate));
    if (rendered.tiff.empty()) return false;
    probe_layout::LaidOutPage loaded;
    if (!loaded.load(rendered.tiff, {})) return false;
    if (duplicateImage(&loaded.image(), &page.image) != 1) return false;
    page.image.effectiveDpi = page.image.xDpi;
    return true;
}

class SkewPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        probe_layout::initLayoutParameters();
        writeSlopeThresholdDefaults();
    }
};

// A page turned counter-clockwise has lines rising to the right: a negative skew.
TEST_F(SkewPageTest, MeasuresStraightensAndLeavesSteepPagesAlone) {
    struct Row {
        const char* name;
        double rotate;
        int result;
    };
    for (const Row& row : {Row{"upright", 0.0, kDeskewStraight}, Row{"within_tolerance", 0.3, kDeskewStraight},
                           Row{"rising", 6.5, kDeskewFound}, Row{"falling", -14.5, kDeskewFound},
                           Row{"too_steep", 22.0, kDeskewTooSteep}}) {
        SCOPED_TRACE(row.name);
        Page page;
        ASSERT_TRUE(loadRotated(page, std::string("skew_") + row.name, row.rotate));
        const int width = page.image.width;
        double angle = 99;
        ASSERT_EQ(deskewWholeImage(&angle, &page.image, kSkewTextPage, kSkewHorizontal, true), row.result);
        EXPECT_NEAR(angle, -row.rotate, 0.2);
        if (row.result == kDeskewTooSteep) {
            EXPECT_EQ(page.image.width, width) << "a steep page is not rotated";
            continue;
        }
        // Straightened, the page measures level; within the tolerance it is left as it was.
        double again = 99;
        ASSERT_EQ(deskewWholeImage(&again, &page.image, kSkewTextPage, kSkewHorizontal, false), kDeskewStraight);
        EXPECT_NEAR(again, row.result == kDeskewFound ? 0.0 : angle, 0.2);
    }
}

TEST_F(SkewPageTest, SpreadIsStraightenedPageByPage) {
    Page left;
    Page right;
    ASSERT_TRUE(loadRotated(left, "spread_left", 3.0));
    ASSERT_TRUE(loadRotated(right, "spread_right", -4.5));
    // The two pages side by side on one scan, top-aligned.
    const int leftBytes = left.image.bytesPerRow;
    const int bytes = leftBytes + right.image.bytesPerRow;
    const int height = std::max(left.image.height, right.image.height);
    Page spread;
    std::uint8_t* bits = allocImageBuffer(static_cast<std::size_t>(bytes) * height);
    ASSERT_NE(bits, nullptr);
    spread.image = describeImage(left.image, bits, 8 * bytes, bytes, height, 1);
    for (int y = 0; y < height; ++y) {
        if (y < left.image.height) std::memcpy(bits + y * bytes, left.image.bits + y * leftBytes, leftBytes);
        if (y < right.image.height)
            std::memcpy(bits + y * bytes + leftBytes, right.image.bits + y * right.image.bytesPerRow,
                        right.image.bytesPerRow);
    }
    double a1 = 99, a2 = 99;
    LayoutRect r1{}, r2{};
    ASSERT_EQ(deskewImage(&a1, &a2, &r1, &r2, &spread.image, kSkewTextPage, kSkewHorizontal, true, true), kDeskewFound);
    EXPECT_NEAR(a1, -3.0, 0.3);
    EXPECT_NEAR(a2, 4.5, 0.3);
    EXPECT_LT(r1.right, 8 * leftBytes + 8 * right.image.bytesPerRow / 4) << "the fold lies near the middle";
    EXPECT_GT(r1.right, 8 * leftBytes * 3 / 4);
    // Each page was straightened in place: measured again, both are level.
    double b1 = 99, b2 = 99;
    deskewRegion(&b1, &spread.image, r1, kSkewTextPage, kSkewHorizontal, false);
    deskewRegion(&b2, &spread.image, r2, kSkewTextPage, kSkewHorizontal, false);
    EXPECT_NEAR(b1, 0.0, 0.3);
    EXPECT_NEAR(b2, 0.0, 0.3);
}

// A vertical page whose columns lean one way and whose rows lean the other,
// as on a spread pressed on the glass (x' = x + k y, y' = y + k x): no turn
// straightens both, and the page is left as it lies. Turned instead by the
// same amount, the same page is measured by its columns and rows alike.
TEST_F(SkewPageTest, ShearedVerticalPageIsLeftAsItLies) {
    const RenderedPage rendered =
        renderPage("layout_skew_pages", "skew_vertical", std::string(kText) + kText, "--kind vertical");
    ASSERT_FALSE(rendered.tiff.empty());
    probe_layout::LaidOutPage loaded;
    ASSERT_TRUE(loaded.load(rendered.tiff, {}));
    const CPICT_INFO& upright = loaded.image();
    constexpr double kLeanDegrees = 0.7;  // beyond the straightening tolerance either way
    const double k = std::tan(kLeanDegrees * M_PI / 180.0);
    struct Row {
        const char* name;
        double rowsLean;  // the rows' lean for the columns' lean of -k
        int result;
        double angle;
    };
    for (const Row& row : {Row{"sheared", k, kDeskewStraight, 0.0}, Row{"turned", -k, kDeskewFound, -kLeanDegrees}}) {
        SCOPED_TRACE(row.name);
        Page page;
        ASSERT_EQ(duplicateImage(&upright, &page.image), 1);
        page.image.effectiveDpi = page.image.xDpi;
        std::memset(page.image.bits, 0, static_cast<std::size_t>(page.image.bytesPerRow) * page.image.height);
        // Each pixel of the moved page taken from the upright page.
        const auto black = [&](const CPICT_INFO& image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.width && y < image.height &&
                   (image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80 >> (x % 8))) != 0;
        };
        for (int y = 0; y < page.image.height; ++y) {
            for (int x = 0; x < page.image.width; ++x) {
                // Inverse of x' = x + k y, y' = y + rowsLean x, to first order.
                const int sx = static_cast<int>(std::lround(x - k * y));
                const int sy = static_cast<int>(std::lround(y - row.rowsLean * x));
                if (black(upright, sx, sy))
                    page.image.bits[static_cast<std::size_t>(y) * page.image.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
            }
        }
        double angle = 99;
        EXPECT_EQ(deskewWholeImage(&angle, &page.image, kSkewDecidePage, kSkewDecideDirection, false), row.result);
        EXPECT_NEAR(angle, row.angle, 0.2);
    }
}

// The untuned part of tools/turned_set (pages turned 0.3 to 10 degrees
// either way: white and black corners, grey paper, a page with a
// photograph, vertical Japanese, English; 150 to 400 dpi), measured as the
// program measures a page it opens: the page's kind and writing direction
// decided from the page. The measurement was fitted on the tuning part only.
TEST_F(SkewPageTest, TurnedRenderSetUntunedPartIsMeasured) {
    // Degrees either way: below the text page's straightening tolerance, so
    // a page straightened by the measured angle stays within it.
    constexpr double kAngleTolerance = 0.2;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testEnv("VARNEL_BIN_DIR")) / "layout_skew_pages" / "turned_set";
    const std::string command = "/usr/bin/python3 " + testEnv("VARNEL_SOURCE_DIR") +
                                "/tools/turned_set/turned_set.py render " + dir.string() +
                                " --part untuned >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream manifest(dir / "pages.tsv");
    std::string row;
    std::getline(manifest, row);  // header
    int pages = 0;
    while (std::getline(manifest, row)) {
        std::istringstream fields(row);
        std::string name, part, look;
        int dpi = 0;
        double turn = 0;
        fields >> name >> part >> look >> dpi >> turn;
        SCOPED_TRACE(name + ", turned " + std::to_string(turn));
        probe_layout::LaidOutPage loaded;
        ASSERT_TRUE(loaded.load((dir / (name + ".png")).string(), {})) << loaded.error();
        Page page;
        ASSERT_EQ(duplicateImage(&loaded.image(), &page.image), 1);
        page.image.effectiveDpi = page.image.xDpi;
        double angle = 99;
        const int result = deskewWholeImage(&angle, &page.image, kSkewDecidePage, kSkewDecideDirection, false);
        std::printf("%s turned %.2f measured %.2f (%d)\n", name.c_str(), turn, angle, result);
        // A counter-clockwise turn makes the lines rise to the right: a negative skew.
        EXPECT_NEAR(angle, -turn, kAngleTolerance);
        EXPECT_NE(result, kDeskewFailed);
        ++pages;
    }
    EXPECT_EQ(pages, 18) << "every page of the part was measured";
}

TEST_F(SkewPageTest, BlankPageAndMissingBits) {
    Page page;
    page.image.bytesPerRow = 64;
    page.image.height = 300;
    page.image.effectiveDpi = 300;
    double a1 = 99, a2 = 99;
    LayoutRect r1{}, r2{};
    EXPECT_EQ(deskewImage(&a1, &a2, &r1, &r2, &page.image, kSkewTextPage, kSkewHorizontal, false, true), kDeskewNoBits);
    page.image.bits = allocImageBuffer(64 * 300);
    page.image.width = 512;
    page.image.bitsPerPixel = 1;
    EXPECT_EQ(deskewImage(&a1, &a2, &r1, &r2, &page.image, kSkewTextPage, kSkewHorizontal, false, true),
              kDeskewStraight)
        << "nothing measured on a whole page: no correction needed";
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(deskewImage(&a1, &a2, &r1, &r2, &page.image, kSkewTextPage, kSkewHorizontal, true, true),
              kDeskewStraight)
        << "a spread without text has no pages to measure";
}

}  // namespace
