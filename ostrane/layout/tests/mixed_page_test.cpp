// A page of vertical writing with a caption and a ruled table set across
// under it: the area is measured as vertical, the caption comes out as a
// horizontal field (or fields, read from its start) laid out by the
// horizontal pipeline, the table as one horizontal table field whose cells
// hold its text, the body as vertical fields, and the body is read before
// the band under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fld.h"
#include "fld_attr.h"
#include "fld_line.h"
#include "layout_page.h"
#include "rendered_page.h"

namespace {

constexpr const char* kText =
    "　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。\n"
    "　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n"
    "　遠くで電車の音が聞こえる。ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n"
    "表1　果物の値段\n"
    "品名\t数量\t単価\t金額\n"
    "りんご\t12\t150\t1,800\n"
    "みかん\t30\t40\t1,200\n"
    "合計\t\t\t3,000\n";

enum class Part { Body, Caption, Table };

struct Case {
    const char* name;
    std::string options;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MixedPageTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
};

// The line of the field that holds the character's centre, or null.
const FldLine* lineOf(const CharBox& c, const Fld& field) {
    const int x = (c.left + c.right) / 2;
    const int y = (c.top + c.bottom) / 2;
    for (const FldLine* l = field.lines->next; l != field.lines; l = l->next) {
        if (x >= l->left && x <= l->right && y >= l->top && y <= l->bottom) return l;
    }
    return nullptr;
}

// The table field with a cell that holds the character's centre, or -1;
// *cellOut is that cell.
int tableOf(const CharBox& c, const std::vector<const Fld*>& fields, const Fld** cellOut) {
    const int x = (c.left + c.right) / 2;
    const int y = (c.top + c.bottom) / 2;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Fld* cells = fields[i]->cells;
        if (cells == nullptr) continue;
        for (const Fld* cell = cells->next; cell != cells; cell = cell->next) {
            if (x >= cell->left && x <= cell->right && y >= cell->top && y <= cell->bottom) {
                *cellOut = cell;
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

TEST_P(MixedPageTest, eachPartIsReadInItsOwnDirectionAndInOrder) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    const Case& c = GetParam();
    const RenderedPage page = renderPage("layout_mixed_pages", c.name, kText, "--kind mixed " + c.options);
    ASSERT_FALSE(page.chars.empty());
    probe_layout::LaidOutPage laidOut;
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.direction = kDirectionByPage;
    options.ruledLines = true;
    ASSERT_EQ(laidOut.layout(options), 1);
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());

    // The caption is the last line outside the table; the body's columns come before it.
    int captionLine = -1;
    for (const CharBox& ch : page.chars) {
        if (ch.row < 0) captionLine = std::max(captionLine, ch.line);
    }
    const auto partOf = [&](const CharBox& ch) {
        return ch.row >= 0 ? Part::Table : ch.line == captionLine ? Part::Caption : Part::Body;
    };
    int lastBodyField = -1;
    int firstCaptionField = 1 << 30;
    int lastCaptionField = -1;
    int firstTableField = 1 << 30;
    for (const CharBox& ch : page.chars) {
        if (partOf(ch) == Part::Table) {
            const Fld* cell = nullptr;
            const int t = tableOf(ch, fields, &cell);
            ASSERT_GE(t, 0) << "a character of table row " << ch.row << " lies in no table cell";
            EXPECT_EQ(cell->attr.direction, kDirectionHorizontal) << "table row " << ch.row;
            firstTableField = std::min(firstTableField, t);
            continue;
        }
        const int f = fieldOf(ch, fields);
        ASSERT_GE(f, 0) << "a character of rendered line " << ch.line << " lies in no line";
        const Fld& field = *fields[static_cast<std::size_t>(f)];
        const FldLine* line = lineOf(ch, field);
        const int across = line->right - line->left;
        const int down = line->bottom - line->top;
        if (partOf(ch) == Part::Body) {
            EXPECT_EQ(field.attr.direction, kDirectionVertical) << "body column " << ch.line;
            EXPECT_GT(down, across) << "body column " << ch.line << " runs down";
            lastBodyField = std::max(lastBodyField, f);
        } else {
            EXPECT_EQ(field.attr.direction, kDirectionHorizontal) << "the caption";
            EXPECT_GT(across, down) << "the caption runs across";
            EXPECT_GE(f, lastCaptionField) << "the caption is read from its start";
            lastCaptionField = f;
            firstCaptionField = std::min(firstCaptionField, f);
        }
    }
    // The caption and the table share the band under the body; the order of
    // the table's cells is the table layout's, not this page's concern.
    EXPECT_LT(lastBodyField, std::min(firstCaptionField, firstTableField)) << "the body is read first";
}

const Case kCases[] = {
    {"a5_300", "--dpi 300 --size 10.5"},
    {"a4_300", "--page a4 --dpi 300 --size 10.5"},
    {"a5_400", "--dpi 400 --size 12"},
    // The first paragraph ends in a column of two characters whose full stop
    // stands level with the top of the first column.
    {"a4_400", "--page a4 --dpi 400 --size 12"},
};

INSTANTIATE_TEST_SUITE_P(RenderedPages, MixedPageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
