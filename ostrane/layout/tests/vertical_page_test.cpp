// The vertical pipeline on rendered vertical pages with exact character
// boxes: one line per rendered column and no line across two columns, tier
// separators in the white between tiers, one field per paragraph of a tier
// (and one for the heading), and the text's reading order: tiers top to
// bottom, columns right to left.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fld.h"
#include "fld_line.h"
#include "layout/driver/hpipeline_trace.h"
#include "layout/layout_context.h"
#include "layout_page.h"
#include "records/outline.h"
#include "rendered_page.h"

namespace {

// A title and eight paragraphs, enough to fill the columns of four tiers of
// an A5 page. As a heading the title runs down through both tiers of the
// page that has one. Its characters are whole components: at heading size
// the side-by-side parts of a character such as 川 stay lines of their own.
constexpr const char* kText =
    "春の日の東の空を見る人の日記\n"
    "　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。\n"
    "　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n"
    "　遠くで電車の音が聞こえる。ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n"
    "　川の水は澄んでいて、小さな魚が群れになって泳いでいた。橋の上から眺めると、光が水面で細かく揺れている。\n"
    "　昼には町の食堂に入り、焼き魚と味噌汁の定食を頼んだ。店の主人は昔の町の話を聞かせてくれた。\n"
    "　午後は図書館で古い新聞を読んだ。縦書きの記事が何段にも組まれ、見出しが段をまたいで大きく置かれている。\n"
    "　帰り道、夕焼けが西の空を赤く染めた。妹は明日も同じ道を歩きたいと言い、私は笑ってうなずいた。\n"
    "　夜になると、窓の外で虫が鳴きはじめた。静かな部屋で、今日一日のことを日記に書きとめた。\n";

struct Rect {
    int left, top, right, bottom;
};

// The tier separators as the pipeline leaves them after it placed them.
std::vector<Rect> tierSeparators;

void keepTierSeparators(void*, const char* step, int, const ostrane::LayoutContext& context) {
    if (std::string(step) != "addTierSeparators") return;
    const Outline* list = context.outlineLists[ostrane::kHorzWhiteSpaceList];
    if (list == nullptr) return;
    for (const Outline* s = list->next; s != list; s = s->next) {
        tierSeparators.push_back({s->left, s->top, s->right, s->bottom});
    }
}

// The rendered page loaded and laid out as vertical writing.
void layOutVertically(const RenderedPage& page, probe_layout::LaidOutPage& laidOut) {
    ASSERT_FALSE(page.chars.empty());
    ASSERT_TRUE(laidOut.load(page.tiff, {})) << laidOut.error();
    probe_layout::PageOptions options;
    options.direction = 1;
    ASSERT_EQ(laidOut.layout(options), 1);
}

struct Case {
    const char* name;
    int dpi;
    int tiers;
    std::string options;  // besides --kind vertical --dpi --tiers
    bool heading;         // the first rendered line is a heading column
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class VerticalPageTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { probe_layout::initLayoutParameters(); }
    void SetUp() override {
        tierSeparators.clear();
        ostrane::layoutTraceParams = {keepTierSeparators, nullptr};
    }
    void TearDown() override { ostrane::layoutTraceParams = {}; }
};

// The paragraph of every rendered column: a column opening with an
// ideographic space starts one, and so does the heading.
std::vector<int> paragraphsOf(const RenderedPage& page) {
    std::string path = page.tiff;
    path.replace(path.size() - 4, 4, ".txt");
    std::ifstream text(path);
    std::vector<int> paragraphs;
    int paragraph = -1;
    for (std::string column; std::getline(text, column);) {
        if (paragraph < 0 || column.rfind("\u3000", 0) == 0) ++paragraph;
        paragraphs.push_back(paragraph);
    }
    return paragraphs;
}

// Where a character's centre lies: the field and the line of the field.
std::pair<int, int> placeOf(const CharBox& c, const std::vector<const Fld*>& fields) {
    const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f]->lines == nullptr) continue;
        int index = 0;
        for (const FldLine* l = fields[f]->lines->next; l != fields[f]->lines; l = l->next, ++index) {
            if (x >= l->left && x <= l->right && y >= l->top && y <= l->bottom) return {static_cast<int>(f), index};
        }
    }
    return {-1, -1};
}

