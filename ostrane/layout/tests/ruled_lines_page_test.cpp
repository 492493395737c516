// Ruled lines of rendered pages against the positions the renderer drew
// them at: every solid, double and underline line found once, in place and
// at its length; nothing found on pages of text alone; and characters that
// touch a line whole again once the line is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "fld.h"
#include "layout_result.h"
#include "layout/area_measure.h"
#include "layout/cleanup/result_cleanup.h"  // for kSeparatorDotted
#include "layout/columns_tables/separator_weight.h"
#include "layout/components/outline_extract.h"
#include "layout/components/outline_filters.h"  // for removeEnclosingFrames
#include "layout/image/bitimage.h"  // for duplicateImage
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "records/layout_lists.h"
#include "layout/ruled_line_params.h"
#include "layout/ruled_lines/ruled_lines.h"
#include "layout/ruled_lines/ruled_separators.h"
#include "records/ruled_line.h"
#include "records/status.h"
#include "ruled_page_truth.h"
#include "testing/page_image_fixture.h"

namespace {

using namespace ostrane;
using namespace ruled_truth;

// A character that touched a line keeps its box to a pixel.
constexpr int kCharTolerance = 1;
// A dotted line's separator spans this share of it.
constexpr double kDottedShare = 0.9;

// The ASSERT macros return from the function they stand in, which must therefore be void; the page
// comes back through a parameter instead.
void renderAndLoad(TruthPage& page, const std::string& name, const std::string& options) {
    const page_fixture::RenderedPage rendered = page_fixture::renderPage(name, options);
    ASSERT_FALSE(rendered.tif.empty()) << options;
    ASSERT_TRUE(loadTruthPage(page, rendered.tif)) << rendered.tif;
}

// The name serves both the rendered page and the test case, so it has to be unique and made of
// letters, digits and underscores, as GoogleTest asks of parameter names.
struct PageRow {
    const char* name;
    const char* options;
};

class RuledLinesPageTest : public ::testing::TestWithParam<PageRow> {};

TEST_P(RuledLinesPageTest, EveryDrawnLineIsFoundOnceInPlaceAndNoneIsInvented) {
    const PageRow& row = GetParam();
    // The extraction works with parameters kept outside the page, so the tests that extract ruled
    // lines set them first.
    initRuledLineParams();
    TruthPage page;
    renderAndLoad(page, std::string("ruled_") + row.name, row.options);
    OwnedSet found;
    ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);

    // Missed and invented lines are listed by pointer, so the page and the found set have to
    // outlive the score.
    const LineScore score = scoreLines(page, found.set);
    // ADD_FAILURE does not end the test, so one run reports all the lines that are wrong on a
    // page.
    for (const Truth* t : score.missed)
        ADD_FAILURE() << t->direction << ' ' << t->style << " line " << t->left << ',' << t->top << '-' << t->right
                      << ',' << t->bottom << " not found in place";
    for (const RuledLineSegment* s : score.invented)
        ADD_FAILURE() << "invented line (" << s->x1 << ',' << s->y1 << ")-(" << s->x2 << ',' << s->y2 << ')';
}

// The last two pages ask for no lines, so whatever is found there is invented. Rows without a dpi
// option leave the resolution to the renderer.
INSTANTIATE_TEST_SUITE_P(
    Pages, RuledLinesPageTest,
    ::testing::Values(PageRow{"solid_table", "--kind ruled-table --page a5 --dpi 300"},
                      PageRow{"double_lines", "--kind ruled-table --page a5 --frame double --inner-rules double"},
                      PageRow{"thick_rules_400dpi", "--kind ruled-table --page a5 --dpi 400 --rule-width 1.5pt"},
                      PageRow{"hairlines_200dpi", "--kind ruled-table --page a5 --dpi 200 --rule-width 0.25pt"},
                      PageRow{"text_touching_lines", "--kind ruled-table --page a5 --touch"},
                      PageRow{"dotted_inner_lines", "--kind ruled-table --page a5 --inner-rules dotted"},
                      PageRow{"boxed_heading", "--kind horizontal --page a5 --title --boxed-title"},
                      PageRow{"underlined_english", "--kind english --page a5 --underline 2"},
                      PageRow{"underlined_japanese", "--kind horizontal --page a5 --underline 3"},
                      PageRow{"japanese_text_only", "--kind horizontal --page a5 --title --columns 2"},
                      PageRow{"english_text_only", "--kind english --page a5 --title"}),
    [](const ::testing::TestParamInfo<PageRow>& info) { return std::string(info.param.name); });

