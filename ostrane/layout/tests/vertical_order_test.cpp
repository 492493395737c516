// Reading order of vertical areas: the partial order of horizontal pages
// mirrored (right to left within a tier, tiers one after the other),
// barriers that nothing crosses, and the separators placed in the white
// between fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fld.h"
#include "layout/layout_context.h"
#include "layout/layout_thresholds.h"
#include "layout/reading_order/reading_order.h"
#include "layout/vert_pass_params.h"
#include "records/layout_lists.h"
#include "records/outline.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

namespace ostrane {
namespace {

// A field of the vertical area: a column of vertical writing unless told.
Fld* addField(Fld** list, Box b, int id, std::uint8_t classLetter = 'd',
              std::uint8_t direction = kDirectionVertical) {
    Fld* f = addFld(list, b, id);
    f->attr.classCode = classLetter;
    f->attr.direction = direction;
    f->cellLeft = id;  // the id survives renumbering, which rewrites order and column
    return f;
}

std::vector<int> readingIds(const Fld* head) {
    return idsOf(head, [](const Fld& f) { return f.cellLeft; });
}

class VerticalOrderTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        LeakCheckedTest::SetUp();
        writeLayoutThresholdDefaults();
        scaleLayoutThresholds(1, 300);
        initLayPassParams();
        scaleLayPassParams(300);
        createLayoutContext(context);
        context.extractRect = {0, 0, 1999, 2999};
        context.charWidth = context.charHeight = 40;
        context.gapH = 20;
        context.gapV = 4;
        context.columnWidth = 40;
        context.columnSpacing = 20;
    }
    void TearDown() override {
        freeFldList(&fields);
        freeLayoutContext(context);
        LeakCheckedTest::TearDown();
    }
    // Orders the fields as the pipeline does after the output of the blocks.
    std::vector<int> order() {
        EXPECT_EQ(addSeparatorsBetweenFields(fields, context), 1);
        EXPECT_EQ(orderBlocks(fields, context, PageDirection::kVertical), 1);
        expectWellLinked(fields);
        return readingIds(fields);
    }

    LayoutContext context{};
    Fld* fields = nullptr;
};