TEST_P(VerticalPageTest, columnsTiersAndBlocksFollowThePage) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    const Case& c = GetParam();
    const RenderedPage page =
        renderPage("layout_vertical_pages", c.name, kText,
                   "--kind vertical --dpi " + std::to_string(c.dpi) + " --tiers " + std::to_string(c.tiers) + " " +
                       c.options);
    probe_layout::LaidOutPage laidOut;
    ASSERT_NO_FATAL_FAILURE(layOutVertically(page, laidOut));
    const std::vector<const Fld*> fields = fieldsOf(laidOut.result());

    // The rendered columns of each tier, and their characters' places.
    std::map<int, std::pair<int, int>> lineOfColumn;  // rendered line -> (field, line)
    for (const CharBox& ch : page.chars) {
        if (ch.line < 0) continue;  // ruby: not part of the text
        const std::pair<int, int> place = placeOf(ch, fields);
        ASSERT_GE(place.first, 0) << "a character of column " << ch.line << " lies in no line";
        const auto [it, added] = lineOfColumn.emplace(ch.line, place);
        EXPECT_EQ(it->second, place) << "column " << ch.line << " is split over two lines";
    }
    // No line takes two columns.
    std::map<std::pair<int, int>, int> columnOfLine;
    for (const auto& [column, place] : lineOfColumn) {
        const auto [it, added] = columnOfLine.emplace(place, column);
        EXPECT_TRUE(added) << "columns " << it->second << " and " << column << " share a line";
    }
    // Reading order: each column is read after the one before it.
    std::pair<int, int> previous{-1, -1};
    for (const auto& [column, place] : lineOfColumn) {
        EXPECT_GT(place, previous) << "column " << column << " is read too early";
        previous = place;
    }
    // Tiers: the columns' vertical extents fall into bands; a field holds one band only.
    struct Extent {
        int top = 1 << 30, bottom = -1;
    };
    std::map<int, Extent> columnExtent;
    for (const CharBox& ch : page.chars) {
        if (ch.line < 0) continue;
        Extent& e = columnExtent[ch.line];
        e.top = std::min(e.top, ch.top);
        e.bottom = std::max(e.bottom, ch.bottom);
    }
    std::vector<Extent> tiers;
    for (const auto& [column, e] : columnExtent) {
        if (c.heading && column == 0) continue;
        if (tiers.empty() || e.top > tiers.back().bottom) {
            tiers.push_back(e);
        } else {
            tiers.back().top = std::min(tiers.back().top, e.top);
            tiers.back().bottom = std::max(tiers.back().bottom, e.bottom);
        }
    }
    EXPECT_EQ(static_cast<int>(tiers.size()), c.tiers) << "the text fills every tier";
    // Blocks: one field per paragraph within a tier (a paragraph going on in
    // the next tier is a field there too), the heading one of its own.
    const std::vector<int> paragraphOfColumn = paragraphsOf(page);
    std::map<std::pair<int, int>, int> fieldOfPart;  // (paragraph, tier) -> field
    std::map<int, std::pair<int, int>> partOfField;
    for (const auto& [column, place] : lineOfColumn) {
        int tier = -1;
        for (std::size_t t = 0; t < tiers.size(); ++t) {
            if (columnExtent[column].top >= tiers[t].top && columnExtent[column].bottom <= tiers[t].bottom) {
                tier = static_cast<int>(t);
            }
        }
        const std::pair<int, int> part{paragraphOfColumn.at(static_cast<std::size_t>(column)), tier};
        const auto [f, newPart] = fieldOfPart.emplace(part, place.first);
        EXPECT_EQ(f->second, place.first) << "column " << column << " leaves its paragraph's field";
        const auto [p, newField] = partOfField.emplace(place.first, part);
        EXPECT_EQ(p->second, part) << "field " << place.first << " holds two paragraphs or tiers";
    }
    // Tier separators: at least two between each pair of tiers, and none across a character.
    for (std::size_t t = 0; t + 1 < tiers.size(); ++t) {
        const auto between = std::count_if(tierSeparators.begin(), tierSeparators.end(), [&](const Rect& s) {
            return s.top > tiers[t].bottom && s.bottom < tiers[t + 1].top;
        });
        EXPECT_GE(between, 2) << "between tiers " << t << " and " << t + 1;
    }
    for (const Rect& s : tierSeparators) {
        for (const CharBox& ch : page.chars) {
            const bool crosses = s.left <= ch.right && ch.left <= s.right && s.top <= ch.bottom && ch.top <= s.bottom;
            EXPECT_FALSE(crosses) << "a tier separator at y " << s.top << " crosses a character";
        }
    }
}