// Bounding box of the black pixels inside the box.
CharTruth inkBox(const CPICT_INFO& image, const CharTruth& box) {
    // The box starts inside out, so that the first black pixel sets all four edges. For columns 10
    // to 20 it starts with left 21 and right 9, and a single pixel at 15 makes both 15. Without
    // black pixels it stays inside out, with left greater than right.
    CharTruth ink{box.right + 1, box.bottom + 1, box.left - 1, box.top - 1};
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            // Pixels are packed eight to a byte with the leftmost in the highest bit, and a set
            // bit is black: x = 10 is mask 0x20 of byte 1. The box is not clipped, so it must lie
            // inside the image.
            if ((image.bits[static_cast<std::size_t>(y) * image.bytesPerRow + x / 8] & (0x80 >> (x % 8))) == 0)
                continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
        }
    return ink;
}

TEST(RuledLineRemovalTest, CharactersTouchingALineComeBackWholeAndTheLineGoes) {
    initRuledLineParams();
    TruthPage page;
    renderAndLoad(page, "ruled_touch_removal", "--kind ruled-table --page a5 --touch");
    OwnedSet found;
    ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);
    CPICT_INFO lineFree{};
    // The lines are removed from a copy. The page image goes into the removal as the source, and
    // the checks below read the copy.
    ASSERT_EQ(duplicateImage(&page.image, &lineFree), kSuccess);
    // The right edge comes from the bytes per row, so the rectangle covers whole bytes including
    // padding bits: 100 bytes give columns 0 to 799.
    const LayoutRect whole{0, 0, 8 * page.image.bytesPerRow - 1, page.image.height - 1};
    // Sizes as the layout hands them: about a character.
    const std::int16_t params[3] = {40, 40, 0};
    ASSERT_EQ(deleteLineRestoreTouchedCharacter(&page.image, found.set, whole, &lineFree, params), kSuccess);

    int touching = 0;
    for (const CharTruth& c : page.chars) {
        // The character's own box, less the rows of a line it stood on.
        int bottom = c.bottom;
        // Only horizontal lines shorten the expected box, and it then ends on the row above the
        // highest line it meets. A character on rows 100 to 130 with a line on rows 129 to 131 is
        // expected to end on row 128.
        for (const Truth& t : page.lines) {
            if (t.direction == 'h' && t.top <= c.bottom && t.bottom >= c.top && t.left <= c.right && t.right >= c.left)
                bottom = std::min(bottom, t.top - 1);
        }
        // Counts the characters that a line shortened. Without any, the checks would pass on a
        // page where nothing had to be restored.
        touching += bottom < c.bottom ? 1 : 0;
        const CharTruth ink = inkBox(lineFree, c);
        EXPECT_NEAR(ink.left, c.left, kCharTolerance) << "character at " << c.left << ',' << c.top;
        EXPECT_NEAR(ink.right, c.right, kCharTolerance) << "character at " << c.left << ',' << c.top;
        EXPECT_NEAR(ink.top, c.top, kCharTolerance) << "character at " << c.left << ',' << c.top;
        // Only the bottom is compared with the shortened value; the other three edges must match
        // the character's full box.
        EXPECT_NEAR(ink.bottom, bottom, kCharTolerance) << "character at " << c.left << ',' << c.top;
    }
    EXPECT_GT(touching, 0) << "the page has characters standing on lines";
    // Between the characters nothing of the lines is left.
    for (const Truth& t : page.lines) {
        const CharTruth band{t.left, t.top, t.right, t.bottom};
        // covered counts the pixels of the line's band outside every character box, and black
        // those among them that are still set.
        int black = 0, covered = 0;
        for (int y = band.top; y <= band.bottom; ++y)
            for (int x = band.left; x <= band.right; ++x) {
                // Pixels inside a character's box are left out, because its restored strokes may
                // rightly be black where the line ran.
                const bool inChar = std::any_of(page.chars.begin(), page.chars.end(), [&](const CharTruth& c) {
                    return x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                });
                if (inChar) continue;
                ++covered;
                if (lineFree.bits[static_cast<std::size_t>(y) * lineFree.bytesPerRow + x / 8] & (0x80 >> (x % 8)))
                    ++black;
            }
        // The integer division allows one black pixel for each full hundred: 25 of 2500, and none
        // when fewer than 100 are covered.
        EXPECT_LE(black, covered / 100) << "line at " << t.left << ',' << t.top << " was not removed";
    }
    // The copy is a plain struct that nothing else releases, so its pixels are freed here, after
    // the last read.
    ClearCPictInfo(&lineFree);
}

