// The result visitor and the HTML writers' own rules: colours, escapes,
// text that matches no area.
#include <gtest/gtest.h>

#include "base/save_formats.h"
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
    ASSERT_EQ(saves.SaveByFormat(path, document::kKindXhtml, list, false, 0), 1);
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
    ASSERT_EQ(saves.SaveByFormat(path, document::kKindXhtml, selection, false, 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("<p><font size=\"5\">\r\nin</font></p>"), std::string::npos) << text;
    const std::size_t inside = text.find("\r\nin</font></p>");
    const std::size_t outside = text.find("\r\nout</font></p>");
    ASSERT_NE(outside, std::string::npos) << "placed text outside its area is written\n" << text;
    EXPECT_LT(inside, outside) << text;
}

TEST_F(SavedPagesTest, TypedTextWithoutRectanglesIsPlacedInItsAreaAndCell) {
    // Text typed in the text view has no rectangles: it is placed by estimate
    // inside its area and its cell instead of falling out of the layout.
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
    ASSERT_EQ(saves.SaveByFormat(path, document::kKindXhtml, selection, false, 0), 1);
    const std::string text = readText(path);
    EXPECT_NE(text.find("left:60px;top:60px;writing-mode:lr-tb;\">\r\ntyped</span>"), std::string::npos) << text;
    EXPECT_NE(text.find(">q</span></td>"), std::string::npos) << text;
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