const Case kCases[] = {
    {"one_tier_300", 300, 1, "--size 14", false},
    {"two_tiers_200", 200, 2, "--size 10.5", false},
    {"three_tiers_300", 300, 3, "--size 12", false},
    {"four_tiers_400", 400, 4, "--size 12", false},
    // A heading column over the tiers, ruby beside some words and a rule in the white between the tiers.
    {"heading_ruby_rule_300", 300, 2, "--size 10.5 --title --ruby --tier-rule --line-spacing 1.8", true},
};

INSTANTIATE_TEST_SUITE_P(RenderedPages, VerticalPageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Columns with a comma or full stop on the same row across the page: the
// blank under each row of punctuation is no break, and every column is one
// line read in its turn. The columns were cut at each such row and the
// pieces read row by row across the page; on a scanned page the blank under
// a comma comes out a little over a character height and the broken column
// was not joined again.
TEST(VerticalPunctuationRowsTest, ColumnsStayWholeUnderARowOfCommas) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    std::string text;
    for (int i = 0; i < 6; ++i) text += "春の朝、窓を開けると、風が入る。桜は満開で、花びらが舞う。\n";
    struct Row {
        const char* name;
        const char* options;
    } const rows[] = {
        {"commas_level_300", "--kind vertical --dpi 300"},
        {"commas_level_300_scan", "--kind vertical --dpi 300 --blur 0.6 --noise 5 --jpeg 70 --rotate 0.3"},
        {"commas_level_250_scan", "--kind vertical --dpi 250 --blur 0.9 --noise 5 --jpeg 70 --rotate 0.6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RenderedPage page = renderPage("layout_vertical_pages", row.name, text, row.options);
        probe_layout::LaidOutPage laidOut;
        ASSERT_NO_FATAL_FAILURE(layOutVertically(page, laidOut));
        const std::vector<const Fld*> fields = fieldsOf(laidOut.result());
        std::map<int, std::pair<int, int>> lineOfColumn;
        for (const CharBox& ch : page.chars) {
            const std::pair<int, int> place = placeOf(ch, fields);
            ASSERT_GE(place.first, 0) << "a character of column " << ch.line << " lies in no line";
            const auto [it, added] = lineOfColumn.emplace(ch.line, place);
            EXPECT_EQ(it->second, place) << "column " << ch.line << " is cut";
        }
        std::pair<int, int> previous{-1, -1};
        for (const auto& [column, place] : lineOfColumn) {
            EXPECT_GT(place, previous) << "column " << column << " is read too early";
            previous = place;
        }
    }
}

// The line of each rendered column is the one holding most of its
// characters' centres (on a turned page the boxes of neighbouring lines
// overlap, each wider than its line by the drift along it). Every character
// lies inside its column's line, no line holds two columns, and the
// columns are read in their order.
void expectColumnsWholeAndInOrder(const RenderedPage& page, const std::vector<const Fld*>& fields) {
    std::vector<std::pair<const FldLine*, std::pair<int, int>>> lines;  // line, (field, index)
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f]->lines == nullptr) continue;
        int index = 0;
        for (const FldLine* l = fields[f]->lines->next; l != fields[f]->lines; l = l->next, ++index) {
            lines.push_back({l, {static_cast<int>(f), index}});
        }
    }
    const auto holds = [](const FldLine& l, const CharBox& c) {
        const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
        return x >= l.left && x <= l.right && y >= l.top && y <= l.bottom;
    };
    std::map<int, std::map<std::size_t, int>> votes;  // rendered column -> line -> characters
    for (const CharBox& ch : page.chars) {
        for (std::size_t i = 0; i < lines.size(); ++i) votes[ch.line][i] += holds(*lines[i].first, ch) ? 1 : 0;
    }
    std::map<int, std::size_t> lineOfColumn;
    for (const auto& [column, counts] : votes) {
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_TRUE(most != counts.end() && most->second > 0) << "column " << column << " lies in no line";
        lineOfColumn[column] = most->first;
    }
    for (const CharBox& ch : page.chars) {
        EXPECT_TRUE(holds(*lines[lineOfColumn[ch.line]].first, ch))
            << "column " << ch.line << " is cut at (" << ch.left << ", " << ch.top << ")";
    }
    std::map<std::size_t, int> columnOfLine;
    std::pair<int, int> previous{-1, -1};
    for (const auto& [column, line] : lineOfColumn) {
        const auto [it, added] = columnOfLine.emplace(line, column);
        EXPECT_TRUE(added) << "columns " << it->second << " and " << column << " share a line";
        EXPECT_GT(lines[line].second, previous) << "column " << column << " is read too early";
        previous = lines[line].second;
    }
}