// Lines of a rectangle extracted again: a text rectangle over a table gives
// its lines back in place; a figure rectangle only takes them away.
TEST(RuledLinesInRectTest, ARectangleGetsItsLinesAgainOrLosesThem) {
    initRuledLineParams();
    TruthPage page;
    renderAndLoad(page, "ruled_in_rect", "--kind ruled-table --page a5");
    // The start values lie beyond the coordinates of a page, so the first line replaces them and
    // the loop ends with the box around all drawn lines.
    int left = 1 << 30, top = 1 << 30, right = 0, bottom = 0;
    for (const Truth& t : page.lines) {
        left = std::min(left, t.left);
        top = std::min(top, t.top);
        right = std::max(right, t.right);
        bottom = std::max(bottom, t.bottom);
    }
    // The margin of 20 pixels puts each drawn line wholly inside the rectangle, so none is left
    // out or cut at its edge.
    const LayoutRect table{left - 20, top - 20, right + 20, bottom + 20};
    struct Row {
        const char* name;
        std::int8_t areaType;
        bool linesBack;
    };
    for (const Row& row : {Row{"text area", 0, true}, Row{"figure area", -2, false}}) {
        SCOPED_TRACE(row.name);
        // The call on the rectangle changes the set, so each row starts with a new one filled from
        // the whole page.
        OwnedSet found;
        ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);
        ASSERT_EQ(extractRuledLinesInRect(found.set, &page.image, table, kRuledLinesForLayout, row.areaType), kSuccess);
        const LineScore score = scoreLines(page, found.set);
        if (row.linesBack) {
            EXPECT_TRUE(score.missed.empty());
            EXPECT_TRUE(score.invented.empty());
        } else {
            // The rectangle holds all the drawn lines, so a figure area must leave none of them to
            // be found.
            EXPECT_EQ(score.found, 0);
        }
    }
}

// The separators of a table in a double frame with single lines inside: the
// frame's are marked double, the inner ones carry their stroke thickness.
TEST(SeparatorWeightPageTest, DoubleLinesAreMarkedAndSingleLinesWeighed) {
    initRuledLineParams();
    TruthPage page;
    renderAndLoad(page, "ruled_weights", "--kind ruled-table --page a5 --frame double --rule-width 3px");
    OwnedSet found;
    ASSERT_EQ(extractPageRuledLines(found.set, &page.image, kRuledLinesForLayout), kSuccess);
    LayoutContext context{};
    createLayoutContext(context);
    context.image = &page.image;
    context.extractRect = context.areaRect = {0, 0, 8 * page.image.bytesPerRow - 1, page.image.height - 1};
    LayoutResult result{};
    // The order matters: measureSeparators works on the fields in result, which exist only once
    // separatorsToFields has made them from the segments.
    ASSERT_EQ(markAllSegments(found.set), kSuccess);
    ASSERT_EQ(separatorsToFields(found.set, context, result), kSuccess);
    ASSERT_EQ(measureSeparators(result, &page.image), kSuccess);
    int doubles = 0, singles = 0;
    for (const Fld* list : {result.horzSeparators, result.vertSeparators}) {
        // A direction without separators may have a null list, so the header is tested before its
        // next is read. The walk ends when it comes back to the header.
        for (const Fld* f = list ? list->next : nullptr; f && f != list; f = f->next) {
            const bool isDouble = (f->attr.classCode & kSeparatorDouble) != 0;
            ++(isDouble ? doubles : singles);
            if (!isDouble) {
                // The rules are drawn 3 px wide, and a weight from 2 to 4 passes. Double
                // separators are only counted, not weighed.
                EXPECT_NEAR(f->lineWeight, 3, 1) << "separator at " << f->left << ',' << f->top;
            }
        }
    }
    // The two strokes of a double line make one separator, so the frame gives four and not eight.
    EXPECT_EQ(doubles, 4) << "the four sides of the frame";
    // Each inner line is one separator over its whole length; the lines it crosses do not cut it
    // into one piece per cell.
    EXPECT_EQ(singles, 4 + 3) << "the inner rows and columns";
    freeLayoutResult(result);
    freeLayoutContext(context);
}

