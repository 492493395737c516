// Ruled lines of rendered pages against the positions the renderer drew
// them at: every solid, double and underline line found once, in place and
// at its length; nothing found on pages of text alone; and characters that
// touch a line whole again once the line is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bezzolt.h"  // for BezzoltRuledLine
#include "idrava_file.h"
#include "idrava_image.h"
#include "layout/image/bitimage.h"  // for duplicateImage
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "records/ruled_line.h"
#include "records/status.h"
#include "testing/page_image_fixture.h"

namespace {

using namespace ostrane;

// Drawn and found positions agree to 2 pixels across, lengths to 1 percent.
constexpr int kPositionTolerance = 2;
constexpr double kLengthTolerance = 0.01;
// A character that touched a line keeps its box to a pixel.
constexpr int kCharTolerance = 1;

struct Truth {
    char direction;
    std::string style;
    int left, top, right, bottom;
};

struct CharTruth {
    int left, top, right, bottom;
};

struct Page {
    CPICT_INFO image{};
    std::vector<Truth> lines;
    std::vector<CharTruth> chars;
    ~Page() { ClearCPictInfo(&image); }
};

template <class Row>
std::vector<Row> readTable(const std::string& path, auto parse) {
    std::vector<Row> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        rows.push_back(parse(fields));
    }
    return rows;
}

void renderAndLoad(Page& page, const std::string& name, const std::string& options) {
    const page_fixture::RenderedPage rendered = page_fixture::renderPage(name, options);
    ASSERT_FALSE(rendered.tif.empty()) << options;
    std::vector<char> path(rendered.tif.begin(), rendered.tif.end());
    path.push_back('\0');
    page.image.fileName = path.data();
    ASSERT_EQ(LoadImageFileProc(&page.image, 0, 0), 1);
    page.image.fileName = nullptr;
    page.image.effectiveDpi = page.image.yDpi;
    const std::string stem = rendered.tif.substr(0, rendered.tif.size() - 4);
    page.lines = readTable<Truth>(stem + ".lines.tsv", [](std::istringstream& f) {
        Truth t{};
        f >> t.direction >> t.style >> t.left >> t.top >> t.right >> t.bottom;
        return t;
    });
    page.chars = readTable<CharTruth>(stem + ".boxes.tsv", [](std::istringstream& f) {
        std::string character;
        CharTruth c{};
        f >> character >> c.left >> c.top >> c.right >> c.bottom;
        return c;
    });
}

struct OwnedSet {
    RuledLineSet set{};
    ~OwnedSet() {
        freeRuledLineList(&set.horizontal);
        freeRuledLineList(&set.vertical);
    }
};

// How far the found segment lies from the drawn line, across and in length.
struct Fit {
    int across;
    double lengthError;
};

Fit fitOf(const Truth& t, const RuledLineSegment& s) {
    const bool h = t.direction == 'h';
    const int position = h ? (s.y1 + s.y2) / 2 : (s.x1 + s.x2) / 2;
    const int lo = h ? t.top : t.left, hi = h ? t.bottom : t.right;
    const int across = position < lo ? lo - position : position > hi ? position - hi : 0;
    const double drawn = h ? t.right - t.left + 1 : t.bottom - t.top + 1;
    const double found = h ? s.x2 - s.x1 : s.y2 - s.y1;
    return {across, std::abs(found - drawn) / drawn};
}

struct PageRow {
    const char* name;
    const char* options;
};

class RuledLinesPageTest : public ::testing::TestWithParam<PageRow> {};

