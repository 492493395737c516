// Block output: nested boxes, leading tall characters, ruby lines and the
// fields made from blocks, pictures and table regions.
#include "layout/blocks/block_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/bit_image_fixture.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "fld.h"
#include "fld_line.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "testing/leak_check.h"
#include "recg.h"

namespace ostrane {
namespace {

// Checks the steps that turn a block tree into output fields: dropping nested boxes, splitting off
// tall leading characters, handling ruby lines and making the fields. Each test builds its tree by
// hand (blocks hold lines, lines hold boxes), runs one step on the shared context and then walks
// the result. Lists are circular with a head record, so the first entry is head->next and a walk
// ends when it meets the head again. Rectangles include their right and bottom edges.
struct Rect {
    int left, top, right, bottom;
};

Outline* addBox(Outline** list, Rect r, std::int16_t mark = 0) {
    Outline* o = createOutline(list);
    o->left = r.left;
    o->top = r.top;
    o->right = r.right;
    o->bottom = r.bottom;
    o->mark = mark;
    return o;
}

// A block whose lines each hold the given boxes; rectangles fitted.
Outline* addBlock(LayoutContext& c, const std::vector<std::vector<Rect>>& lines) {
    Outline* block = addBox(&c.outlineLists[outlines], {0, 0, 0, 0});
    for (const auto& boxes : lines) {
        // The line starts from its first box's rectangle, so the min and max below compare real
        // edges and not zeros. A line therefore needs at least one box.
        Outline* line = addBox(&block->subOutlines, boxes.front());
        for (const Rect& b : boxes) addBox(&line->subOutlines, b);
        for (const Rect& b : boxes) {
            line->left = std::min(line->left, b.left);
            line->top = std::min(line->top, b.top);
            line->right = std::max(line->right, b.right);
            line->bottom = std::max(line->bottom, b.bottom);
        }
    }
    // Needs at least one line. The whole block record is then written anew from that line's
    // rectangle, with its neighbours and its line list put back in the same assignment, or the
    // block would drop out of its list.
    const Outline* first = block->subOutlines->next;
    *block = Outline{block->prev, first->left, first->top, first->right,       first->bottom, 1, 0, 0,
                     nullptr,     0,           0,          block->subOutlines, block->next};
    // Left, right and bottom grow here but top does not, so the caller must give the topmost line
    // first.
    for (const Outline* l = first; l != block->subOutlines; l = l->next) {
        block->left = std::min(block->left, l->left);
        block->right = std::max(block->right, l->right);
        block->bottom = std::max(block->bottom, l->bottom);
    }
    return block;
}

// A row of n boxes of the given size from x, with a gap between them.
std::vector<Rect> row(int x, int y, int n, int size, int gap = 4) {
    // Boxes step by size + gap: row(60, 0, 7, 20) gives 60..79, 84..103 and so on up to 204..223.
    std::vector<Rect> boxes;
    for (int i = 0; i < n; ++i)
        boxes.push_back({x + i * (size + gap), y, x + i * (size + gap) + size - 1, y + size - 1});
    return boxes;
}

class BlockOutputTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 400);
        createLayoutContext(context);
        context.image = image.info();
        context.areaRect = context.extractRect = {0, 0, 999, 999};
        // These metrics match boxes of 20 px with the default gap of row().
        context.charWidth = context.charHeight = 20;
        context.gapH = 4;
        context.gapV = 10;
        context.lineHeight = 20;
        context.lineSpacing = 10;
        context.attr.classCode = 'd';
    }
    void TearDown() override {
        freeFldList(&fields);
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }

    BitImage image{1000, 1000};
    LayoutContext context{};
    Fld* fields = nullptr;
};

TEST_F(BlockOutputTest, nestedBoxGoesAndItsMarkStays) {
    Outline* block = addBlock(context, {{{0, 0, 20, 20}, {5, 5, 10, 10}, {30, 0, 50, 20}}});
    block->subOutlines->next->subOutlines->next->next->mark = 1;  // the inner box
    mergeNestedCharBoxes(context);
    const Outline* boxes = block->subOutlines->next->subOutlines;
    ASSERT_EQ(countOutlines(boxes), 2);
    // The outer box had mark 0 and takes over the 1 of the box dropped from inside it.
    EXPECT_EQ(boxes->next->mark, 1);
    EXPECT_EQ(boxes->next->next->left, 30);
}

TEST_F(BlockOutputTest, leadingTallCharactersSplitOffTwoRows) {
    // A character two rows high, then two rows of seven small characters.
    std::vector<Rect> line{{0, 0, 43, 43}};
    // Both rows go into the same line as the tall box, 15 boxes in all. The rows span 0..19 and
    // 24..43, so the tall box is 20 + 4 + 20 = 44 px high.
    for (const Rect& b : row(60, 0, 7, 20)) line.push_back(b);
    for (const Rect& b : row(60, 24, 7, 20)) line.push_back(b);
    Outline* block = addBlock(context, {line});
    ASSERT_EQ(splitLeadingTallChars(context), 1);
    ASSERT_EQ(countOutlines(block->subOutlines), 3);
    const Outline* kept = block->subOutlines->next;
    EXPECT_EQ(countOutlines(kept->subOutlines), 1);
    // The kept line shrinks from 223 to the tall box's own right edge, and the separator starts on
    // the next pixel, 44.
    EXPECT_EQ(kept->right, 43);
    const Outline* separators = context.outlineLists[workList6];
    ASSERT_EQ(countOutlines(separators), 1);
    EXPECT_EQ(separators->next->left, 44);
    EXPECT_EQ(separators->next->classCode, 2);
}

