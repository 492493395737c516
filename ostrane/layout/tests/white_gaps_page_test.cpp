// A rendered page whose right column ends far above the left one: below the
// right column's end nothing stands beside the left column's last
// paragraphs, so only the gutter between the columns keeps them in the left
// column's reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "fld.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

// A title and four paragraphs fill the left column; two short ones start the
// right column, which ends in its upper half.
constexpr const char* kText =
    "段組みの読み順\n"
    "この文書は、文字認識の試験のために作られた見本です。横書きの段落がいくつか並び、句読点や括弧（かっこ）、"
    "長音記号「ー」を含みます。段組みの読み順を確かめるため、十分な長さの文章を用意しました。\n"
    "第二の段落では、漢字とひらがなとカタカナを混ぜて書きます。コンピュータは画像の中から文字の並びを見つけ、"
    "行と段落にまとめ、正しい順序で読み上げなければなりません。\n"
    "三つ目の段落は少し長めです。新聞や雑誌の記事は二段や三段に組まれることが多く、左の段を上から下まで読んでから"
    "右の段へ移ります。題名は段をまたいで中央に置かれます。\n"
    "四つ目の段落です。レイアウト解析の結果は、題名、左の段、右の段の順に並ぶはずです。\n"
    "五つ目の段落では、もう一度いろいろな文字を並べます。東京、大阪、名古屋、札幌、福岡。春夏秋冬、朝昼晩。\n"
    "六つ目の段落は右の段の始まりです。右の段は左の段よりずっと早く終わります。\n"
    "最後の段落です。ここで文章は終わります。\n";

// Renders the text as an A5 page with a title over two columns.
RenderedPage render(int dpi) {
    return renderPage("layout_white_gaps_pages", "short_right_column_" + std::to_string(dpi), kText,
                      "--title --columns 2 --dpi " + std::to_string(dpi));
}

class WhiteGapsPageTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_P(WhiteGapsPageTest, leftColumnIsReadToItsEndBeforeTheShorterRightColumn) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    const RenderedPage page = render(GetParam());
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    ASSERT_EQ(laidOut.layout({}), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    const int middle = laidOut.image().width / 2;
    const int height = laidOut.image().height;

    // Per part of the page (title, left column, right column): the lowest
    // character and the first and last field its characters lie in.
    struct Part {
        int bottom = 0;
        int firstField = INT_MAX;
        int lastField = -1;
    };
    Part parts[3];
    for (std::size_t i = 0; i < page.chars.size(); ++i) {
        const CharBox& c = page.chars[i];
        Part& part = parts[c.line == 0 ? 0 : c.right < middle ? 1 : 2];
        const int field = fieldOf(c, fields);
        ASSERT_GE(field, 0) << "character " << i << " lies in no field";
        part.bottom = std::max(part.bottom, c.bottom);
        part.firstField = std::min(part.firstField, field);
        part.lastField = std::max(part.lastField, field);
    }
    // The page is the one the test is about: the right column ends in the
    // upper half, the left one in the lower quarter.
    ASSERT_LT(parts[2].bottom, height / 2);
    ASSERT_GT(parts[1].bottom, height * 3 / 4);
    // Title, then the whole left column, then the right column.
    EXPECT_EQ(parts[0].firstField, 0);
    EXPECT_LT(parts[0].lastField, parts[1].firstField);
    EXPECT_LT(parts[1].lastField, parts[2].firstField) << "a left-column paragraph is read after the right column";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, WhiteGapsPageTest, ::testing::Values(200, 300, 400));

}  // namespace
