// Rendered pages whose blur joins a rule to the characters along it: every
// character stays in a text line, as a box of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout_page.h"
#include "recg.h"
#include "rendered_page.h"

namespace {

// Lines that fit the page's width: a rule under a wrapped paragraph's last two
// characters is too short to be told from two characters' joined bottom strokes.
constexpr const char* kText =
    "この文書は文字認識の試験のための見本です。\n"
    "明日の天気は晴れのち曇りになる見込みです。\n"
    "表や縦書きの頁も同じ道具で作れます。\n";

// A box wider (taller, in a column) than this many characters holds more than one.
constexpr int kMostCharsInABox = 2;

struct PageCase {
    const char* name;
    const char* options;
    bool vertical;
};

class TouchingRulesPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

TEST_F(TouchingRulesPageTest, charactersTouchingARuleStayCharacters) {
    const PageCase cases[] = {
        {"underlined_blurred", "--underline 1 --dpi 200 --blur 0.8 --noise 8 --seed 3", false},
        {"side_lined_blurred", "--kind vertical --touching-rule --dpi 200 --blur 0.8 --noise 8 --seed 3", true},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedPage page = renderPage("layout_touching_rule_pages", c.name, kText, c.options);
        ASSERT_FALSE(page.chars.empty());
        int largest = 0;
        for (const CharBox& b : page.chars)
            largest = std::max(largest, c.vertical ? b.bottom - b.top + 1 : b.right - b.left + 1);
        probe_layout::LaidOutPage laidOut;
        // The blurred gray page, binarised as a scan is.
        const std::string png = page.tiff.substr(0, page.tiff.size() - 4) + ".png";
        ASSERT_TRUE(laidOut.load(png, {})) << laidOut.error();
        probe_layout::PageOptions options;
        options.direction = 4;  // the page decides, as the program asks
        ASSERT_EQ(laidOut.layout(options), 1);
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        for (std::size_t i = 0; i < page.chars.size(); ++i)
            EXPECT_GE(fieldOf(page.chars[i], fields), 0) << "character " << i << " lies in no text line";
        for (const Fld* f : fields) {
            for (const FldLine* l = f->lines ? f->lines->next : nullptr; l && l != f->lines; l = l->next) {
                for (const Recg* r = l->text ? l->text->next : nullptr; r && r != l->text; r = r->next) {
                    const int along = c.vertical ? r->bottom - r->top + 1 : r->right - r->left + 1;
                    EXPECT_LE(along, kMostCharsInABox * largest)
                        << "the box at " << r->left << ',' << r->top << " takes in several characters";
                }
            }
        }
    }
}

}  // namespace
