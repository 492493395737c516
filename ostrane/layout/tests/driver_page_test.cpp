// The layout drivers on rendered pages with exact character boxes: the
// fields must take every character, in the text's own reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "recg.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

// More text than an A5 page holds: both columns are full (the renderer leaves
// out what does not fit, from the page and from its boxes alike).
constexpr const char* kText =
    "文字認識の試験ページ\n"
    "この文書は、文字認識の試験のために作られた見本です。横書きの段落がいくつか並び、句読点や括弧（かっこ）、"
    "長音記号「ー」を含みます。段組みの読み順を確かめるため、十分な長さの文章を用意しました。\n"
    "第二の段落では、漢字とひらがなとカタカナを混ぜて書きます。コンピュータは画像の中から文字の並びを見つけ、"
    "行と段落にまとめ、正しい順序で読み上げなければなりません。\n"
    "三つ目の段落は少し長めです。新聞や雑誌の記事は二段や三段に組まれることが多く、左の段を上から下まで読んでから"
    "右の段へ移ります。題名は段をまたいで中央に置かれます。\n"
    "四つ目の段落です。レイアウト解析の結果は、題名、左の段、右の段の順に並ぶはずです。\n"
    "最後の段落では、もう一度いろいろな文字を並べます。東京、大阪、名古屋、札幌、福岡。春夏秋冬、朝昼晩。\n"
    "第二の段落では、漢字とひらがなとカタカナを混ぜて書きます。コンピュータは画像の中から文字の並びを見つけ、"
    "行と段落にまとめ、正しい順序で読み上げなければなりません。\n"
    "三つ目の段落は少し長めです。新聞や雑誌の記事は二段や三段に組まれることが多く、左の段を上から下まで読んでから"
    "右の段へ移ります。題名は段をまたいで中央に置かれます。\n";

// Renders three copies of the text with the renderer's options.
RenderedPage render(const std::string& name, const std::string& options) {
    std::string text;
    for (int copy = 0; copy < 3; ++copy) text += kText;
    return renderPage("layout_pipeline_pages", name, text, options);
}

// Every character lies in a field, and the fields take the characters in
// the order the text reads.
void expectReadingOrderOfCharacters(const RenderedPage& page, const std::vector<const Fld*>& fields) {
    int previous = 0;
    for (std::size_t i = 0; i < page.chars.size(); ++i) {
        const int field = fieldOf(page.chars[i], fields);
        ASSERT_GE(field, 0) << "character " << i << " lies in no field";
        ASSERT_GE(field, previous) << "character " << i << " is read before the one ahead of it";
        previous = field;
    }
}

class DriverPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_F(DriverPageTest, titleThenLeftColumnThenRightColumnAtEveryResolution) {
    std::size_t fieldCount = 0;
    for (const int dpi : {200, 300, 400}) {
        SCOPED_TRACE(dpi);
        const RenderedPage page =
            render("columns_" + std::to_string(dpi), "--title --columns 2 --dpi " + std::to_string(dpi));
        ASSERT_FALSE(page.chars.empty());
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
        ASSERT_EQ(laidOut.layout({}), 1);
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        expectReadingOrderOfCharacters(page, fields);
        // The title first, then fields left of the page's middle, then right of it.
        const int middle = laidOut.image().width / 2;
        ASSERT_GE(fields.size(), 3u);
        EXPECT_LT(fields[0]->left, middle);
        EXPECT_GT(fields[0]->right, middle);
        EXPECT_LT(fields[1]->right, middle);
        EXPECT_GT(fields.back()->left, middle);
        if (fieldCount == 0) fieldCount = fields.size();
        EXPECT_EQ(fields.size(), fieldCount) << "the same fields at every resolution";
    }
}

