// A page of two columns whose right column holds a halftone photograph
// crossed by a ruled line: page layout keeps the photograph as one picture
// area, finds the line whole, and lays out the left column as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cpict_info.h"
#include "fld.h"
#include "fld_attr.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

constexpr const char* kText =
    "　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。"
    "遠くで電車の音が聞こえ、ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n"
    "　文字認識の試験のために作られた見本です。写真の横に本文が並び、写真を横切る罫線が一本あります。"
    "新聞や雑誌の記事は二段や三段に組まれることが多く、左の段を上から下まで読んでから右の段へ移ります。\n"
    "　第三の段落では、漢字とひらがなとカタカナを混ぜて書きます。コンピュータは画像の中から文字の並びを見つけ、"
    "行と段落にまとめ、正しい順序で読み上げなければなりません。\n";

// Page pixels at 250 dpi (A5 is 1457 x 2067): the photograph and the line
// are those of the ruled-line search's own halftone page, set in the right
// column, which is cleared first.
constexpr int kColumnLeft = 740;
constexpr int kPhotoLeft = 800, kPhotoTop = 400, kPhotoRight = 1205, kPhotoBottom = 705;
constexpr int kLineLeft = 690, kLineRight = 1310, kLineTop = 550, kLineThickness = 3;
// How far the picture area's edges may lie from the photograph's: the
// screen's last dots and the binarised edge.
constexpr int kEdgeSlackPx = 10;
// A separator's ends and row may differ from the drawn line by this much.
constexpr int kLineSlackPx = 6;

void setBlack(CPICT_INFO& image, int x, int y, bool black = true) {
    std::uint8_t& byte = image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = black ? (byte | bit) : (byte & ~bit);
}

void fill(CPICT_INFO& image, int left, int top, int right, int bottom, bool black = true) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) setBlack(image, x, y, black);
}

// A copy of the loaded page with malloc'd bits for LaidOutPage::adopt.
CPICT_INFO copyOf(const CPICT_INFO& page) {
    CPICT_INFO copy = page;
    copy.fileName = nullptr;
    copy.palette = nullptr;
    copy.paletteCount = 0;
    const std::size_t bytes = static_cast<std::size_t>(page.bytesPerRow) * page.height;
    copy.bits = static_cast<std::uint8_t*>(std::malloc(bytes));
    std::memcpy(copy.bits, page.bits, bytes);
    return copy;
}

constexpr int kScreenPitch = 6;

// Dots grow from 1 to 6 pixels from left to right.
constexpr int dotSize(int x) { return 1 + (x - kPhotoLeft) * kScreenPitch / (kPhotoRight - kPhotoLeft - 5); }

// The left edge of the screen as layout sees it: single-pixel dots are
// below the smallest component it takes (speckle), two-pixel ones are ink.
constexpr int visibleLeft() {
    int x = kPhotoLeft;
    while (dotSize(x) < 2) x += kScreenPitch;
    return x;
}

// A halftone screen of dots growing darker to the right, its dark part one
// connected mass as in print, and a line across the column through it.
void drawPhotographAndLine(CPICT_INFO& image) {
    fill(image, kColumnLeft, 0, image.width - 1, image.height - 1, false);
    for (int y = kPhotoTop; y <= kPhotoBottom - kScreenPitch; y += kScreenPitch) {
        for (int x = kPhotoLeft; x <= kPhotoRight - kScreenPitch; x += kScreenPitch) {
            const int dot = dotSize(x);
            fill(image, x, y, x + dot - 1, y + dot - 1);
        }
    }
    fill(image, kLineLeft, kLineTop, kLineRight, kLineTop + kLineThickness - 1);
}

bool overlaps(const Fld& f, int left, int top, int right, int bottom) {
    return f.left <= right && f.right >= left && f.top <= bottom && f.bottom >= top;
}

TEST(PhotographPageTest, AHalftonePhotographCrossedByALineStaysOnePictureBesideTheText) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    const RenderedPage rendered =
        renderPage("layout_photograph_pages", "photograph_line", kText, "--columns 2 --dpi 250");
    ASSERT_FALSE(rendered.chars.empty());
    probe_layout::LaidOutPage loaded;
    ASSERT_TRUE(loaded.load(rendered.tiff, {})) << loaded.error();
    ASSERT_EQ(loaded.image().bitsPerPixel, 1);
    ASSERT_GT(loaded.image().width, kLineRight + 100);

    probe_layout::LaidOutPage page;
    CPICT_INFO drawn = copyOf(loaded.image());
    drawPhotographAndLine(drawn);
    page.adopt(drawn);
    probe_layout::PageOptions options;
    options.ruledLines = true;
    ASSERT_EQ(page.layout(options), 1);
    const LayoutResult& result = page.result();

    const std::vector<const Fld*> fields = fieldsOf(result);
    std::vector<const Fld*> pictures;
    std::ranges::copy_if(fields, std::back_inserter(pictures),
                         [](const Fld* f) { return f->attr.classCode == kClassFigure; });
    ASSERT_EQ(pictures.size(), 1U) << "one picture area, not pieces of the photograph";
    const Fld& picture = *pictures.front();
    EXPECT_NEAR(picture.left, visibleLeft(), kEdgeSlackPx);
    EXPECT_NEAR(picture.top, kPhotoTop, kEdgeSlackPx);
    EXPECT_NEAR(picture.right, kPhotoRight, kEdgeSlackPx);
    EXPECT_NEAR(picture.bottom, kPhotoBottom, kEdgeSlackPx);
    for (const Fld* f : fields) {
        if (f->attr.classCode != kClassText) continue;
        EXPECT_FALSE(overlaps(*f, kPhotoLeft, kPhotoTop, kPhotoRight, kPhotoBottom))
            << "text inside the photograph at " << f->left << ',' << f->top << '-' << f->right << ',' << f->bottom;
    }

    int wholeLines = 0;
    if (result.horzSeparators != nullptr) {
        for (const Fld* s = result.horzSeparators->next; s != result.horzSeparators; s = s->next) {
            wholeLines += std::abs(s->top - kLineTop) <= kLineSlackPx && s->left <= kLineLeft + kLineSlackPx &&
                          s->right >= kLineRight - kLineSlackPx;
        }
    }
    EXPECT_EQ(wholeLines, 1) << "the line across the photograph is one separator";

    int besideTheText = 0, inText = 0;
    for (const CharBox& c : rendered.chars) {
        if (c.right >= kColumnLeft) continue;
        ++besideTheText;
        const int field = fieldOf(c, fields);
        inText += field >= 0 && fields[static_cast<std::size_t>(field)]->attr.classCode == kClassText;
    }
    ASSERT_GT(besideTheText, 100);
    EXPECT_EQ(inText, besideTheText) << "every character of the left column lies in a text line";
}

}  // namespace