TEST_P(RuledLinesPageTest, EveryDrawnLineIsFoundOnceInPlaceAndNoneIsInvented) {
    const PageRow& row = GetParam();
    initRuledLineParams();
    Page page;
    renderAndLoad(page, std::string("ruled_") + row.name, row.options);
    OwnedSet found;
    ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);

    std::vector<const RuledLineSegment*> unmatched;
    for (const RuledLineSegment* head : {found.set.horizontal, found.set.vertical}) {
        if (head == nullptr) continue;
        for (const RuledLineSegment* s = head->next; s != head; s = s->next) unmatched.push_back(s);
    }
    int drawn = 0;
    for (const Truth& t : page.lines) {
        if (t.style == "dotted") continue;  // dotted lines are separators of their own, not ruled lines
        ++drawn;
        const RuledLineSegment* list = t.direction == 'h' ? found.set.horizontal : found.set.vertical;
        const RuledLineSegment* match = nullptr;
        for (const RuledLineSegment* s = list ? list->next : nullptr; s && s != list; s = s->next) {
            const Fit fit = fitOf(t, *s);
            if (fit.across <= kPositionTolerance && fit.lengthError <= kLengthTolerance) match = s;
        }
        EXPECT_NE(match, nullptr) << t.direction << ' ' << t.style << " line " << t.left << ',' << t.top << '-'
                                  << t.right << ',' << t.bottom << " not found in place";
        std::erase(unmatched, match);
    }
    for (const RuledLineSegment* s : unmatched)
        ADD_FAILURE() << "invented line (" << s->x1 << ',' << s->y1 << ")-(" << s->x2 << ',' << s->y2 << ')';
    RecordProperty("drawn", drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RuledLinesPageTest,
    ::testing::Values(PageRow{"solid_table", "--kind ruled-table --page a5 --dpi 300"},
                      PageRow{"double_lines", "--kind ruled-table --page a5 --frame double --inner-rules double"},
                      PageRow{"thick_rules_400dpi", "--kind ruled-table --page a5 --dpi 400 --rule-width 1.5pt"},
                      PageRow{"hairlines_200dpi", "--kind ruled-table --page a5 --dpi 200 --rule-width 0.25pt"},
                      PageRow{"text_touching_lines", "--kind ruled-table --page a5 --touch"},
                      PageRow{"dotted_inner_lines", "--kind ruled-table --page a5 --inner-rules dotted"},
                      PageRow{"boxed_heading", "--kind horizontal --page a5 --title --boxed-title"},
                      PageRow{"japanese_text_only", "--kind horizontal --page a5 --title --columns 2"},
                      PageRow{"english_text_only", "--kind english --page a5 --title"}),
    [](const ::testing::TestParamInfo<PageRow>& info) { return std::string(info.param.name); });

// Bounding box of the black pixels inside the box.
CharTruth inkBox(const CPICT_INFO& image, const CharTruth& box) {
    CharTruth ink{box.right + 1, box.bottom + 1, box.left - 1, box.top - 1};
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            if ((image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80 >> (x % 8))) == 0)
                continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
        }
    return ink;
}

TEST(RuledLineRemovalTest, CharactersTouchingALineComeBackWholeAndTheLineGoes) {
    initRuledLineParams();
    Page page;
    renderAndLoad(page, "ruled_touch_removal", "--kind ruled-table --page a5 --touch");
    OwnedSet found;
    ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);
    CPICT_INFO lineFree{};
    ASSERT_EQ(duplicateImage(&page.image, &lineFree), kSuccess);
    const LayoutRect whole{0, 0, 8 * page.image.bytesPerRow - 1, page.image.height - 1};
    // Sizes as the layout hands them: about a character.
    const std::int16_t params[3] = {40, 40, 0};
    ASSERT_EQ(deleteLineRestoreTouchedCharacter(&page.image, found.set, whole, &lineFree, params), kSuccess);

    int touching = 0;
    for (const CharTruth& c : page.chars) {
        // The character's own box, less the rows of a line it stood on.
        int bottom = c.bottom;
        for (const Truth& t : page.lines) {
            if (t.direction == 'h' && t.top <= c.bottom && t.bottom >= c.top && t.left <= c.right && t.right >= c.left)
                bottom = std::min(bottom, t.top - 1);
        }
        touching += bottom < c.bottom ? 1 : 0;
        const CharTruth ink = inkBox(lineFree, c);
        EXPECT_NEAR(ink.left, c.left, kCharTolerance) << "character at " << c.left << ',' << c.top;
        EXPECT_NEAR(ink.right, c.right, kCharTolerance) << "character at " << c.left << ',' << c.top;
        EXPECT_NEAR(ink.top, c.top, kCharTolerance) << "character at " << c.left << ',' << c.top;
        EXPECT_NEAR(ink.bottom, bottom, kCharTolerance) << "character at " << c.left << ',' << c.top;
    }
    EXPECT_GT(touching, 0) << "the page has characters standing on lines";
    // Between the characters nothing of the lines is left.
    for (const Truth& t : page.lines) {
        const CharTruth band{t.left, t.top, t.right, t.bottom};
        int black = 0, covered = 0;
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x) {
                const bool inChar = std::any_of(page.chars.begin(), page.chars.end(), [&](const CharTruth& c) {
                    return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                });
                if (inChar) continue;
                ++covered;
                if (lineFree.bits[static_cast<std::size_t>(y) * lineFree.bytesPerRow + x / 8] & (0x80 >> (x % 8)))
                    ++black;
            }
        EXPECT_LE(black, covered / 100) << "line at " << t.left << ',' << t.top << " was not removed";
    }
    ClearCPictInfo(&lineFree);
}

}  // namespace
