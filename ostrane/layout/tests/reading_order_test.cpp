// Reading order: virtual separators in white bands, barriers and the order
// of blocks in columns.
#include "layout/reading_order/reading_order.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/layout_lists.h"
#include "records/outline.h"
#include "fld.h"
#include "layout/layout_context.h"
#include "layout_result.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

Outline* appendOutlineList(Outline** list, Box b, std::int16_t classCode = 1) {
    Outline* o = createOutline(list);
    o->left = b.left;
    o->top = b.top;
    o->right = b.right;
    o->bottom = b.bottom;
    o->classCode = classCode;
    return o;
}

Fld* addText(Fld** list, Box b, int id) {
    Fld* f = addFld(list, b, id);
    f->attr.classCode = 'd';
    f->cellLeft = id;  // the id survives renumbering, which rewrites order and column
    return f;
}

std::vector<int> readingIds(const Fld* head) {
    return idsOf(head, [](const Fld& f) { return f.cellLeft; });
}

class ReadingOrderTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 400);
        createLayoutContext(context);
        context.charWidth = 20;
        context.gapH = 4;
        context.lineSpacing = 30;
    }
    void TearDown() override {
        freeFldList(&blocks);
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    // Orders the blocks as the pipeline does after block output.
    void order() {
        sortFldByY(blocks);
        ASSERT_EQ(addVirtualSeparators(blocks, context), 1);
        ASSERT_EQ(orderBlocks(blocks, context, PageDirection::kHorizontal), 1);
        expectWellLinked(blocks);
    }

    LayoutContext context{};
    Fld* blocks = nullptr;
};

