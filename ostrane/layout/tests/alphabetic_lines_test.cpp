// Latin lines joined across rows are cut into rows; flat rows of marks join
// the row below them; specks go.
#include "layout/lines/alphabetic_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "cpict_info.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "records/outline.h"

namespace ostrane {
namespace {

// Corners are inclusive: {0, 0, 19, 23} is a box 20 wide and 24 high.
struct Rect {
    int left, top, right, bottom;
};

// Each test builds outlines by hand in context_, runs one layout step and reads the resulting
// lines back from the first block. The page image gets resolutions only, no pixels.
class AlphabeticLinesTest : public ::testing::Test {
protected:
    // The default thresholds are written before they are scaled to 300 dpi, and the context is
    // created before its fields are filled.
    void SetUp() override {
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 300);
        createLayoutContext(context_);
        page_.effectiveDpi = page_.xDpi = page_.yDpi = 300;  // 4 % of an inch is 12 pixels
        context_.image = &page_;
        context_.charWidth = 20, context_.charHeight = 20;
        context_.gapH = 4, context_.gapV = 6;
        context_.lineHeight = 24, context_.lineSpacing = 10;
    }
    void TearDown() override { freeLayoutContext(context_); }

    Outline* add(Outline** list, Rect r) {
        Outline* o = createOutline(list);
        o->left = r.left, o->top = r.top, o->right = r.right, o->bottom = r.bottom;
        return o;
    }
    // One horizontal block holding one line of the boxes, fitted to them.
    Outline* lineOf(const std::vector<Rect>& boxes) {
        // Block and line start from the first box, so the minimum and maximum below grow from real
        // corners and not from zeros.
        Outline* block = add(&context_.outlineLists[outlines], boxes.front());
        Outline* line = add(&block->subOutlines, boxes.front());
        for (const Rect& r : boxes) {
            add(&line->subOutlines, r);
            line->left = std::min(line->left, r.left), line->top = std::min(line->top, r.top);
            line->right = std::max(line->right, r.right), line->bottom = std::max(line->bottom, r.bottom);
        }
        *block = Outline{block->prev, line->left, line->top, line->right, line->bottom, -1, 0, 0, nullptr, 0, 0,
                         block->subOutlines, block->next};
        return line;
    }
    // A row of eight 20 x 24 boxes at top, 24 apart.
    static void row(std::vector<Rect>& boxes, int top, int from = 0) {
        // A full row ends at 7 * 24 + 19 = 187. Starting at 1 leaves the first slot free for a box
        // of another shape.
        for (int i = from; i < 8; ++i) boxes.push_back({i * 24, top, i * 24 + 19, top + 23});
    }
    std::vector<Rect> lines() const {
        std::vector<Rect> out;
        // Reads the first block only, so a test must not leave an earlier block in front of the
        // one it checks.
        const Outline* block = context_.outlineLists[outlines]->next;
        // The lists are circular: the head carries no box, and the walk ends on coming back to it.
        for (const Outline* l = block->subOutlines->next; l != block->subOutlines; l = l->next)
            out.push_back({l->left, l->top, l->right, l->bottom});
        return out;
    }

    CPICT_INFO page_{};
    LayoutContext context_{};
};

// The rows cover 0..23 and 30..53, and only the descender, 0..40, crosses the space between them.
// The cut falls after 24, which divides it into 0..24 and 25..40.
TEST_F(AlphabeticLinesTest, TwoRowsJoinedByADescenderAreCutAndTheDescenderIsSplit) {
    std::vector<Rect> boxes;
    row(boxes, 0, 1);
    boxes.push_back({0, 0, 19, 40});  // a descender reaching into the second row
    row(boxes, 30);
    lineOf(boxes);
    ASSERT_EQ(cutAlphabeticLines(context_), 1);
    const std::vector<Rect> rows = lines();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].top, 0);
    EXPECT_EQ(rows[0].bottom, 24) << "the upper part of the descender ends at the cut";
    EXPECT_EQ(rows[1].top, 25) << "its lower part starts the second row";
    EXPECT_EQ(rows[1].bottom, 53);
    // Seven boxes of the first row plus the upper part of the descender.
    EXPECT_EQ(countOutlines(context_.outlineLists[outlines]->next->subOutlines->next->subOutlines), 8);
}