// The dotted lines of a rendered table become dotted separator fields at
// their drawn positions; the solid frame gives none.
TEST(DottedSeparatorPageTest, DottedTableLinesAreFoundAsDottedSeparators) {
    TruthPage page;
    renderAndLoad(page, "ruled_dotted_separators", "--kind ruled-table --page a5 --inner-rules dotted");
    // The defaults have to be written before they are scaled to the page's resolution, and both
    // steps come before minComponentSize is read below.
    writeLayoutThresholdDefaults();
    scaleLayoutThresholds(1, page.image.effectiveDpi);
    LayoutContext context{};
    createLayoutContext(context);
    LayoutResult result{};
    context.image = &page.image;
    context.extractRect = context.areaRect = {0, 0, 8 * page.image.bytesPerRow - 1, page.image.height - 1};
    // Dotted lines are switched on for each direction separately, and the table has them in both.
    context.attr.hDottedLines = context.attr.vDottedLines = 1;
    // The dots reach findDottedSeparators as outlines in the context, not as ruled line segments,
    // so this test never extracts ruled lines.
    ASSERT_EQ(extractOutlines(&context.outlineLists[outlines], &page.image, context.extractRect, 1,
                              layoutThresholds[minComponentSize], 1000000, 1),
              kSuccess);
    ASSERT_EQ(measureArea(context, context.areaRect), kSuccess);
    // As in an area's layout, the table's frame is no component of its text.
    removeEnclosingFrames(context);
    ASSERT_EQ(findDottedSeparators(context, result), kSuccess);

    int dotted = 0;
    for (const Truth& t : page.lines) {
        if (t.style != "dotted") continue;
        ++dotted;
        const Fld* list = t.direction == 'h' ? result.horzSeparators : result.vertSeparators;
        bool found = false;
        for (const Fld* f = list ? list->next : nullptr; f && f != list; f = f->next) {
            const bool h = t.direction == 'h';
            // A separator's position is compared with the middle of the drawn line: for a line on
            // rows 100 to 102 the offset is counted from row 101.
            const int across = h ? f->top - (t.top + t.bottom) / 2 : f->left - (t.left + t.right) / 2;
            const int drawnFrom = h ? t.left : t.top, drawnTo = h ? t.right : t.bottom;
            const int from = h ? f->left : f->top, to = h ? f->right : f->bottom;
            // Its end dots melt into the solid frame: the rest is the separator.
            if (std::abs(across) <= kPositionTolerance && from >= drawnFrom - kPositionTolerance &&
                to <= drawnTo + kPositionTolerance && (to - from) >= kDottedShare * (drawnTo - drawnFrom)) {
                // A separator in the right place still counts only if it carries the dotted flag.
                found = (f->attr.classCode & kSeparatorDotted) != 0;
            }
        }
        EXPECT_TRUE(found) << t.direction << " dotted line at " << t.left << ',' << t.top;
    }
    EXPECT_GT(dotted, 0);
    // The totals must agree, so the solid frame has added no separator and no dotted line has come
    // out in two pieces.
    EXPECT_EQ(countFlds(result.horzSeparators) + countFlds(result.vertSeparators), dotted);
    freeLayoutResult(result);
    freeLayoutContext(context);
}

}  // namespace