// A page turned by up to a degree, its columns set with a loose line pitch:
// over a long column the characters drift sideways by about the blank
// between two columns, so the box of one column reaches into its
// neighbour's. Each column stays one line, read in its turn; the columns
// were merged into one line across the page. Tight pitches are the control,
// but for the tight page turned a degree, whose drift is about a whole
// pitch: the title took the first column's lower part, and a comma inside
// the next column's box went to that column.
TEST(VerticalTurnedPageTest, LooselySetColumnsStayWholeAndInOrder) {
    ASSERT_FALSE(testEnv("VARNEL_BIN_DIR").empty() || testEnv("VARNEL_SOURCE_DIR").empty()) << "run through ctest";
    probe_layout::initLayoutParameters();
    const std::string text =
        "春の日の東の空を見る人の日記\n"
        "　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。\n"
        "　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n"
        "　遠くで電車の音が聞こえる。ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n";
    struct Row {
        const char* name;
        const char* options;
    } const rows[] = {
        {"turned_1_loose_300", "--dpi 300 --rotate 1 --line-spacing 1.3"},
        {"turned_half_loose_300", "--dpi 300 --rotate 0.5 --line-spacing 1.3"},
        {"turned_back_1_loose_300", "--dpi 300 --rotate -1 --line-spacing 1.3"},
        {"turned_1_loose_300_scan", "--dpi 300 --rotate 1 --line-spacing 1.3 --blur 0.6 --noise 5 --jpeg 70"},
        {"turned_1_loose_250_scan", "--dpi 250 --rotate 1 --line-spacing 1.3 --blur 0.9 --noise 5 --jpeg 70"},
        {"level_tight_300", "--dpi 300 --line-spacing 1.0"},
        {"turned_back_half_tight_300", "--dpi 300 --rotate -0.5 --line-spacing 1.0"},
        {"turned_1_tight_300", "--dpi 300 --rotate 1 --line-spacing 1.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RenderedPage page =
            renderPage("layout_vertical_pages", row.name, text, std::string("--kind vertical ") + row.options);
        probe_layout::LaidOutPage laidOut;
        ASSERT_NO_FATAL_FAILURE(layOutVertically(page, laidOut));
        expectColumnsWholeAndInOrder(page, fieldsOf(laidOut.result()));
    }
}

}  // namespace