TEST_F(BlockOutputTest, lineOfSixBoxesIsNeverSplit) {
    std::vector<Rect> line{{0, 0, 43, 43}};
    // The same shape as above, but with 1 + 3 + 2 = 6 boxes. The call still returns 1; that
    // nothing was split shows in the single line and in the separator list, which was not even
    // created.
    for (const Rect& b : row(60, 0, 3, 20)) line.push_back(b);
    for (const Rect& b : row(60, 24, 2, 20)) line.push_back(b);
    Outline* block = addBlock(context, {line});
    ASSERT_EQ(splitLeadingTallChars(context), 1);
    EXPECT_EQ(countOutlines(block->subOutlines), 1);
    EXPECT_EQ(context.outlineLists[workList6], nullptr);
}

TEST_F(BlockOutputTest, rubyLineIsTheSmallLineRightAboveAMuchTallerOne) {
    struct Case {
        const char* name;
        int baseHeight;  // px; the candidate line is 8 px high
        std::uint8_t deleteRuby;
        int linesLeft;
        // Compared only when both lines are left; after a deletion the first line is the base line
        // and this value is unused.
        std::uint8_t rubyMark;
    };
    // The base is 20 px against 8 (2.5 times) where ruby is found, and 12 against 8 (1.5 times)
    // where it is not. The last case has deleteRuby on to show that an ordinary line survives it.
    const Case cases[] = {
        {"above a line twice as high: ruby, deleted", 20, 1, 1, 0},
        {"above a line twice as high: ruby, marked", 20, 0, 2, 2},
        {"above a line of similar height: no ruby", 12, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayoutContext(context);
        context.attr.deleteRuby = c.deleteRuby;
        context.lineHeight = 20;
        Outline* block = addBlock(context, {row(0, 0, 3, 8), row(0, 10, 5, c.baseHeight)});
        ASSERT_EQ(markHorzRubyLines(context), 1);
        EXPECT_EQ(countOutlines(block->subOutlines), c.linesLeft);
        if (c.linesLeft == 2) {
            EXPECT_EQ(block->subOutlines->next->lineMark, c.rubyMark);
        }
    }
}

TEST_F(BlockOutputTest, fieldsFollowTheAreaType) {
    struct Case {
        const char* name;
        std::uint8_t areaType;
        std::uint8_t manual;
        bool withBlocks, withPicture;
        std::vector<std::uint8_t> classes;  // of the top-level fields in order
        std::vector<int> orders;
    };
    const std::vector<Case> cases = {
        {"automatic area without anything: one text field", 0, 0, false, false, {'d'}, {1}},
        {"automatic area: text and its figure", 0, 0, true, true, {'d', 'd', 'e'}, {1, 2, 3}},
        {"text area: pictures are dropped", 2, 0, true, true, {'d', 'd'}, {1, 2}},
        {"manual table: one group", 255, 1, true, false, {'f'}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayoutContext(context);
        // blocksToFields fills the same pointer again, so the fields of the former case are
        // released first.
        freeFldList(&fields);
        context.attr.areaType = c.areaType;
        context.attr.layoutOpt1 = c.manual;
        context.areaRect = {10, 10, 900, 900};
        if (c.withBlocks) {
            // Two lines in one block give one field: the text cases expect two 'd' for the two
            // blocks, not three for their lines.
            addBlock(context, {row(100, 100, 5, 20), row(100, 130, 5, 20)});
            addBlock(context, {row(100, 300, 5, 20)});
        }
        if (c.withPicture) addBox(&context.outlineLists[pictures], {500, 500, 800, 800});
        ASSERT_EQ(blocksToFields(context, &fields), 1);
        std::vector<std::uint8_t> classes;
        std::vector<int> orders;
        // Walks the top level only. Table cells hang under their group, hence a single 'f' for two
        // blocks.
        for (const Fld* f = fields->next; f != fields; f = f->next) {
            classes.push_back(f->attr.classCode);
            orders.push_back(f->order);
        }
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(orders, c.orders);
    }
}

TEST_F(BlockOutputTest, manualTableCellsAreNumberedFromTwoWithTheirBoxes) {
    context.attr.areaType = 255;
    context.attr.layoutOpt1 = 1;
    addBlock(context, {row(100, 100, 5, 20), row(100, 130, 4, 20)});
    addBlock(context, {row(100, 300, 3, 20)});
    ASSERT_EQ(blocksToFields(context, &fields), 1);
    const Fld* group = fields->next;
    // Each block becomes a cell. The group itself takes order 1, so its cells go on with 2 and 3.
    ASSERT_EQ(countFlds(group->cells), 2);
    const Fld* cell = group->cells->next;
    EXPECT_EQ(cell->attr.classCode, 'g');
    EXPECT_EQ(cell->order, 2);
    EXPECT_EQ(cell->next->order, 3);
    // The lines of a block carry over to its cell, and the boxes of a line become its recgs, 5 in
    // the first one here.
    ASSERT_EQ(countLines(cell->lines), 2);
    EXPECT_EQ(countRecgs(cell->lines->next->text), 5);
    EXPECT_EQ(cell->lines->next->text->next->left, 100);  // sorted by left edge
}

}  // namespace
}  // namespace ostrane