// Both marks lie within the height of the second row, so only their distance sets them apart: the
// full stop begins at 190, just after the row's edge at 187, while the speck begins at 600.
TEST_F(AlphabeticLinesTest, ASpeckFarBesideACutRowDoesNotStretchIt) {
    std::vector<Rect> boxes;
    row(boxes, 0);
    row(boxes, 30);
    boxes.push_back({600, 40, 602, 42});  // a speck far right of the second row
    boxes.push_back({190, 50, 192, 52});  // a full stop right after it
    lineOf(boxes);
    ASSERT_EQ(cutAlphabeticLines(context_), 1);
    const std::vector<Rect> rows = lines();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].right, 187);
    EXPECT_EQ(rows[1].right, 192) << "the full stop stays, the speck far off does not";
}

TEST_F(AlphabeticLinesTest, LinesTooLowOrWithoutAValleyStayWhole) {
    struct Case {
        const char* name;
        int secondRowTop;
        bool fillGap;  // boxes standing in the gap between the rows
    };
    // In the first case the rows overlap and the line covers 0..27, which is 28 / 20 = 1.4
    // character heights. In the second the fillers at 20..34 bridge 0..23 and 30..53, so no height
    // between the rows is free of boxes.
    const Case cases[] = {
        {"1.4 character heights high", 4, false},
        {"no valley between the rows", 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each case, since lines() would otherwise still find the block of the
        // case before.
        freeLayoutContext(context_);
        createLayoutContext(context_);
        context_.image = &page_;
        std::vector<Rect> boxes;
        row(boxes, 0);
        row(boxes, c.secondRowTop);
        if (c.fillGap)
            for (int i = 0; i < 8; ++i) boxes.push_back({i * 24, 20, i * 24 + 19, 34});
        const Outline* line = lineOf(boxes);
        // The bounds are copied before the call because the cut works on this same outline and may
        // change it.
        const Rect before{line->left, line->top, line->right, line->bottom};
        ASSERT_EQ(cutAlphabeticLines(context_), 1);
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_EQ(lines()[0].top, before.top);
        EXPECT_EQ(lines()[0].bottom, before.bottom);
    }
}

TEST_F(AlphabeticLinesTest, AFlatRowOfMarksJoinsTheRowBelow) {
    // Dots 8 pixels high over a word 24 high that starts 2 pixels below them.
    Outline* block = add(&context_.outlineLists[outlines], {0, 0, 200, 33});
    // Built by hand because lineOf() puts a single line in each block, and this case needs two
    // lines in one. Rows 8 and 9 are blank between them.
    Outline* dots = add(&block->subOutlines, {0, 0, 100, 7});
    add(&dots->subOutlines, {0, 0, 100, 7});
    Outline* word = add(&block->subOutlines, {0, 10, 200, 33});
    add(&word->subOutlines, {0, 10, 200, 33});
    ASSERT_EQ(mergeFlatRows(context_), 1);
    ASSERT_EQ(countOutlines(block->subOutlines), 1);
    EXPECT_EQ(block->subOutlines->next->top, 0);
    EXPECT_EQ(block->subOutlines->next->bottom, 33);
    // Both boxes must be in the joined line: bounds of 0..33 alone would not show that the marks
    // were kept.
    EXPECT_EQ(countOutlines(block->subOutlines->next->subOutlines), 2);
}

// The line is 24 pixels high and a twentieth of that is 1.2, so a box one pixel high falls below
// it. The count of 8 shows that the row's own boxes all stay.
TEST_F(AlphabeticLinesTest, SpecksBelowATwentiethOfTheLineGo) {
    std::vector<Rect> boxes;
    row(boxes, 0);
    boxes.push_back({200, 10, 200, 10});  // one pixel
    lineOf(boxes);
    ASSERT_EQ(cutAlphabeticLines(context_), 1);
    EXPECT_EQ(countOutlines(context_.outlineLists[outlines]->next->subOutlines->next->subOutlines), 8);
}

}  // namespace
}  // namespace ostrane