TEST_F(VerticalOrderTest, columnsSideBySideAreReadRightToLeft) {
    addField(&fields, {100, 100, 300, 900}, 2);
    addField(&fields, {400, 100, 600, 900}, 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(fields->next->order, 1);
}

TEST_F(VerticalOrderTest, overlappingFieldsAreSideBySideWhenTheyShareMoreHeightThanWidth) {
    // Two fields of one tier whose boxes overlap: side by side (the right
    // block took in a speck of the rule at the top of the left one's first
    // column, both starting on the same row) they read right to left;
    // stacked (the lower one reaching a little up into the upper one) they
    // read top to bottom, whichever is further right.
    struct Case {
        const char* name;
        Box first, second;  // in reading order
    };
    const Case cases[] = {
        {"side by side, tops level", {488, 138, 1026, 769}, {138, 138, 505, 768}},
        {"side by side, the left one higher", {900, 300, 1400, 900}, {100, 100, 950, 880}},
        {"stacked, the lower one further right", {100, 100, 900, 500}, {150, 480, 1000, 900}},
    };
    for (const Case& c : cases) {
        for (const bool listedInOrder : {true, false}) {
            freeFldList(&fields);
            addField(&fields, listedInOrder ? c.first : c.second, listedInOrder ? 1 : 2);
            addField(&fields, listedInOrder ? c.second : c.first, listedInOrder ? 2 : 1);
            EXPECT_EQ(order(), (std::vector<int>{1, 2})) << c.name;
        }
    }
}

TEST_F(VerticalOrderTest, aCaptionSetAcrossInTwoPiecesIsReadFromTheLeft) {
    // Under a column, a caption set across and split at its wide space, and
    // a table under the caption.
    addField(&fields, {100, 1000, 300, 1040}, 2, 'd', kDirectionHorizontal);
    addField(&fields, {360, 1000, 700, 1040}, 3, 'd', kDirectionHorizontal);
    addField(&fields, {500, 100, 700, 900}, 1);
    addField(&fields, {100, 1100, 700, 1500}, 4, 'f', kDirectionHorizontal);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(VerticalOrderTest, theUpperTierIsReadRightToLeftBeforeTheLowerOne) {
    // Two tiers of two blocks with a white band between them, listed in any
    // order, and the tier separator the band got when the tiers were found.
    Outline* tierSeparator = createOutline(&context.outlineLists[workList5]);
    tierSeparator->left = 100, tierSeparator->top = 1000, tierSeparator->right = 600, tierSeparator->bottom = 1001;
    tierSeparator->classCode = 1;
    addField(&fields, {100, 1100, 300, 1900}, 4);
    addField(&fields, {400, 100, 600, 900}, 1);
    addField(&fields, {100, 100, 300, 900}, 2);
    addField(&fields, {400, 1100, 600, 1900}, 3);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(VerticalOrderTest, aFieldOverTheWholeHeightIsABarrier) {
    // A heading column down the middle with nothing above or below it: the
    // two tiers right of it come first, then the tiers left of it.
    addField(&fields, {900, 100, 1000, 1900}, 3);
    addField(&fields, {1200, 100, 1400, 900}, 1);
    addField(&fields, {1200, 1100, 1400, 1900}, 2);
    addField(&fields, {100, 100, 300, 900}, 4);
    addField(&fields, {100, 1100, 300, 1900}, 5);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const Fld* f = fields->next; f != fields; f = f->next) {
        EXPECT_EQ(f->laidOut, f->cellLeft == 3 ? 1 : 0) << "field " << f->cellLeft;
    }
}

TEST_F(VerticalOrderTest, aPictureIsOrderedWithTheTextAndNumberedOfItsOwn) {
    addField(&fields, {100, 100, 300, 900}, 3);
    addField(&fields, {400, 100, 600, 900}, 2, 'e');
    addField(&fields, {700, 100, 900, 900}, 1);
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
    std::vector<std::pair<char, int>> numbers;
    for (const Fld* f = fields->next; f != fields; f = f->next) numbers.emplace_back(f->attr.classCode, f->order);
    EXPECT_EQ(numbers, (std::vector<std::pair<char, int>>{{'d', 1}, {'e', 1}, {'d', 2}}));
}

TEST_F(VerticalOrderTest, blocksAreReadByTheMirroredPartialOrder) {
    // Each case's fields in reading order (those of setAcross, by their
    // 1-based place, are text set across); they are listed to the order
    // reversed. Separators: ruled lines (across when wider than high) and the
    // tier separators the tiers got when they were found.
    struct Case {
        const char* name;
        std::vector<Box> fields;
        std::vector<int> setAcross;
        std::vector<Box> rules;
        std::vector<Box> tierSeparators;
    };
    const Case cases[] = {
        {"two tiers of two columns: the upper tier right to left, then the lower one",
         {{1100, 100, 1900, 900}, {100, 100, 900, 900}, {1100, 1100, 1900, 1900}, {100, 1100, 900, 1900}},
         {},
         {},
         {{100, 1000, 1900, 1001}}},
        {"a heading column right of two tiers goes before both",
         {{1800, 100, 1900, 1900}, {1000, 100, 1700, 900}, {100, 100, 900, 900}, {1000, 1100, 1700, 1900},
          {100, 1100, 900, 1900}},
         {},
         {},
         {{100, 1000, 1700, 1001}}},
        {"a box across both tiers at the left goes after the tiers' columns right of it",
         {{1100, 100, 1900, 900}, {1100, 1100, 1900, 1900}, {100, 100, 900, 1900}},
         {},
         {},
         {}},
        {"a heading set across over two columns goes before them",
         {{100, 100, 1900, 200}, {1100, 300, 1900, 1900}, {100, 300, 900, 1900}},
         {1},
         {},
         {}},
        {"a vertical rule through both tiers: the right half's tiers, then the left half's",
         {{1100, 100, 1900, 900}, {1100, 1100, 1900, 1900}, {100, 100, 900, 900}, {100, 1100, 900, 1900}},
         {},
         {{1000, 50, 1001, 1950}},
         {}},
        {"a magazine page: title, a section in three tiers whose heading spans the upper two, a white band, a "
         "section in two tiers, a footer",
         {{1240, 100, 1300, 800}, {1150, 0, 1200, 590}, {600, 0, 1120, 280}, {920, 310, 1120, 590},
          {820, 310, 880, 590}, {600, 310, 780, 590}, {1000, 620, 1200, 900}, {950, 620, 990, 900},
          {600, 620, 920, 900}, {200, 0, 500, 430}, {220, 470, 500, 900}, {100, 0, 140, 300}},
         {},
         {{899, 310, 900, 590}, {799, 310, 800, 590}},
         {}},
        {"a vertical rule in the upper tier alone divides nothing below it",
         {{1100, 100, 1900, 900}, {100, 100, 900, 900}, {1100, 1100, 1900, 1900}, {100, 1100, 900, 1900}},
         {},
         {{1000, 50, 1001, 950}, {100, 1000, 1900, 1001}},
         {}},
        {"pieces set across with columns between them read right to left like the columns, the tier before the "
         "next one",
         {{1500, 100, 1600, 900}, {1200, 100, 1400, 900}, {900, 100, 1100, 900}, {600, 100, 800, 900},
          {300, 100, 500, 900}, {300, 1100, 1600, 1900}},
         {2, 4},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeFldList(&fields);
        releaseOutlines(&context.outlineLists[hSeparators]);
        releaseOutlines(&context.outlineLists[vSeparators]);
        releaseOutlines(&context.outlineLists[workList5]);
        releaseOutlines(&context.outlineLists[workList6]);
        for (const Box& b : c.rules) {
            const int list = b.right - b.left > b.bottom - b.top ? hSeparators : vSeparators;
            Outline* s = createOutline(&context.outlineLists[list]);
            s->left = b.left, s->top = b.top, s->right = b.right, s->bottom = b.bottom;
        }
        for (const Box& b : c.tierSeparators) {
            Outline* s = createOutline(&context.outlineLists[workList5]);
            s->left = b.left, s->top = b.top, s->right = b.right, s->bottom = b.bottom;
            s->classCode = 1;
        }
        std::vector<int> expected;
        for (std::size_t i = c.fields.size(); i-- > 0;) {
            const int id = static_cast<int>(i) + 1;
            const bool across = std::find(c.setAcross.begin(), c.setAcross.end(), id) != c.setAcross.end();
            addField(&fields, c.fields[i], id, 'd', across ? kDirectionHorizontal : kDirectionVertical);
        }
        for (std::size_t i = 0; i < c.fields.size(); ++i) expected.push_back(static_cast<int>(i) + 1);
        EXPECT_EQ(order(), expected);
    }
}

}  // namespace
}  // namespace ostrane
