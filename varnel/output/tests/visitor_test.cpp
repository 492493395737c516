// The result visitor and the HTML writers' own rules: colours, escapes,
// text that matches no area.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/save_formats.h"
#include "document/page_results.h"  // for COcrResultParserBase, ReadPageResult
#include "output/html_writers.h"
#include "output/result_picture_helper.h"
#include "output/tests/save_fixture.h"

namespace varnel::writers::testing {
namespace {

TEST(QuantizeColorTest, ComponentsGoUpToTheNextSixteenth) {
    const struct {
        int value, expected;
    } rows[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {240, 240}, {241, 255}, {250, 255}};
    for (const auto& row : rows) EXPECT_EQ(QuantizeColor(row.value), row.expected) << row.value;
}

TEST_F(SavedPagesTest, LayoutXhtmlColoursTextAndEscapesQuotes) {
    addFixturePage("scan.tif");
    host.options.rtfLayout = 1;
    PageSelection list = allPages();
    const std::string path = out("styled.htm");
    ASSERT_EQ(commands.SaveByFormat(path, document::kKindXhtml, list, false, 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("<font color=\"#ff0000\">" + sjis("日本語") + "</font>"), std::string::npos);
    EXPECT_NE(text.find("y&quot;z"), std::string::npos);
    EXPECT_EQ(text.find("ABC,D<font"), std::string::npos) << "black text opens no font element";
    EXPECT_NE(text.find("<title>scan.tif</title>"), std::string::npos) << "one page: its name is the title";
    // 1000 page pixels at 200 dpi are 600 document pixels at 120.
    EXPECT_NE(text.find("width:600px;height:480px;"), std::string::npos);
}

// Text whose letters lie outside every area of the page is still written,
// after the areas, as a paragraph of its own: a save never loses text.
TEST_F(SavedPagesTest, TextOutsideEveryAreaIsWrittenAfterTheAreas) {
    ResultBuilder r;
    r.line("in", 120, 110, 30);
    r.areaEnd(1);
    r.line("out", 600, 700, 30);  // below the only area
    r.areaEnd(2);
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 500, 200);
    addPageWithResult("p.tif", r, list);
    PageSelection selection = allPages();
    const std::string path = out("paragraphs.htm");
    ASSERT_EQ(commands.SaveByFormat(path, document::kKindXhtml, selection, false, 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("<p><font size=\"5\">\r\nin</font></p>"), std::string::npos) << text;
    const std::size_t inside = text.find("\r\nin</font></p>");
    const std::size_t outside = text.find("\r\nout</font></p>");
    ASSERT_NE(outside, std::string::npos) << "placed text outside its area is written\n" << text;
    EXPECT_LT(inside, outside) << text;
}

TEST_F(SavedPagesTest, TypedTextWithoutRectanglesIsPlacedInItsAreaAndCell) {
    // Text typed in the text view has no rectangles: it is placed by estimate
    // inside its area and its cell instead of falling out of the layout: the
    // area's corner at 60, 60 of the 600 x 480 document pixels of the page.
    ResultBuilder r;
    for (char c : std::string("typed")) r.control(static_cast<std::uint8_t>(c));
    r.control(kTextLineBoundary);
    r.areaEnd(1);
    r.control('q');
    r.control(kTextLineBoundary);
    r.areaEnd(2, 1, 1);
    Fld* list = fields.list();
    fields.add(list, 'd', 100, 100, 500, 200);
    Fld& table = fields.add(list, 'f', 100, 300, 500, 400);
    fields.cell(table, 1, 1, 100, 300, 400, 100);
    addPageWithResult("typed.tif", r, list);
    host.options.rtfLayout = 1;
    PageSelection selection = allPages();
    const std::string path = out("typed.htm");
    ASSERT_EQ(commands.SaveByFormat(path, document::kKindXhtml, selection, false, 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("left:10.0000%;top:12.5000%;writing-mode:lr-tb;\">\r\ntyped</span>"), std::string::npos) << text;
    EXPECT_NE(text.find(">q</span></td>"), std::string::npos) << text;
}

// The page result reads each area in its own code page: the page's
// Japanese, the Chinese and Korean of the areas' languages, and the Latin-
// script engines' Western bytes; every unit of text has its colour and the
// box of its character.
TEST_F(SavedPagesTest, EachAreaOfThePageResultIsReadInItsOwnCodePage) {
    addMultilingualPage();
    std::string textPath, tablePath;
    textPages.GetTextFilePath(textPath, 1);
    textPages.GetTableFilePath(tablePath, 1);
    document::PageResult result;
    ASSERT_TRUE(document::ReadPageResult(textPath, tablePath, {}, result));
    const struct {
        int kind, charset, size;
    } rows[] = {{document::kItemText, document::kCharsetJapanese, 40},
                {document::kItemText, document::kCharsetSimplifiedChinese, 40},
                {document::kItemText, document::kCharsetKorean, 40},
                {document::kItemLatinText, document::kCharsetJapanese, 30}};
    ASSERT_EQ(result.items.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const document::OcrResultItem& item = result.items[i];
        EXPECT_EQ(item.text, kMultilingualTexts[i]);
        EXPECT_EQ(item.kind, rows[i].kind);
        EXPECT_EQ(item.charset, rows[i].charset);
        ASSERT_EQ(item.colors.size(), item.text.size());
        ASSERT_EQ(item.charBoxes.size(), item.text.size());
        const TextRect& last = item.charBoxes.back();
        const int left = 110 + rows[i].size * static_cast<int>(item.text.size() - 1);
        EXPECT_EQ(std::vector<int>({last.left, last.right}), std::vector<int>({left, left + rows[i].size - 2}));
    }
}

// The page's own character sets decide how records without an area
// language are read: a Chinese or Korean page wholly in its set, other pages
// double bytes in the second font's set and the Latin-script engines' bytes
// in the third's; a page whose pairs are no characters of its set holds
// Western bytes; a byte no set has keeps its value.
TEST(PageResultCharsetTest, RecordsAreReadInThePagesOwnSets) {
    const auto pair = [](const std::string& bytes, std::int16_t rect = 1) {
        TextChar r{};
        r.leadByte = static_cast<std::uint8_t>(bytes[0]);
        r.codeByte = static_cast<std::uint8_t>(bytes[1]);
        r.rectIndex = rect;
        return r;
    };
    const auto single = [](char byte, std::int16_t rect = 1) {
        TextChar r{};
        r.codeByte = static_cast<std::uint8_t>(byte);
        r.rectIndex = rect;
        return r;
    };
    const std::string han = inCodePage("CP949", "한"), guk = inCodePage("CP949", "국");
    const std::string zhong = inCodePage("CP936", "中"), ni = sjis("日");
    const struct {
        const char* name;
        std::int16_t sets[3];
        std::vector<TextChar> records;
        std::u16string text;
    } rows[] = {
        {"a Korean page", {129, 129, 0}, {pair(han), pair(guk), single('a')}, u"한국a"},
        {"a Chinese page", {134, 134, 0}, {pair(zhong)}, u"中"},
        {"a Japanese page with a Latin-script letter", {128, 128, 0}, {pair(ni), single('\xE9', -1)}, u"日é"},
        {"a page of Western bytes", {128, 128, 0}, {pair("\xE9,"), pair("\xE9t"), single('\xE9')}, u"é,été"},
        {"a byte no set has", {128, 128, 0}, {pair(ni), single('\x81', -1)}, u"日\x0081"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        document::TextPageHeader header{};
        for (int i = 0; i < 3; ++i) header.fonts[i].charset = row.sets[i];
        std::vector<TextChar> records = row.records;
        TextChar end{};
        end.codeByte = kTextAreaEnd;
        end.areaNo = 1;
        records.push_back(end);
        const std::vector<TextRect> rects{{0, 0, 0, 0}, {10, 10, 40, 40}};
        const std::vector<document::TextBlock> blocks = document::ReadTextBlocks(header, records, rects);
        ASSERT_EQ(blocks.size(), 1u);
        std::u16string text;
        for (const auto& line : blocks[0].lines)
            for (const document::ResultChar& c : line) text += c.text;
        EXPECT_EQ(text, row.text);
    }
}

// A page without its text file, or without its area file, gives no result
// rather than a partial one.
TEST_F(SavedPagesTest, APageResultNeedsTheTextAndTheAreaFile) {
    addMultilingualPage();
    std::string textPath, tablePath, areaPath;
    textPages.GetTextFilePath(textPath, 1);
    textPages.GetTableFilePath(tablePath, 1);
    textPages.GetAreaFilePath(areaPath, 1);
    document::PageResult result;
    EXPECT_FALSE(document::ReadPageResult(textPath + ".missing", tablePath, {}, result));
    EXPECT_TRUE(result.items.empty());
    std::filesystem::remove(areaPath);
    EXPECT_FALSE(document::ReadPageResult(textPath, tablePath, {}, result));
    EXPECT_TRUE(result.items.empty() && result.charRects.empty());
}

// A page with horizontal, vertical and Latin-script text areas and four
// separators: one under 20 pixels wide, one 20 wide and under 20 high, one
// at least 20 by 20 and one whose kind value is out of the ruled lines'.
class ItemKindsTest : public SavedPagesTest {
protected:
    void SetUp() override {
        Fld* list = fields.list();
        fields.add(list, 'd', 100, 100, 500, 160);
        fields.add(list, 'd', 600, 100, 660, 400);
        fields.add(list, 'd', 100, 200, 500, 260);
        ResultBuilder r;
        r.line("横書き", 110, 110, 40);
        r.areaEnd(1);
        const std::string vertical = sjis("縦書");
        for (std::size_t i = 0; i < vertical.size(); i += 2) {
            const int top = 110 + static_cast<int>(i / 2) * 50;
            r.character(vertical.substr(i, 2), {605, top, 655, top + 48});
        }
        r.control(kTextLineBoundary);
        r.areaEnd(2, 0, 0, true);
        const std::size_t latin = r.records.size();
        r.line("Latin", 110, 210, 30);
        // The engines for Latin-script languages number their rectangles negatively.
        for (std::size_t i = latin; i < r.records.size(); ++i) r.records[i].rectIndex = -r.records[i].rectIndex;
        r.areaEnd(3);
        engine.separators = {{100, 600, 119, 700, 0x0000FF, 1},
                             {200, 600, 220, 619, 0, 1},
                             {500, 600, 520, 620, 0, 1},
                             {700, 600, 900, 610, 0, kOutOfRangeKind}};
        addPageWithResult("kinds.tif", r, list);
    }
    static constexpr std::int32_t kOutOfRangeKind = 150;
};

// The visitor gives each area the kind its writing gives it and each
// separator the kind its shape gives it, with its kind value as the style
// of all four sides and its colour; a separator of another kind value is
// no line.
TEST_F(ItemKindsTest, AreasAndSeparatorsGetTheirKinds) {
    std::string textPath, tablePath;
    textPages.GetTextFilePath(textPath, 1);
    textPages.GetTableFilePath(tablePath, 1);
    document::COcrResultParserBase result;
    result.setWithLines(true);
    ASSERT_GT(result.ParsePage(textPath, tablePath), 0);
    std::map<int, int> areaKinds;
    std::vector<std::pair<int, TextRect>> lines;
    for (const document::OcrResultItem& item : result.items()) {
        if (item.kind >= document::kItemHorizontalLine) {
            lines.push_back({item.kind, item.areaRect});
            EXPECT_EQ(std::vector<int>(std::begin(item.borderStyle), std::end(item.borderStyle)),
                      (std::vector<int>{1, 1, 1, 1}));
            ASSERT_EQ(item.colors.size(), 1u);
            EXPECT_EQ(item.colors[0], item.areaRect.left == 100 ? 0x0000FF : 0);
        } else if (item.hasText) {
            areaKinds[item.areaNumber] = item.kind;
        }
    }
    EXPECT_EQ(areaKinds, (std::map<int, int>{{1, document::kItemText}, {2, document::kItemVerticalText},
                                             {3, document::kItemLatinText}}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first, document::kItemVerticalLine) << "19 pixels wide";
    EXPECT_EQ(lines[1].first, document::kItemHorizontalLine) << "20 wide, 19 high";
    EXPECT_EQ(lines[2].first, document::kItemOtherSeparator) << "20 by 20";
}

// The layout XHTML writes the vertical area top to bottom, the Latin area
// as text, and the horizontal and vertical ruled lines as rules of their
// size (page pixels at 200 dpi are document pixels at 120) placed in shares
// of the 600 x 480 page (60, 360 and 120, 360 pixels), not the other
// separator; an XML parser reads the file (after Python decodes its
// declared encoding, which the parser itself does not know).
TEST_F(ItemKindsTest, LayoutXhtmlWritesVerticalTextAndRuledLines) {
    host.options.rtfLayout = 1;
    host.options.ruledLines = 1;
    PageSelection list = allPages();
    const std::string path = out("kinds.htm");
    ASSERT_EQ(commands.SaveByFormat(path, document::kKindXhtml, list, false, 0), 1);
    int status = 0;
    const std::string read = run(
        "/usr/bin/python3 -c 'import re, sys, xml.etree.ElementTree as E\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "code = re.search(rb\"encoding=.([-A-Za-z0-9_]+)\", data).group(1).decode()\n"
        "root = E.fromstring(re.sub(r\"^<\\?xml[^>]*\\?>\", \"\", data.decode(code)))\n"
        "for e in root.iter():\n"
        "    tag = e.tag.split(\"}\")[-1]\n"
        "    style = e.get(\"style\") or \"\"\n"
        "    if tag == \"hr\" and \"position\" in style: print(\"rule\", style)\n"
        "    if tag == \"span\" and \"tb-rl\" in style: print(\"vertical\", \"\".join(e.itertext()).strip())\n"
        "    if tag == \"span\" and \"lr-tb\" in style: print(\"horizontal\", \"\".join(e.itertext()).strip())' '" +
            path + "' 2>&1",
        status);
    ASSERT_EQ(status, 0) << read;
    EXPECT_NE(read.find("vertical 縦書\n"), std::string::npos) << read;
    EXPECT_NE(read.find("horizontal 横書き\n"), std::string::npos) << read;
    EXPECT_NE(read.find("horizontal Latin\n"), std::string::npos) << read;
    EXPECT_NE(read.find("rule position:absolute;left:10.0000%;top:75.0000%;width:1px;height:60px;color:#ff0000;"
                        "writing-mode:tb-rl;\n"),
              std::string::npos)
        << read;
    EXPECT_NE(read.find("rule position:absolute;left:20.0000%;top:75.0000%;width:12px;height:1px;color:#000000;\n"),
              std::string::npos)
        << read;
    int rules = 0;
    for (std::size_t at = read.find("rule "); at != std::string::npos; at = read.find("rule ", at + 1)) ++rules;
    EXPECT_EQ(rules, 2) << "the other separator and the out-of-range one draw nothing\n" << read;
}

}  // namespace
}  // namespace varnel::writers::testing

namespace varnel::document {
namespace {

TEST(ResultPictureHelperTest, PictureResolutionFollowsThePageAndNamesCountOn) {
    const struct {
        const char* name;
        int wanted, page, expectedDpi;
        double expectedScale;
    } rows[] = {
        {"below screen resolution: 72", 50, 400, 72, 0.18},
        {"above the page's: the page's", 600, 300, 300, 1.0},
        {"between: the wanted one", 150, 300, 150, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        COcrResultImageHelper helper;
        helper.SetPageImage("page.tif", 100, 100, row.page, 0, 0, row.wanted, 75);
        EXPECT_EQ(helper.pictureDpi(), row.expectedDpi);
        EXPECT_DOUBLE_EQ(helper.pictureScale(), row.expectedScale);
    }
    COcrResultImageHelper helper;
    std::string path, name;
    helper.MakeImageFileName("/out/report.htm", path, &name);
    EXPECT_EQ(path, "/out/report001.jpg");
    EXPECT_EQ(name, "report001.jpg");
    helper.SetPageImage("next.tif", 100, 100, 300, 0, 0, 300, 75);  // a new page does not reset the counter
    helper.MakeImageFileName("/out/report.htm", path, nullptr);
    EXPECT_EQ(path, "/out/report002.jpg");
}

}  // namespace
}  // namespace varnel::document