TEST_F(DriverPageTest, singleColumnParagraphsAreReadTopToBottom) {
    const RenderedPage page = render("single", "--columns 1");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    ASSERT_EQ(laidOut.layout({}), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    EXPECT_GE(fields.size(), 5u) << "paragraphs apart by a blank line are blocks of their own";
    expectReadingOrderOfCharacters(page, fields);
}

TEST_F(DriverPageTest, speckledPageIsLaidOut) {
    const RenderedPage page = render("speckled", "--columns 1 --speckle 0.002 --speckle-size 3px --seed 7");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    ASSERT_EQ(laidOut.layout({}), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    for (std::size_t i = 0; i < page.chars.size(); ++i) {
        EXPECT_GE(fieldOf(page.chars[i], fields), 0) << "character " << i << " lies in no field";
    }
}

// A vertical page whose direction the page decides comes out as vertical
// fields whose lines are the rendered columns, right to left, each character
// in its own column.
TEST_F(DriverPageTest, verticalPageIsReadColumnByColumn) {
    const RenderedPage page = renderPage("layout_pipeline_pages", "vertical", kText, "--kind vertical");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.direction = 4;  // the page decides
    ASSERT_EQ(laidOut.layout(options), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    ASSERT_FALSE(fields.empty());
    std::vector<const FldLine*> lines;
    for (const Fld* f : fields) {
        EXPECT_EQ(f->attr.direction, 1) << "vertical fields";
        for (const FldLine* l = f->lines->next; l != f->lines; l = l->next) lines.push_back(l);
    }
    // Each rendered column is one line, and the lines come in the text's order.
    const auto lineOf = [&](const CharBox& c) {
        const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (x >= lines[i]->left && x <= lines[i]->right && y >= lines[i]->top && y <= lines[i]->bottom)
                return static_cast<int>(i);
        return -1;
    };
    int previousLine = 0, previousColumn = 0;
    for (std::size_t i = 0; i < page.chars.size(); ++i) {
        const int line = lineOf(page.chars[i]);
        ASSERT_GE(line, 0) << "character " << i << " lies in no line";
        if (page.chars[i].line == previousColumn) {
            EXPECT_EQ(line, previousLine) << "character " << i << " leaves its column's line";
        } else {
            EXPECT_GT(line, previousLine) << "column " << page.chars[i].line << " is read too early";
        }
        previousLine = line;
        previousColumn = page.chars[i].line;
    }
}

// A ruled table laid out with the page's ruled lines is one table field whose
// cells hold the text of their own rendered cells; laid out without them its
// grid is erased, so that its text is still read rather than lost with the
// grid as a picture.
TEST_F(DriverPageTest, ruledTableTextIsLaidOutWithOrWithoutTheRuledLines) {
    const RenderedPage page = renderPage("layout_pipeline_pages", "table",
                                         "品名\t数量\t単価\nりんご\t12\t150\nみかん\t30\t40\n", "--kind table");
    ASSERT_FALSE(page.chars.empty());
    for (const bool ruledLines : {false, true}) {
        SCOPED_TRACE(ruledLines);
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
        probe_layout::PageOptions options;
        options.direction = 4;
        options.ruledLines = ruledLines;
        ASSERT_EQ(laidOut.layout(options), 1);
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        if (!ruledLines) {
            for (std::size_t i = 0; i < page.chars.size(); ++i) {
                EXPECT_GE(fieldOf(page.chars[i], fields), 0) << "character " << i << " lies in no text field";
            }
            continue;
        }
        ASSERT_EQ(fields.size(), 1u);
        const Fld& table = *fields[0];
        ASSERT_EQ(table.attr.classCode, kClassGroup);
        ASSERT_NE(table.cells, nullptr);
        std::vector<const Fld*> cells;
        for (const Fld* c = table.cells->next; c != table.cells; c = c->next) cells.push_back(c);
        for (std::size_t i = 0; i < page.chars.size(); ++i) {
            const int cell = fieldOf(page.chars[i], cells);
            ASSERT_GE(cell, 0) << "character " << i << " lies in no cell";
            EXPECT_EQ(cells[cell]->order, page.chars[i].row + 1);
            EXPECT_EQ(cells[cell]->column, page.chars[i].col + 1);
        }
    }
}

// Underlined English lines: the underlines go, and every character comes
// back whole in the fields (no box swallows an underline or loses a descender).
TEST_F(DriverPageTest, underlinesAreRemovedWithTheUnderlinedCharactersWhole) {
    const RenderedPage page = renderPage("layout_pipeline_pages", "underlined",
                                         "Quick brown foxes jump over lazy dogs; a typing game is going.\n"
                                         "Every second line of this page is underlined, as a reader would mark "
                                         "the passages that matter, and the layout must not lose a glyph.\n",
                                         "--kind english --underline 2");
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.language = 1;
    options.ruledLines = true;
    options.removeUnderlines = true;
    ASSERT_EQ(laidOut.layout(options), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
    int widest = 0;
    for (const CharBox& c : page.chars) widest = std::max(widest, c.right - c.left + 1);
    for (std::size_t i = 0; i < page.chars.size(); ++i)
        EXPECT_GE(fieldOf(page.chars[i], fields), 0) << "character " << i << " lies in no text field";
    for (const Fld* f : fields) {
        for (const FldLine* l = f->lines ? f->lines->next : nullptr; l && l != f->lines; l = l->next) {
            for (const Recg* r = l->text ? l->text->next : nullptr; r && r != l->text; r = r->next)
                EXPECT_LE(r->right - r->left + 1, 3 * widest) << "a box at " << r->left << ',' << r->top
                                                               << " holds an underline";
        }
    }
    EXPECT_NE(laidOut.result().erasedLines, nullptr) << "the underlines were cut out of the text";
}

// Underlined words of two characters, alone and in lines: an underline
// shorter than three characters stays out of the text lines, with or without
// the caller's underline removal (taken in, it joins the characters over it
// into one, and the reading loses all but one of them).
TEST_F(DriverPageTest, shortUnderlinesStayOutOfTheTextLines) {
    const RenderedPage page = renderPage("layout_pipeline_pages", "underlined_words",
                                         "以上\n注意\nこの条件を満たす場合は以上のとおりとする。\n備考\n以上\n",
                                         "--underline 1");
    ASSERT_FALSE(page.chars.empty());
    // The rendered rules: direction, style, left, top, right, bottom.
    std::vector<CharBox> underlines;
    std::ifstream rules(page.tiff.substr(0, page.tiff.size() - 4) + ".lines.tsv");
    std::string row;
    std::getline(rules, row);  // header
    while (std::getline(rules, row)) {
        std::istringstream fields(row);
        std::string direction, style;
        CharBox rule{};
        fields >> direction >> style >> rule.left >> rule.top >> rule.right >> rule.bottom;
        underlines.push_back(rule);
    }
    ASSERT_EQ(underlines.size(), 5u);
    for (const bool removeUnderlines : {false, true}) {
        SCOPED_TRACE(removeUnderlines);
        probe_layout::LaidOutPage laidOut;
        ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
        probe_layout::PageOptions options;
        options.direction = 4;  // the page decides, as the program asks
        options.ruledLines = removeUnderlines;
        options.removeUnderlines = removeUnderlines;
        ASSERT_EQ(laidOut.layout(options), 1);
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        for (std::size_t i = 0; i < page.chars.size(); ++i)
            EXPECT_GE(fieldOf(page.chars[i], fields), 0) << "character " << i << " lies in no text field";
        for (const Fld* f : fields) {
            for (const FldLine* l = f->lines ? f->lines->next : nullptr; l && l != f->lines; l = l->next) {
                for (const CharBox& u : underlines)
                    EXPECT_FALSE(l->left <= u.right && u.left <= l->right && l->top <= u.bottom && u.top <= l->bottom)
                        << "the line at " << l->left << ',' << l->top << " takes in the underline at " << u.left
                        << ',' << u.top;
            }
        }
    }
}

}  // namespace