TEST_F(ReadingOrderTest, leftColumnIsReadBeforeTheRightOneAcrossAWhiteGutter) {
    context.extractRect = {0, 0, 900, 250};
    addText(&blocks, {0, 0, 400, 100}, 1);
    addText(&blocks, {500, 0, 900, 100}, 3);
    addText(&blocks, {0, 150, 400, 250}, 2);
    addText(&blocks, {500, 150, 900, 250}, 4);
    order();
    EXPECT_EQ(readingIds(blocks), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(fldIds(blocks), (std::vector<int>{1, 2, 3, 4}));  // renumbered in reading order
    const Outline* gutter = context.outlineLists[workList6];
    ASSERT_EQ(countOutlines(gutter), 1);
    EXPECT_EQ(gutter->next->classCode, kVirtualSeparatorClass);
    EXPECT_EQ(gutter->next->left, 450);
}

TEST_F(ReadingOrderTest, titleOverBothColumnsIsABarrierReadFirst) {
    context.extractRect = {0, 0, 900, 400};
    addText(&blocks, {200, 0, 700, 60}, 1);
    addText(&blocks, {0, 100, 400, 200}, 2);
    addText(&blocks, {500, 100, 900, 200}, 4);
    addText(&blocks, {0, 230, 400, 400}, 3);
    addText(&blocks, {500, 230, 900, 330}, 5);
    order();
    EXPECT_EQ(readingIds(blocks), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(blocks->next->laidOut, 1);
    EXPECT_EQ(blocks->next->next->laidOut, 0);
}

TEST_F(ReadingOrderTest, magazinePageReadsSectionsThenColumnsLeftToRight) {
    // A title; a section of three columns whose heading spans the first two
    // (the third, a picture over its caption and text, starts at the top
    // beside it) and whose middle column holds a pull quote between rules; a
    // white band; a section of two columns; a footer.
    context.extractRect = {0, 0, 900, 1200};
    addText(&blocks, {100, 0, 800, 60}, 1);      // title
    addText(&blocks, {0, 100, 590, 150}, 2);     // heading over columns 1 and 2
    addText(&blocks, {0, 180, 280, 700}, 3);     // column 1
    addText(&blocks, {310, 180, 590, 380}, 4);   // column 2, above the quote
    addText(&blocks, {310, 420, 590, 480}, 5);   // the quote
    addText(&blocks, {310, 520, 590, 700}, 6);   // column 2, below the quote
    addFld(&blocks, {620, 100, 900, 300}, 7)->attr.classCode = 'e';  // picture
    blocks->prev->cellLeft = 7;
    addText(&blocks, {620, 310, 900, 350}, 8);   // caption
    addText(&blocks, {620, 380, 900, 700}, 9);   // column 3
    addText(&blocks, {0, 800, 430, 1100}, 10);   // lower section, left
    addText(&blocks, {470, 800, 900, 1080}, 11); // lower section, right
    addText(&blocks, {0, 1160, 300, 1200}, 12);  // footer
    appendOutlineList(&context.outlineLists[hSeparators], {310, 400, 590, 401});
    appendOutlineList(&context.outlineLists[hSeparators], {310, 500, 590, 501});
    order();
    EXPECT_EQ(readingIds(blocks), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(ReadingOrderTest, leftBlockUnderAFullWidthParagraphWaitsForTheRightColumnAboveIt) {
    // Two columns, a paragraph across both, two columns again: the lower
    // left column stands wholly left of the upper right one, but the
    // paragraph between them in height spans both.
    context.extractRect = {0, 0, 900, 560};
    addText(&blocks, {0, 0, 400, 200}, 1);
    addText(&blocks, {500, 40, 900, 240}, 2);
    addText(&blocks, {0, 260, 900, 300}, 3);
    addText(&blocks, {0, 320, 400, 560}, 4);
    addText(&blocks, {500, 320, 900, 500}, 5);
    order();
    EXPECT_EQ(readingIds(blocks), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ReadingOrderTest, columnsOfATurnedPageReachingIntoTheGutterStayColumns) {
    // On a turned page the boxes of the two columns overlap by 15 pixels:
    // the right column's upper block still goes after the whole left column.
    context.extractRect = {0, 0, 900, 600};
    addText(&blocks, {0, 0, 410, 300}, 1);
    addText(&blocks, {395, 20, 900, 280}, 3);
    addText(&blocks, {0, 340, 410, 600}, 2);
    addText(&blocks, {395, 320, 900, 600}, 4);
    order();
    EXPECT_EQ(readingIds(blocks), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ReadingOrderTest, upperRightBlockGoesFirstWhenARuledLineSeparatesMoreThanAnyVerticalOne) {
    Fld* list = nullptr;
    const Fld& lowerLeft = *addText(&list, {0, 200, 100, 300}, 1);
    const Fld& upperRight = *addText(&list, {200, 0, 300, 100}, 2);
    EXPECT_FALSE(compareBlocksForOrder(lowerLeft, upperRight, context)) << "no separator: the earlier block stays";
    appendOutlineList(&context.outlineLists[hSeparators], {50, 150, 250, 150});
    EXPECT_TRUE(compareBlocksForOrder(lowerLeft, upperRight, context));
    freeFldList(&list);
}

TEST_F(ReadingOrderTest, ruledLineSeparatesDiagonalBlocksOnlyWhenItSpansTheGapBetweenThem) {
    // Columns at x 0-100, 200-300 and 400-500; the lower-left block ends at
    // x 100 (or 120 when it is a short last line of the middle column).
    struct Case {
        const char* name;
        Box lowerLeft;
        Box rule;
        bool upperRightFirst;
    };
    const Case cases[] = {
        {"rule across all three columns", {0, 200, 100, 300}, {0, 150, 500, 150}, true},
        {"rule from the left column to the right one", {0, 200, 100, 300}, {50, 150, 450, 150}, true},
        {"rule of the middle column alone (a pull quote's)", {0, 200, 100, 300}, {190, 150, 310, 150}, false},
        {"rule over the block's column stopping short of the right one", {200, 200, 220, 300},
         {190, 150, 310, 150}, false},
        {"rule under the right column stopping short of the left block", {0, 200, 100, 300},
         {250, 150, 500, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fld* list = nullptr;
        const Fld& lowerLeft = *addText(&list, c.lowerLeft, 1);
        const Fld& upperRight = *addText(&list, {400, 0, 500, 100}, 2);
        appendOutlineList(&context.outlineLists[hSeparators], c.rule);
        EXPECT_EQ(compareBlocksForOrder(lowerLeft, upperRight, context), c.upperRightFirst);
        releaseOutlines(&context.outlineLists[hSeparators]);
        freeFldList(&list);
    }
}

TEST_F(ReadingOrderTest, whiteBandCrossedInItsMiddleGetsNoVirtualSeparator) {
    struct Case {
        const char* name;
        Box separator;
        int expected;  // horizontal virtual separators
    };
    const Case cases[] = {
        {"no vertical separator", {0, 0, 0, 0}, 1},
        {"ruled line through the middle three fifths", {450, 0, 452, 400}, 0},
        {"ruled line near the edge of the band", {50, 0, 52, 400}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayoutContext(context);
        freeFldList(&blocks);
        context.extractRect = {0, 0, 900, 400};
        addText(&blocks, {0, 0, 900, 100}, 1);
        addText(&blocks, {0, 300, 900, 400}, 2);
        if (c.separator.bottom != 0) appendOutlineList(&context.outlineLists[vSeparators], c.separator, 2);
        ASSERT_EQ(addVirtualSeparators(blocks, context), 1);
        EXPECT_EQ(countOutlines(context.outlineLists[workList5]), c.expected);
    }
}

TEST_F(ReadingOrderTest, dominantDirectionIsVerticalOnlyWhenVerticalTextCoversMore) {
    struct Case {
        const char* name;
        int verticalWidth;  // of a vertical text field beside a 100 x 100 horizontal one
        std::int16_t expected;
    };
    const Case cases[] = {
        {"larger vertical area", 200, 2},
        {"equal areas: horizontal", 100, 1},
        {"smaller vertical area", 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeFldList(&blocks);
        addText(&blocks, {0, 0, 99, 99}, 1);
        addText(&blocks, {200, 0, 200 + c.verticalWidth - 1, 99}, 2)->attr.direction = 1;
        std::int16_t ordering = 0;
        ASSERT_EQ(getDominantDirection(&ordering, blocks), 1);
        EXPECT_EQ(ordering, c.expected);
    }
    std::int16_t ordering = 0;
    getDominantDirection(&ordering, nullptr);
    EXPECT_EQ(ordering, 1);
}

TEST_F(ReadingOrderTest, resultWithoutTextIsOrderedWithMetricsOfFifty) {
    LayoutResult result{};
    addFld(&result.blockFlds, {0, 0, 100, 100}, 1)->attr.classCode = 'e';
    addFld(&result.vertSeparators, {200, 0, 202, 100}, 1);
    LayoutContext fromResult{};
    createLayoutContext(fromResult);
    ASSERT_EQ(contextFromResult(result, fromResult), 1);
    EXPECT_EQ(fromResult.charWidth, 50);
    EXPECT_EQ(fromResult.gapH, 50);
    EXPECT_EQ(fromResult.lineSpacing, 50);
    EXPECT_EQ(countOutlines(fromResult.outlineLists[vSeparators]), 1);
    EXPECT_EQ(fromResult.outlineLists[vSeparators]->next->classCode, 2);
    freeLayoutContext(fromResult);
    EXPECT_EQ(reorderResultHorizontal(result), 1);
    freeLayoutResult(result);
}

}  // namespace
}  // namespace ostrane
